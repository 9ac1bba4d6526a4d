#pragma once

// The catalogue's current unit costs by product id, as the sales figures use them: a line
// takes the map's cost when it is above 0, else the cost stored in the line's product. The
// sales dashboard, its daily rollup and the sales workbook build them from one product list.
// Costs are unit prices (a baht cost of 75.5 per piece), not amounts, so they stay numbers
// and the amounts made from them are rounded where they are made. Any thread.

#include "core/money/unit_cost.h"

#include <QHash>
#include <QList>
#include <QString>

namespace core {

struct Product;

// Product id -> unit cost; the maps splitOrderByCurrency takes.
using CostMap = QHash<QString, double>;

// `cost` of every product, 0 included; a later product of the same id wins.
CostMap costMapOf(const QList<Product> &products);
// `costForeign` of the baht-priced products whose baht cost is above 0.
CostMap costForeignMapOf(const QList<Product> &products);

// A line's unit cost: the map's for `productId` when above 0, else `stored` (the cost kept
// with the line's product).
inline UnitCost currentCost(const CostMap &costById, const QString &productId, UnitCost stored)
{
    const UnitCost current(costById.value(productId, 0));
    return current.isPositive() ? current : stored;
}

} // namespace core
