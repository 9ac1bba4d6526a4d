#include "core/money/ccy_split.h"

#include "base/json_reader.h"
#include "base/money.h"
#include "core/common/field_reader.h"

#include <algorithm>

namespace core {

namespace {

// A number, or a text that parses as one; anything else counts as 0.
double num(const base::Json &map, std::string_view key)
{
    if (!map.is_object())
        return 0;
    const auto it = map.find(key);
    if (it == map.end())
        return 0;
    return FieldReader::numberOf(*it).value_or(0.0);
}

double numOr(const base::Json &map, std::string_view key, double missing)
{
    if (!map.is_object() || !map.contains(key) || map.at(key).is_null())
        return missing;
    return num(map, key);
}

QString textAt(const base::Json &map, std::string_view key)
{
    return base::jAnyText(map, key);
}

} // namespace

CcySplit CcySplit::fromMap(const base::Json &map)
{
    CcySplit s;
    s.thbSales = num(map, "thbSales");
    s.thbSalesKip = num(map, "thbSalesKip");
    s.thbCogs = num(map, "thbCogs");
    s.thbCogsKip = num(map, "thbCogsKip");
    return s;
}

std::optional<double> thbRatio(const base::Json &product)
{
    const QString ccy = textAt(product, "priceCurrency");
    if ((ccy.isEmpty() ? QStringLiteral("LAK") : ccy) != u"THB")
        return std::nullopt;
    const double priceM = num(product, "priceM");
    const double priceForeign = num(product, "priceForeign");
    if (priceM <= 0 || priceForeign <= 0)
        return std::nullopt;
    return priceForeign / priceM;
}

CcySplit splitOrderByCurrency(const base::Json &order, const QHash<QString, double> &costById,
        const QHash<QString, double> &costForeignById)
{
    CcySplit s;
    if (!order.is_object())
        return s;
    const auto items = order.find("items");
    if (items == order.end() || !items->is_array() || items->empty())
        return s;

    double allLines = 0;
    double bahtList = 0; // baht-priced lines valued at their baht prices
    double bahtLinesKip = 0; // the same lines in kip
    for (const base::Json &item : *items) {
        if (!item.is_object())
            continue;
        const double line = num(item, "totalPrice");
        allLines += line;
        const auto product = item.find("product");
        if (product == item.end() || !product->is_object())
            continue;
        const auto ratio = thbRatio(*product);
        if (!ratio)
            continue;
        const double units = numOr(item, "quantity", 1) * numOr(item, "unitQty", 1);
        const QString id = textAt(*product, "id");
        const double currentCost = costById.value(id, 0);
        const double kipCost = currentCost > 0 ? currentCost : num(*product, "cost");
        const double currentForeign = costForeignById.value(id, 0);
        const double ownForeign = num(*product, "costForeign");
        const double bahtCost = currentForeign > 0 ? currentForeign
                : ownForeign > 0                   ? ownForeign
                                                   : *ratio * kipCost;
        s.thbCogsKip += kipCost * units;
        s.thbCogs += bahtCost * units;
        bahtList += line * *ratio;
        bahtLinesKip += line;
    }
    if (bahtLinesKip <= 0 || allLines <= 0)
        return s;

    double paid = std::max(0.0, num(order, "finalAmount") - num(order, "deliveryFee"));
    const QString discountCcy = textAt(order, "discountCcy");
    const double discountKip = num(order, "discountKip");
    const bool ccyDiscount = (discountCcy == u"THB" || discountCcy == u"LAK") && discountKip > 0;
    if (ccyDiscount)
        paid += discountKip;
    const double share = std::clamp(paid / allLines, 0.0, 1.0);
    s.thbSales = share * bahtList;
    s.thbSalesKip = share * bahtLinesKip;
    // A baht discount falls wholly on the baht goods; a kip discount on the kip goods only,
    // which the share above already leaves out.
    if (ccyDiscount && discountCcy == u"THB") {
        const double native = num(order, "discountNative");
        s.thbSales -= native > 0 ? native : discountKip * bahtList / bahtLinesKip;
        s.thbSalesKip -= discountKip;
    }
    s.thbSalesKip = std::max(0.0, s.thbSalesKip);
    s.thbSales = s.thbSales < 0 ? 0.0 : base::roundHalfAway(s.thbSales, 2);
    s.thbCogs = base::roundHalfAway(s.thbCogs, 2);
    return s;
}

} // namespace core
