/*
 * Stores recipe lines and works out how much of an ingredient one sale uses. The size scope is
 * checked before the size quantities, so a line outside its scope uses nothing.
 */
#include "core/catalogue/recipe_line.h"

#include "core/common/field_reader.h"

namespace core {

double RecipeLine::qtyForSize(const QString &size) const
{
    const QString s = (size.isEmpty() || size == u"Normal") ? QStringLiteral("M") : size;
    // A line scoped to "L" gives 0 for an empty size, since that has become "M" above.
    if (sizeScope != u"both" && sizeScope != s)
        return 0;
    // With qty 2, qtyL 3 and qtyS 0, size "L" uses 3 and size "S" falls through to 2.
    if (s == u"S" && qtyS > 0)
        return qtyS;
    if (s == u"L" && qtyL > 0)
        return qtyL;
    return qty;
}

RecipeLine RecipeLine::fromJson(const base::Json &map)
{
    const FieldReader r(map);
    return RecipeLine(r.text("ingredientId"), r.text("ingredientName"), r.real("qty", 1),
            r.real("qtyL"), r.real("qtyS"), r.anyText("sizeScope", QStringLiteral("both")));
}

base::Json RecipeLine::toJson() const
{
    base::Json out = base::Json::object();
    out["ingredientId"] = base::toStd(ingredientId);
    out["ingredientName"] = base::toStd(ingredientName);
    out["qty"] = base::jReal(qty);
    out["qtyL"] = base::jReal(qtyL);
    out["qtyS"] = base::jReal(qtyS);
    out["sizeScope"] = base::toStd(sizeScope);
    return out;
}

} // namespace core
