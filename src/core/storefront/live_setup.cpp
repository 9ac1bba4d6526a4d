/*
 * Builds the item list for opening a live or adding to one. Products pass the filter and the
 * picker, LiveSetupDraft::add turns the chosen variants into rows holding editable text, and the
 * numbers are read from that text again at each check and at the save. problem() gives a refusal,
 * overStock() only questions to confirm, and inputs() makes the list to send. Variants are known
 * by their index in the product throughout.
 */
#include "core/storefront/live_setup.h"

#include "base/money.h"
#include "core/money/shop_currency.h"

#include <algorithm>

namespace core {

QString liveMoney(qint64 amount, const QString &currency)
{
    return base::formatInteger(amount) + QLatin1Char(' ') + ccySign(currency);
}

std::optional<qint64> liveNumber(const QString &typed)
{
    QString digits;
    // Keeps ASCII digits only, so "1,500" reads as 1500 and a text without digits gives none
    // rather than 0.
    for (const QChar c : typed)
        if (c >= u'0' && c <= u'9')
            digits += c;
    if (digits.isEmpty())
        return std::nullopt;
    bool ok = false;
    // 18 digits are the most that fit a qint64 whatever their values; further digits are left out.
    const qint64 v = digits.left(18).toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

QList<Product> liveProducts(const std::vector<Product> &products)
{
    QList<Product> out;
    for (const Product &p : products)
        if (!p.isIngredient && p.category != QLatin1String("Topping"))
            out.append(p);
    return out;
}

QList<Product> livePickerMatches(const QList<Product> &products, const QString &search)
{
    const QString q = search.trimmed().toLower();
    if (q.isEmpty())
        return products;
    QList<Product> out;
    for (const Product &p : products)
        if (p.name.toLower().contains(q) || p.barcode == q)
            out.append(p);
    return out;
}

QList<int> livePreselected(const Product &product)
{
    QList<int> out;
    // Collects positions in product.variants, the same numbers that add() and LiveRow::variant
    // take.
    for (int i = 0; i < product.variants.size(); ++i)
        if (product.variants[i].stock > 0)
            out << i;
    return out;
}

QString livePickerSubtitle(const Product &product, const QString &currency)
{
    if (!product.variants.isEmpty()) {
        double left = 0;
        // Stock below 0 is left out so that it does not reduce the others: 3, -2 and 4 show 3
        // variants and 7 left.
        for (const ProductVariant &v : product.variants)
            if (v.stock > 0)
                left += v.stock;
        return QString::number(product.variants.size()) + QStringLiteral(" ແບບ · ເຫຼືອ ") + QString::number(left);
    }
    QString out = liveMoney(qint64(product.priceM.toDouble()), currency);
    if (product.trackStock)
        out += QStringLiteral(" · ເຫຼືອ ") + QString::number(product.stock);
    return out;
}

LiveRow LiveRow::of(const Product &product, int variant)
{
    LiveRow r;
    r.product = product;
    // An index outside the product's variants becomes -1, the product itself, so stock() and
    // label() can index without a check. Code that sets `variant` directly must keep it in range.
    r.variant = variant >= 0 && variant < product.variants.size() ? variant : -1;
    const ProductVariant *v = r.variant >= 0 ? &product.variants[r.variant] : nullptr;
    // A variant without a price above 0 takes the product's price. The fraction is cut off, since
    // the field is later read as bare digits and "1500.5" would turn into 15005.
    r.price = QString::number(
            qint64((v && v->price.isPositive() ? v->price : product.priceM).toDouble()));
    // Starts at the whole units in stock, but at least 1: stock 7.5 gives 7, stock 0 gives 1. A
    // product that does not track stock starts at 1.
    const qint64 qty = r.counted() ? std::max<qint64>(1, qint64(r.stock())) : 1;
    r.qty = QString::number(qty);
    return r;
}

double LiveRow::stock() const
{
    return variant >= 0 ? product.variants[variant].stock : product.stock;
}

QString LiveRow::label() const
{
    return variant >= 0 ? product.variants[variant].label() : QString();
}

LiveItemInput LiveRow::input() const
{
    LiveItemInput in;
    in.productId = product.id;
    in.variant = variant;
    // A text without digits becomes 0 here. problem() refuses such a quantity, so it has to be
    // asked before the items are sent.
    in.qty = liveNumber(qty).value_or(0);
    in.price = liveNumber(price).value_or(0);
    in.code = code;
    return in;
}

void LiveSetupDraft::add(const Product &product, const QList<int> &variants)
{
    // An empty list means the product itself, not nothing.
    const QList<int> wanted = variants.isEmpty() ? QList<int>{-1} : variants;
    for (int v : wanted) {
        // Looks at rows added earlier in this same loop too, so a variant listed twice gets one
        // row; an existing row keeps what was typed in it.
        const bool there = std::any_of(rows.begin(), rows.end(),
                [&](const LiveRow &r) { return r.product.id == product.id && r.variant == v; });
        if (!there)
            rows.append(LiveRow::of(product, v));
    }
}

void LiveSetupDraft::remove(int index)
{
    if (index >= 0 && index < rows.size())
        rows.removeAt(index);
}

std::optional<QString> LiveSetupDraft::problem() const
{
    if (rows.isEmpty())
        return QStringLiteral("ເລືອກສິນຄ້າຢ່າງໜ້ອຍ 1 ລາຍການ");
    for (const LiveRow &r : rows) {
        const auto qty = liveNumber(r.qty);
        if (!qty || *qty < 1)
            return QStringLiteral("ຈຳນວນຂອງ ") + r.product.name + QStringLiteral(" ຕ້ອງ 1 ຂຶ້ນໄປ");
    }
    return std::nullopt;
}

QList<std::pair<int, QString>> LiveSetupDraft::overStock() const
{
    QList<std::pair<int, QString>> out;
    for (int i = 0; i < rows.size(); ++i) {
        const LiveRow &r = rows[i];
        const qint64 qty = liveNumber(r.qty).value_or(0);
        // Equal is allowed: stock 3 with quantity 3 passes, with 5 it is asked about. A row made
        // from stock 0 starts at 1 and so is asked about at once. The number returned is the row's
        // position, valid only until rows are removed.
        if (r.counted() && r.stock() < double(qty))
            out.append({i, r.product.name + QLatin1Char(' ') + r.label() + QStringLiteral(" ມີ ") + QString::number(r.stock())
                                   + QStringLiteral(" ແຕ່ຈະຂາຍ ") + QString::number(qty) + QStringLiteral(" — ຂາຍເກີນສະຕັອກບໍ?")});
    }
    return out;
}

std::vector<LiveItemInput> LiveSetupDraft::inputs(const LiveDetail *open) const
{
    std::vector<LiveItemInput> out;
    if (open)
        for (const LiveItem &item : open->items)
            out.push_back(item.toInput());
    for (const LiveRow &r : rows)
        out.push_back(r.input());
    return out;
}

} // namespace core
