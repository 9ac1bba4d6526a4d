#pragma once

// What a scanned code names, in the counter's order: a held bill's status link, then a
// variant barcode, a pack-unit barcode, a product barcode. Barcodes compare trimmed, exactly
// and case-sensitively; a blank barcode never matches. Stateless; any thread.

#include "core/catalogue/product.h"
#include "core/sale/cart.h"
#include "core/sale/cart_item.h"
#include "core/sale/sale_route.h"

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

// A scanned plain product: one more on the cart's plain line of it (size "Normal", no
// toppings, no note) at priceM each, or a new such line. False when the gate stopped it.
bool addScannedProduct(
        Cart &cart, const Product &product, const StockGate &gate, const QString &currency);

// What a scan did, for the screen to confirm or to open.
struct ScanOutcome
{
    enum class Kind {
        Nothing, // a blank code
        HoldLink, // a held bill's status link: the screen checks the shop and opens the bill
        Added,
        Refused, // the stock gate stopped it (and has shown why)
        VariantPicker, // a product with variants: the picker decides
        UnitPicker, // a product with pack units
        NotFound,
    };
    Kind kind = Kind::Nothing;
    qsizetype product = -1; // index into the catalogue
    QString holdShopId;
    QString holdId;
    QString confirmation; // "✅ " and what was added, shown for 700 ms
};

// A scanned code into the cart, in the counter's order: status link, variant, pack unit,
// product. A variant scan counts the cart's lines of that variant against its stock, and a
// pack or a plain product counts what the cart holds of the product, as taps do.
ScanOutcome addByBarcode(Cart &cart, const QList<Product> &products, const QString &code,
        const StockGate &gate, const QString &currency);

// Whether one serving of the product's recipe (size M) is short of an ingredient in the list.
bool recipeOutOfStock(const Product &product, const QList<Product> &products);

} // namespace core
