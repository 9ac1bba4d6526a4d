/*
 * Turns scanned text into a position in the catalogue, and a sold match into cart lines.
 * findBarcode answers with indices only, so a match holds just as long as the product list it was
 * given stays unchanged. variantLine and unitLine build a line and leave adding it to Cart::add,
 * while addScannedProduct asks the gate and changes the cart itself.
 */
#include "core/sale/barcode_lookup.h"

#include "core/holds/hold_link.h"

namespace core {

namespace {

// Trims only the stored barcode; `code` must arrive trimmed, as findBarcode passes it.
bool same(const QString &barcode, const QString &code)
{
    const QString b = barcode.trimmed();
    return !b.isEmpty() && b == code;
}

} // namespace

BarcodeMatch findBarcode(const QList<Product> &products, const QString &scanned)
{
    BarcodeMatch m;
    const QString code = scanned.trimmed();
    if (code.isEmpty())
        return m;
    if (const auto link = parseHoldStatusUrl(code)) {
        m.kind = BarcodeMatch::Kind::HoldLink;
        m.holdShopId = link->first;
        m.holdId = link->second;
        return m;
    }
    // Each kind gets a full pass before the next, so a variant of the last product beats a product
    // barcode on the first. Among duplicates within one kind the lowest index wins.
    for (qsizetype i = 0; i < products.size(); ++i)
        for (qsizetype v = 0; v < products[i].variants.size(); ++v)
            if (same(products[i].variants[v].barcode, code))
                return {BarcodeMatch::Kind::Variant, i, v, {}, {}};
    for (qsizetype i = 0; i < products.size(); ++i)
        for (qsizetype u = 0; u < products[i].units.size(); ++u)
            if (same(products[i].units[u].barcode, code))
                return {BarcodeMatch::Kind::Unit, i, u, {}, {}};
    for (qsizetype i = 0; i < products.size(); ++i)
        if (same(products[i].barcode, code))
            return {BarcodeMatch::Kind::Product, i, -1, {}, {}};
    return m;
}

CartItem variantLine(const Product &product, const ProductVariant &variant)
{
    const double price = variant.price > 0 ? variant.price : product.priceM;
    CartItem line(product, variant.label(), QString(), {}, 1, price);
    // The label keeps this line out of Cart::heldUnits and the product-level stock gate.
    line.variantLabel = variant.label();
    return line;
}

CartItem unitLine(const Product &product, const ProductUnit &unit)
{
    CartItem line(product, unit.name, QString(), {}, 1, unit.price);
    // Lets Cart::heldUnits count packs in stock units: 2 packs of 6 hold 12.
    line.unitQty = unit.qty;
    return line;
}

bool addScannedProduct(Cart &cart, const Product &product, const StockGate &gate)
{
    CartItem line(product, QStringLiteral("Normal"), QString(), {}, 1, product.priceM);
    if (product.trackStock && product.variants.isEmpty()) {
        // With 3 in stock and 3 held, wanted is 4 and the gate is asked. Refusal returns before
        // anything changes; an empty gate lets the line through.
        const qint64 wanted = cart.heldUnits(product.id) + 1;
        if (product.stock < wanted && gate && gate(product.name, product.stock))
            return false;
    }
    QList<CartItem> lines = cart.lines();
    for (CartItem &l : lines) {
        if (l.product.id == product.id && l.size == QStringLiteral("Normal") && l.toppings.isEmpty()
                && l.note.isEmpty()) {
            l.quantity += 1;
            // Recomputed from the current price, not added to: 2 held at 5,000 and a price now
            // 6,000 give 18,000 for 3.
            l.totalPrice = product.priceM * double(l.quantity);
            cart.replace(std::move(lines));
            return true;
        }
    }
    lines << line;
    cart.replace(std::move(lines));
    return true;
}

bool recipeOutOfStock(const Product &product, const QList<Product> &products)
{
    for (const RecipeLine &r : product.recipe) {
        const double need = r.qtyForSize(QStringLiteral("M"));
        if (need <= 0)
            continue;
        // An ingredient absent from the list is passed over and does not count as short.
        for (const Product &p : products) {
            if (p.id == r.ingredientId) {
                // Compared as doubles because a need may be fractional: stock 1 against 1.5 is
                // short, stock 2 against 2 is enough.
                if (double(p.stock) < need)
                    return true;
                break;
            }
        }
    }
    return false;
}

} // namespace core
