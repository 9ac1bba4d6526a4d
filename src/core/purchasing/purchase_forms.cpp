/*
 * Turns what was typed or loaded for a purchase into either an error text or a value ready to use,
 * so callers must look at which alternative they got. Lines from addLine or orderLines feed
 * linesTotal and the two body builders, and the set from lottedProducts decides in
 * quickPurchaseBody whether a warehouse is needed. The body builders check before they build, so a
 * failed check returns no half-filled body. costUpdater stands apart: it reckons the costs when
 * called and saves them only when the function it returns is run.
 */
#include "core/purchasing/purchase_forms.h"

#include "base/money.h"
#include "core/common/num_input.h"

#include <algorithm>
#include <cmath>

namespace core::purchasing {

using base::Json;

QString initialText(const FormSpec &spec, const QString &key)
{
    const auto it = spec.initial.find(key);
    return it == spec.initial.end() ? QString() : it->second;
}

std::variant<QString, std::map<QString, QString>> checkForm(const FormSpec &spec,
                                                           const std::map<QString, QString> &texts)
{
    // Only the keys of the spec are looked up, so stray entries of `texts` are dropped and a field
    // missing there counts as empty.
    std::map<QString, QString> values;
    for (const QString &key : spec.keys) {
        const auto it = texts.find(key);
        values[key] = it == texts.end() ? QString() : it->second.trimmed();
    }
    // A pass of its own, so that an empty required field is reported even when a number field
    // before it is malformed.
    for (const QString &key : spec.keys)
        if (values[key].isEmpty() && !spec.optional.contains(key) )
            return kFillIn;
    for (const QString &key : spec.keys)
        if (spec.numbers.contains(key) && !tryParseInt(values[key]))
            return kWholeNumber;
    return values;
}

// A blank search matches every name, since every string contains the empty one.
bool nameMatches(const QString &name, const QString &search)
{
    return name.contains(search.trimmed(), Qt::CaseInsensitive);
}

std::vector<Record> activeSuppliers(const Records &records)
{
    std::vector<Record> out;
    for (const Record &s : records.of(QStringLiteral("supplier"))) {
        // A missing or non-boolean `active` counts as inactive.
        const auto active = s.find("active");
        if (active != s.end() && active->is_boolean() && active->get<bool>())
            out.push_back(s);
    }
    return out;
}

std::vector<Product> purchasableProducts(const std::vector<Product> &products)
{
    std::vector<Product> out;
    for (const Product &p : products)
        if (p.trackStock && !p.serialized && p.variants.isEmpty() && p.recipe.isEmpty())
            out.push_back(p);
    return out;
}

std::vector<Product> byName(std::vector<Product> products)
{
    // Code-unit order puts capitals first: "Zinc" comes before "apple". The stable sort keeps
    // products of the same name in the order given.
    std::stable_sort(products.begin(), products.end(), [](const Product &a, const Product &b) {
        return QStringView(a.name).compare(QStringView(b.name), Qt::CaseSensitive) < 0;
    });
    return products;
}

QSet<QString> lottedProducts(const Records &records)
{
    QSet<QString> out;
    for (const Record &r : records.of(QStringLiteral("inventory")))
        out.insert(text(r, "productId"));
    return out;
}

QString preselectedSupplier(const std::vector<Record> &suppliers, const QString &wanted)
{
    for (const Record &s : suppliers)
        if (!wanted.isEmpty() && text(s, "id") == wanted)
            return wanted;
    return suppliers.empty() ? QString() : text(suppliers.front(), "id");
}

std::optional<QString> addLine(std::vector<PurchaseLine> &lines, const QString &productId, const QString &quantity,
                               const QString &unitCost, const QString &badNumbers, const QString &duplicate)
{
    const std::optional<qint64> q = tryParseInt(quantity.trimmed());
    const std::optional<qint64> cost = tryParseInt(unitCost.trimmed());
    // A cost of 0 passes, a quantity of 0 does not. Each failure returns before the push_back, so
    // `lines` is then unchanged.
    if (!q || *q < 1 || !cost || *cost < 0)
        return badNumbers;
    for (const PurchaseLine &l : lines)
        if (l.productId == productId)
            return duplicate;
    lines.push_back({productId, *q, *cost, std::nullopt});
    return std::nullopt;
}

// 3 pieces at 5000 and 2 at 1000 give 17000. quickPurchaseBody takes this sum as the upper limit
// of what may be paid.
qint64 linesTotal(const std::vector<PurchaseLine> &lines)
{
    qint64 total = 0;
    for (const PurchaseLine &l : lines)
        total += l.quantity * l.unitCost;
    return total;
}

namespace {

Json purchaseLineJson(const PurchaseLine &l, bool withName)
{
    Json out = Json::object();
    out["productId"] = l.productId.toStdString();
    out["quantity"] = l.quantity;
    out["unitCost"] = l.unitCost;
    // A name that is JSON null is still written, as null; only a line without the optional, such
    // as one from addLine, gets no `name` key.
    if (withName && l.name)
        out["name"] = *l.name;
    return out;
}

} // namespace

std::variant<QString, Json> quickPurchaseBody(
        const QuickPurchase &q, const QSet<QString> &lotted, qint64 nowMs, const QString &currency)
{
    if (q.lines.empty())
        return kAddLinesFirst;
    // The body has room for one warehouse for the whole purchase, so the lines must be all lotted
    // or all not. With 3 lines, a count of 0 or 3 goes on and 1 or 2 is refused as mixed.
    int lottedLines = 0;
    for (const PurchaseLine &l : q.lines)
        lottedLines += lotted.contains(l.productId) ? 1 : 0;
    if (lottedLines > 0 && lottedLines < int(q.lines.size()))
        return QStringLiteral("ສິນຄ້າທີ່ເຂົ້າຄັງສາຂາແລ້ວ ແລະຍັງບໍ່ເຂົ້າ ປົນກັນ — ແຍກເປັນ 2 ບິນ");
    const bool isLotted = lottedLines > 0;
    if (isLotted && (!q.warehouseId || q.warehouseId->isEmpty()))
        return QStringLiteral("ເລືອກຄັງຮັບສິນຄ້າ");
    const qint64 total = linesTotal(q.lines);
    std::optional<qint64> paid;
    // Any mode other than "full" and "credit" is read as a part payment from paidText.
    if (q.mode == QLatin1String("full"))
        paid = total;
    else if (q.mode == QLatin1String("credit"))
        paid = 0;
    else
        paid = tryParseInt(q.paidText.trimmed());
    if (!paid || *paid < 0 || *paid > total)
        return QStringLiteral("ຍອດຈ່າຍຕ້ອງຢູ່ລະຫວ່າງ 0 ຫາ ") + moneyText(total, currency);
    // Stays 0 when nothing is left to pay, and the days text is then not even read. With a total
    // of 100000, 40000 paid and 30 days, it becomes nowMs + 2592000000.
    qint64 dueMs = 0;
    if (*paid < total) {
        const std::optional<qint64> days = tryParseInt(q.daysText.trimmed());
        if (!days || *days < 0 || *days > 365)
            return QStringLiteral("ໃສ່ຈຳນວນມື້ 0–365");
        dueMs = nowMs + *days * 86400000LL;
    }
    Json body = Json::object();
    body["supplierId"] = q.supplierId.toStdString();
    body["lines"] = Json::array();
    for (const PurchaseLine &l : q.lines)
        body["lines"].push_back(purchaseLineJson(l, false));
    body["payAmount"] = *paid;
    body["dueMs"] = dueMs;
    if (const QString number = q.number.trimmed(); !number.isEmpty())
        body["number"] = number.toStdString();
    // A payment reference is sent only if something is paid now; on pure credit it is dropped.
    if (const QString reference = q.reference.trimmed(); *paid > 0 && !reference.isEmpty())
        body["reference"] = reference.toStdString();
    if (isLotted)
        body["warehouseId"] = q.warehouseId->toStdString();
    return body;
}

std::vector<PurchaseLine> orderLines(const Record &order)
{
    std::vector<PurchaseLine> out;
    const auto lines = order.find("lines");
    if (lines == order.end() || !lines->is_array())
        return out;
    for (const Json &l : *lines) {
        if (!l.is_object())
            continue;
        const auto name = l.find("name");
        // A missing name becomes JSON null, not an empty optional, so purchaseOrderBody writes it
        // back as null.
        out.push_back({text(l, "productId"), whole(l, "quantity"), whole(l, "unitCost"),
                       name == l.end() ? Json() : *name});
    }
    return out;
}

std::variant<QString, Json> purchaseOrderBody(const QString &supplierId, const std::vector<PurchaseLine> &lines,
                                             const QString &note, const std::optional<Record> &editing)
{
    if (lines.empty())
        return kAddLinesFirst;
    Json body = Json::object();
    body["supplierId"] = supplierId.toStdString();
    body["lines"] = Json::array();
    for (const PurchaseLine &l : lines)
        body["lines"].push_back(purchaseLineJson(l, true));
    body["note"] = note.trimmed().toStdString();
    // With `editing`, the body carries the id and the revision as loaded, so it must be the record
    // the form was opened from.
    if (editing) {
        body["id"] = text(*editing, "id").toStdString();
        const auto revision = editing->find("revision");
        body["revision"] = revision == editing->end() ? Json() : *revision;
    }
    return body;
}

// Call this before the stock includes the bought goods: the quantity bought is added to the stock
// found here, and would otherwise count twice. The returned function keeps its own copies of
// `find` and `save`, so whatever they refer to must still exist when it runs.
std::function<void()> costUpdater(const std::vector<CostEntry> &entries,
                                  const std::function<std::optional<Product>(const QString &)> &find,
                                  std::function<void(const Product &)> save)
{
    std::vector<QString> order;
    std::map<QString, double> cost;
    std::map<QString, double> counted;
    for (const CostEntry &e : entries) {
        if (e.quantity <= 0 || !e.unitCost.isPositive())
            continue;
        const std::optional<Product> p = find(e.productId);
        if (!p)
            continue;
        if (p->priceCurrency == QLatin1String("THB") && p->costForeign.isPositive())
            continue;
        // A product bought on several lines goes on from its own last result instead of the stored
        // cost. Stock 10 at 1000 plus 5 at 1300 gives 1100 for 15; another 15 at 1200 then gives
        // 1150 for 30.
        const bool met = cost.count(e.productId) > 0;
        const double q = met ? counted[e.productId] : (p->stock >= 1 ? double(p->stock) : 0.0);
        const double c = met ? cost[e.productId] : p->cost.perUnit();
        const double bought = e.unitCost.perUnit();
        // With no stock (below 1 counts as 0) or no known cost there is nothing to average, so the
        // purchase price becomes the cost.
        const double next = q > 0 && c > 0 ? (c * q + e.quantity * bought) / (e.quantity + q) : bought;
        if (!met)
            order.push_back(e.productId);
        cost[e.productId] = next;
        counted[e.productId] = q + e.quantity;
    }
    return [order, cost, find, save = std::move(save)] {
        for (const QString &id : order) {
            // Read again so that changes made to other fields since the costs were worked out are
            // kept; only the cost is replaced. A product that is gone by now is skipped.
            const std::optional<Product> p = find(id);
            if (!p)
                continue;
            const double next = cost.at(id);
            if (std::abs(p->cost.perUnit() - next) < 0.5)
                continue;
            Json stored = p->toJson();
            stored["cost"] = base::jReal(base::roundHalfAway(next));
            save(Product::fromJson(stored, p->priceM.currency()));
        }
    };
}

} // namespace core::purchasing
