#pragma once

// Price and amount texts of a product as the catalogue and the cart show them: in its own
// foreign currency when it is priced in one, else in the shop's currency with its word.
// The shop's currency is a parameter; UI thread.

#include "base/money.h"

#include <QString>

namespace core {

struct Product;

// "$25", "300 ບາດ", or "15,000 ກີບ" for a product priced in the shop's currency.
QString productPriceLabel(const Product &product, const QString &currency);

// A line amount in the shop's base currency, shown in baht for a baht-priced product in a kip
// shop (at the product's own baht-to-kip ratio), else as the money it is with its currency's word.
QString productAmountText(const Product &product, const base::Money &amount);

} // namespace core
