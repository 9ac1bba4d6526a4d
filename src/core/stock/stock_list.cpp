/*
 * Works out the stock screen's lists, figures and texts from the products and movement documents
 * it is given. Two measures of stock are used: stockOf adds up variants and feeds the value, the
 * summary's counts and the variant row text, while the filters, the list order and lowStockList
 * read the product's own stock field. Product filtering tests search, category and stock state,
 * then sorts what is left. Movement documents are first read into StockMoveCard values, which are
 * then tested against the search and the time window.
 */
#include "core/stock/stock_list.h"

#include "base/clock.h"
#include "core/catalogue/product_expiry.h"
#include "core/common/field_reader.h"
#include "core/common/num_input.h"
#include "core/stock/stock_breakdown.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace core {

QString stockFilterKey(StockFilter filter)
{
    switch (filter) {
    case StockFilter::Low: return QStringLiteral("low");
    case StockFilter::Out: return QStringLiteral("out");
    case StockFilter::Expiry: return QStringLiteral("expiry");
    case StockFilter::All: break;
    }
    return QStringLiteral("all");
}

StockFilter toggledStockFilter(StockFilter current, StockFilter card)
{
    return current == card ? StockFilter::All : card;
}

double stockOf(const Product &product)
{
    if (product.variants.isEmpty())
        return product.stock;
    double stockSum = 0;
    for (const ProductVariant &v : product.variants)
        stockSum += v.stock;
    return stockSum;
}

bool isCountedStock(const Product &product)
{
    return product.trackStock || !product.variants.isEmpty();
}

base::Money stockValueOf(const Product &product, const QString &currency)
{
    return isCountedStock(product) ? product.cost.of(stockOf(product), currency) : base::Money::ofUnits(0, currency);
}

void sortForStockList(QList<Product> &products)
{
    // The tracking flag is compared first, so stock is only compared between tracked products and
    // names only between untracked ones; mixing the two would break the strict order the sort
    // needs. Tracked 5, untracked "A", tracked 2 becomes 2, 5, "A".
    std::stable_sort(products.begin(), products.end(), [](const Product &a, const Product &b) {
        if (a.trackStock != b.trackStock)
            return a.trackStock;
        if (a.trackStock)
            return a.stock < b.stock;
        return a.name < b.name;
    });
}

namespace {

bool expiresWithinMonth(const Product &product, const base::Clock &clock)
{
    const std::optional<qint64> days = daysUntilExpiry(product.expiryDate, clock);
    // An unknown expiry date never matches; day 30 is still in, day 31 is not.
    return days && *days <= 30;
}

bool admittedByStockFilter(const Product &p, StockFilter filter, const base::Clock &clock)
{
    switch (filter) {
    case StockFilter::All: return true;
    case StockFilter::Low:
        // Low leaves out 0 and below, and Out takes all below 1, so a fractional stock can be in
        // both: 0.5 with a threshold of 3 passes either filter.
        return p.trackStock && p.stock > 0 && p.stock <= double(p.lowStockThreshold);
    case StockFilter::Out: return p.trackStock && p.stock < 1;
    case StockFilter::Expiry: return expiresWithinMonth(p, clock);
    }
    return true;
}

} // namespace

QList<Product> filterStockList(const QList<Product> &products, const StockListFilter &filter,
        const base::Clock &clock)
{
    QList<Product> kept;
    kept.reserve(products.size());
    for (const Product &p : products) {
        // Only the name is lower-cased here. The search must arrive lower-cased, or a capital
        // letter in it would match nothing.
        if (!filter.search.isEmpty() && !p.name.toLower().contains(filter.search))
            continue;
        // The text "All" stands for no category choice; any other value must equal the product's
        // category exactly.
        if (filter.category != u"All" && p.category != filter.category)
            continue;
        if (!admittedByStockFilter(p, filter.stock, clock))
            continue;
        kept.append(p);
    }
    sortForStockList(kept);
    return kept;
}

StockSummary summarizeStock(const QList<Product> &products, const base::Clock &clock, const QString &currency)
{
    StockSummary s;
    // Starting from a zero in the given currency means an empty list still yields an amount in
    // that currency.
    s.value = base::Money::ofUnits(0, currency);
    s.products = int(products.size());
    for (const Product &p : products) {
        if (isCountedStock(p)) {
            const double stock = stockOf(p);
            s.value += stockValueOf(p, currency);
            // Uses the variants' sum: variants of 2 and 3 with a threshold of 5 add up to 5 and
            // count as low.
            if (stock > 0 && stock <= double(p.lowStockThreshold))
                ++s.low;
            if (stock < 1)
                ++s.out;
        }
        // Outside the counted-stock test on purpose of the count itself: a product whose stock is
        // not counted can still expire.
        if (expiresWithinMonth(p, clock))
            ++s.expiry;
    }
    return s;
}

StockRowLook stockRowLook(const Product &product)
{
    StockRowLook look;
    // Variants are looked at before tracking, so a tracked product with variants shows their sum
    // and gets neither breakdown nor badge.
    if (!product.variants.isEmpty()) {
        const double stockSum = stockOf(product);
        look.text = QStringLiteral("👕 %1 ໄຊ/ສີ · ລວມ %2 ອັນ")
                            .arg(product.variants.size())
                            .arg(quantityText(stockSum));
        look.tone = stockSum > 0 ? QStringLiteral("ok") : QStringLiteral("out");
    } else if (product.trackStock) {
        look.text = QStringLiteral("ສະຕ໊ອກ: ") + quantityText(product.stock);
        // Sold out is asked first, so it wins the tone if both tests hold; the badge below follows
        // lowStock() alone.
        look.tone = product.soldOut() ? QStringLiteral("out")
                : product.lowStock()  ? QStringLiteral("low")
                                      : QStringLiteral("ok");
        look.breakdown = stockBreakdown(product);
        look.lowBadge = product.lowStock();
    } else {
        look.text = QStringLiteral("ບໍ່ນັບສະຕ໊ອກ");
        look.tone = QStringLiteral("none");
    }
    return look;
}

std::optional<Product> findProductByCode(const QList<Product> &products, const QString &code)
{
    const QString wanted = code.trimmed();
    if (wanted.isEmpty())
        return std::nullopt;
    // Sorting pointers leaves the caller's list in its order and copies no product but the one
    // returned. They point into `products`, which must not change meanwhile. If "a1" and "b2"
    // share a barcode, "a1" is found whatever the list order.
    QList<const Product *> byId;
    byId.reserve(products.size());
    for (const Product &p : products)
        byId.append(&p);
    std::stable_sort(byId.begin(), byId.end(), [](const Product *a, const Product *b) { return a->id < b->id; });
    for (const Product *p : byId) {
        // A product's units are searched before the next product's own barcode, so a pack barcode
        // on a smaller id beats a piece barcode on a larger one.
        if (p->barcode.trimmed() == wanted)
            return *p;
        for (const ProductUnit &u : p->units)
            if (u.barcode.trimmed() == wanted)
                return *p;
    }
    return std::nullopt;
}

StockReceive receiveActionFor(const Product &product)
{
    // Variants decide first, even for an untracked product; `serialized` matters only for a
    // tracked one without variants.
    if (!product.variants.isEmpty())
        return StockReceive::Variants;
    if (!product.trackStock)
        return StockReceive::None;
    return product.serialized ? StockReceive::Serial : StockReceive::Restock;
}

QList<Product> lowStockList(const QList<Product> &products)
{
    QList<Product> kept;
    for (const Product &p : products) {
        // There is no lower limit, unlike in the Low filter: products at zero or below are listed
        // too, and come first.
        if (p.trackStock && p.stock <= double(p.lowStockThreshold))
            kept.append(p);
    }
    std::stable_sort(kept.begin(), kept.end(),
            [](const Product &a, const Product &b) { return a.stock < b.stock; });
    return kept;
}

namespace {

std::optional<DateTime> moveDateOf(const base::Json &value)
{
    if (std::optional<DateTime> ts = DateTime::fromTimestampValue(value))
        return ts;
    if (value.is_string())
        return DateTime::parseIso(QString::fromStdString(value.get<std::string>()));
    return std::nullopt;
}

QString storedNumberText(const base::Json &value)
{
    // Integers are taken before the general number test, so they are written digit for digit.
    // Other numbers get 12 significant digits, which turns 0.30000000000000004 into "0.3".
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    if (value.is_number())
        return QString::number(value.get<double>(), 'g', 12);
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return {};
}

} // namespace

StockMoveCard StockMoveCard::fromMap(const base::Json &map)
{
    StockMoveCard card;
    // A document that is no object gives a blank card, not a failure. It is listed as "Unknown"
    // while there is no search and no window, and dropped by either.
    if (!map.is_object())
        return card;
    const FieldReader r(map);
    card.productName = r.anyText("productName");
    card.reason = r.anyText("reason");
    card.userId = r.anyText("userId");
    card.supplier = r.anyText("supplier");
    if (auto it = map.find("date"); it != map.end())
        card.date = moveDateOf(*it);
    // NaN and infinity have no integer value, so they leave the change at 0. Fractions lose their
    // part toward zero: 2.9 gives 2 and -0.75 gives 0.
    if (const std::optional<double> q = r.numeric("quantityChange"); q && std::isfinite(*q))
        card.change = qint64(std::trunc(*q));
    card.cost = UnitCost(r.numeric("cost").value_or(0));
    if (auto it = map.find("newStock"); it != map.end())
        card.newStock = storedNumberText(*it);
    return card;
}

QString StockMoveCard::title() const
{
    return productName.isEmpty() ? QStringLiteral("Unknown") : productName;
}

QString StockMoveCard::changeText() const
{
    return change > 0 ? QStringLiteral("+") + QString::number(change) : QString::number(change);
}

QString StockMoveCard::dateText() const
{
    if (!date)
        return {};
    const QDateTime local = date->toQDateTime().toLocalTime();
    return QStringLiteral("%1/%2/%3 %4:%5")
            .arg(local.date().day())
            .arg(local.date().month())
            .arg(local.date().year())
            .arg(local.time().hour())
            .arg(local.time().minute(), 2, 10, QLatin1Char('0'));
}

std::optional<qint64> movementCutoffMs(int windowDays, const base::Clock &clock)
{
    if (windowDays <= 0)
        return std::nullopt;
    const QDateTime now = clock.nowLocal();
    // Today is a calendar day, not 24 hours: at 09:00 the window reaches back nine hours.
    if (windowDays == 1)
        return QDateTime(now.date(), QTime(0, 0)).toMSecsSinceEpoch();
    // The 64-bit factor comes first because 30 days are 2592000000 ms, more than a 32-bit int can
    // hold.
    return now.toMSecsSinceEpoch() - qint64(windowDays) * 24 * 3600 * 1000;
}

QList<StockMoveCard> filterStockMoves(const QList<base::Json> &docs, const QString &search,
        int windowDays, const base::Clock &clock)
{
    const QString needle = search.trimmed().toLower();
    const std::optional<qint64> cutoff = movementCutoffMs(windowDays, clock);
    QList<StockMoveCard> kept;
    for (const base::Json &doc : docs) {
        StockMoveCard card = StockMoveCard::fromMap(doc);
        if (!needle.isEmpty() && !card.productName.toLower().contains(needle))
            continue;
        // Once a window is set, a card without a readable date is dropped, as it can't be placed
        // in time. A card exactly at the cutoff stays.
        if (cutoff && (!card.date || card.date->toMs() < *cutoff))
            continue;
        kept.append(std::move(card));
    }
    return kept;
}

} // namespace core
