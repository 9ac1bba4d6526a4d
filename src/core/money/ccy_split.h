#pragma once

// The baht part of a sale in a kip shop. Near the border a kip shop also sells goods priced in
// baht (priceCurrency "THB", own baht price in priceForeign); receipts, the sales dashboard and
// its daily rollup need how much of the sale and of the cost of goods belongs to those goods,
// in baht and in kip. Works on stored order maps, whose amounts may be numbers or numeric
// text. Stateless; any thread.

#include "base/json.h"
#include "core/money/baht_amount.h"

#include <QHash>
#include <QString>

#include <optional>

namespace core {

struct CcySplit
{
    BahtAmount thbSales; // baht received for baht-priced goods, to the satang
    // The same sales valued in kip, unrounded: a period's sum is rounded once where it is taken
    // out of the kip figures.
    double thbSalesKip = 0;
    BahtAmount thbCogs; // cost of those goods in baht, to the satang
    double thbCogsKip = 0; // cost of those goods in kip, unrounded as thbSalesKip

    // The four keys as numbers, a missing one 0; anything but a map gives zeros.
    static CcySplit fromMap(const base::Json &map);
};

// The split of one stored order map. `costById` and `costForeignById` give the current unit
// costs (kip and baht) by product id; the product's own costs apply where they give none.
CcySplit splitOrderByCurrency(const base::Json &order, const QHash<QString, double> &costById = {},
        const QHash<QString, double> &costForeignById = {});

// priceForeign / priceM of a product map priced in baht with both prices above 0.
std::optional<double> thbRatio(const base::Json &product);

} // namespace core
