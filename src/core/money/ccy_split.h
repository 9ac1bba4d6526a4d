#pragma once

// The baht part of a sale in a kip shop. Near the border a kip shop also sells goods priced in
// baht (priceCurrency "THB", own baht price in priceForeign); receipts, the sales dashboard and
// its daily rollup need how much of the sale and of the cost of goods belongs to those goods,
// in baht and in kip. Works on stored order maps, whose amounts may be numbers or numeric
// text. Stateless; any thread.

#include "base/json.h"

#include <QHash>
#include <QString>

#include <optional>

namespace core {

struct CcySplit
{
    double thbSales = 0; // baht received for baht-priced goods, in baht
    double thbSalesKip = 0; // the same sales valued in kip
    double thbCogs = 0; // cost of those goods in baht
    double thbCogsKip = 0; // cost of those goods in kip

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
