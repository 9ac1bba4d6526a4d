#pragma once

// Switching a shop's base currency from kip to baht rewrites the product prices. The shop
// configuration dialog previews the switch with BahtConvertPlan::of (first with conversion
// of kip prices on, to propose it when the prices look like kip), then writes the fields of
// productToBahtBase into each product document with merge. Works on stored product maps,
// reading number fields only. Stateless; any thread.

#include "base/json.h"
#include "base/money.h"

#include <QList>
#include <QString>

#include <map>
#include <optional>

namespace core {

// Priced in baht with its own baht price: priceCurrency "THB" and priceForeign above 0.
bool isBahtPriced(const base::Json &product);

// The changed price fields of one product for a baht base, or none when the product is left
// alone (a kip-priced product when `convertKip` is off or the rate is not above 0). `rate` is
// kip per baht. Prices become whole baht; the cost stays a rate per piece (a product's own
// baht cost as it is, a converted kip cost to the satang). The result holds only the changed
// keys.
std::optional<base::Json> productToBahtBase(
        const base::Json &product, bool convertKip, double rate);

// The kip price fields of a product priced in a foreign currency, recomputed from `rates`
// (code → kip per unit): priceM from priceForeign, the other prices scaled with it, cost from
// costForeign. None when the product is kip-priced, its currency has no rate above 0, it has
// no foreign price, or nothing would change. The result holds only the changed keys.
std::optional<base::Json> repriceForeign(const base::Json &product, const std::map<QString, double> &rates);

// A switch to a baht base as the owner confirmed it: whether kip prices are divided, by what.
struct BahtConversion
{
    bool convertKip = false;
    double rate = 0; // kip per baht
};

struct BahtConvertPlan
{
    struct Sample
    {
        QString name;
        base::Money oldPrice; // in kip, as stored
        base::Money newPrice; // in baht
    };

    int bahtPriced = 0; // products (ingredients excluded) keeping their own baht price
    int kipPriced = 0; // products (ingredients excluded) priced in kip, priceM above 0
    bool looksKip = false; // at least half of those kip prices are 1000 or more
    QList<Sample> samples; // up to 5, in product order

    static BahtConvertPlan of(const QList<base::Json> &products, bool convertKip, double rate);
};

} // namespace core
