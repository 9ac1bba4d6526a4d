#pragma once

// What a scanned code names, in the counter's order: a held bill's status link, then a
// variant barcode, a pack-unit barcode, a product barcode. Barcodes compare trimmed, exactly
// and case-sensitively; a blank barcode never matches. Stateless; any thread.

#include "core/catalogue/product.h"
#include "core/sale/cart.h"
#include "core/sale/cart_item.h"

#include <QList>
#include <QString>

namespace core {

struct BarcodeMatch
{
    enum class Kind { None, HoldLink, Variant, Unit, Product };
    Kind kind = Kind::None;
    qsizetype product = -1; // index into the catalogue
    qsizetype entry = -1; // the variant's or the unit's index
    QString holdShopId; // for a status link
    QString holdId;
};

BarcodeMatch findBarcode(const QList<Product> &products, const QString &code);

// The cart line a variant or a unit match sells: one variant at its price (the product's
// priceM when 0), or one pack at the unit's price with its unit quantity.
CartItem variantLine(const Product &product, const ProductVariant &variant);
CartItem unitLine(const Product &product, const ProductUnit &unit);

// A scanned plain product: one more on the cart's plain line of it (size "Normal", no
// toppings, no note) at priceM each, or a new such line. False when the gate stopped it.
bool addScannedProduct(Cart &cart, const Product &product, const StockGate &gate);

// Whether one serving of the product's recipe (size M) is short of an ingredient in the list.
bool recipeOutOfStock(const Product &product, const QList<Product> &products);

} // namespace core
