#pragma once

// How a product chosen at the counter reaches the cart: straight in as one piece, through one
// of the pickers (serial number, variant, pack unit) or through the options dialog; and the
// cart lines those routes build. The audience rule here is the one rule for which toppings
// suit a product: a topping made "for drink" goes on drinks, one "for food" on every other
// kind, one "for all" on anything. Stateless; any thread.

#include "core/catalogue/category_def.h"
#include "core/catalogue/product.h"
#include "core/sale/cart_item.h"

#include <QList>
#include <QString>

namespace core {

// The category of toppings and add-ons.
inline const QString toppingCategory = QStringLiteral("Topping");

// "drink" for the kind "drink", "food" for every other kind.
QString toppingAudience(const QString &kind);
// Whether a topping may be offered on a product of `kind` (its `toppingFor` is "all" or the
// audience of the kind).
bool suitsKind(const Product &topping, const QString &kind);

// The kind the sale flow uses: the effective kind of the category whose value is the
// product's category, else the kind the category text suggests.
QString saleKindOf(const Product &product, const QList<CategoryDef> &categories);

// The candidate toppings of the options dialog: the products of category "Topping".
QList<Product> toppingChoices(const QList<Product> &products);

enum class SaleRoute { Serial, Straight, Variant, Unit, Options };

// In this order: serialized, a device, variants, pack units, a topping itself (straight), then
// the options dialog for a drink, a spicy dish, a product with sizes or one for which
// `products` holds a suitable topping; else straight to the cart.
SaleRoute saleRoute(const Product &product, const QString &kind, const QList<Product> &products);

// One piece at priceM, size "Normal".
CartItem straightLine(const Product &product, const QString &currency);
// `quantity` of a variant at its price (priceM when 0), labelled with the variant.
CartItem variantLine(const Product &product, const ProductVariant &variant, const QString &currency,
        qint64 quantity = 1);
// `quantity` packs at the unit's price, each taking the unit's qty of stock.
CartItem unitLine(const Product &product, const ProductUnit &unit, const QString &currency,
        qint64 quantity = 1);
// One serial unit at priceM with its warranty.
CartItem serialLine(const Product &product, const QString &imei, const QString &variantLabel,
        qint64 warrantyMonths, const QString &currency);

} // namespace core
