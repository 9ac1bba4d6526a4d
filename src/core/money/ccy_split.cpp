#include "core/money/ccy_split.h"

#include "base/json_reader.h"
#include "base/money.h"
#include "core/common/field_reader.h"
#include "core/money/unit_cost.h"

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

// A stored kip amount as the money it shows, rounded once.
base::Money kipAt(const base::Json &map, std::string_view key)
{
    return base::Money::fromDouble(num(map, key), QStringLiteral("LAK"));
}

QString textAt(const base::Json &map, std::string_view key)
{
    return base::jAnyText(map, key);
}

} // namespace

CcySplit CcySplit::fromMap(const base::Json &map)
{
    CcySplit s;
    s.thbSales = BahtAmount::fromDouble(num(map, "thbSales"));
    s.thbSalesKip = num(map, "thbSalesKip");
    s.thbCogs = BahtAmount::fromDouble(num(map, "thbCogs"));
    s.thbCogsKip = num(map, "thbCogsKip");
    return s;
}

std::optional<double> thbRatio(const base::Json &product)
{
    const QString ccy = textAt(product, "priceCurrency");
    if ((ccy.isEmpty() ? QStringLiteral("LAK") : ccy) != u"THB")
        return std::nullopt;
    // Prices of one piece, which may hold satang: rates, not amounts.
    const UnitCost kipPiece(num(product, "priceM"));
    const UnitCost bahtPiece(num(product, "priceForeign"));
    if (!kipPiece.isPositive() || !bahtPiece.isPositive())
        return std::nullopt;
    return bahtPiece.perUnit() / kipPiece.perUnit();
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
    double cogsBaht = 0; // the baht cost, rounded to the satang once summed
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
        const UnitCost current(costById.value(id, 0));
        const UnitCost kipCost = current.isPositive() ? current : UnitCost(num(*product, "cost"));
        const UnitCost currentForeign(costForeignById.value(id, 0));
        const UnitCost ownForeign(num(*product, "costForeign"));
        const UnitCost bahtCost = currentForeign.isPositive() ? currentForeign
                : ownForeign.isPositive()                     ? ownForeign
                                                              : UnitCost(*ratio * kipCost.perUnit());
        s.thbCogsKip += kipCost.perUnit() * units;
        cogsBaht += bahtCost.perUnit() * units;
        bahtList += line * *ratio;
        bahtLinesKip += line;
    }
    s.thbCogs = BahtAmount::fromDouble(cogsBaht);
    if (bahtLinesKip <= 0 || allLines <= 0)
        return s;

    // What the goods were paid, as the bill shows it: the bill less its delivery, plus a
    // currency discount, which the share of each currency then bears itself.
    base::Money goodsPaid = (kipAt(order, "finalAmount") - kipAt(order, "deliveryFee")).atLeastZero();
    const QString discountCcy = textAt(order, "discountCcy");
    const base::Money kipDiscount = kipAt(order, "discountKip");
    const bool ccyDiscount = (discountCcy == u"THB" || discountCcy == u"LAK") && kipDiscount.isPositive();
    if (ccyDiscount)
        goodsPaid += kipDiscount;
    const double share = std::clamp(goodsPaid.toDouble() / allLines, 0.0, 1.0);
    double salesBaht = share * bahtList;
    s.thbSalesKip = share * bahtLinesKip;
    // A baht discount falls wholly on the baht goods; a kip discount on the kip goods only,
    // which the share above already leaves out.
    if (ccyDiscount && discountCcy == u"THB") {
        const double native = num(order, "discountNative");
        salesBaht -= native > 0 ? native : kipDiscount.toDouble() * bahtList / bahtLinesKip;
        s.thbSalesKip -= kipDiscount.toDouble();
    }
    s.thbSalesKip = std::max(0.0, s.thbSalesKip);
    s.thbSales = salesBaht < 0 ? BahtAmount() : BahtAmount::fromDouble(salesBaht);
    return s;
}

} // namespace core
