/*
 * Resolves a scanned code against hold links and the catalogue, then applies the match to the
 * cart. addByBarcode starts with findBarcode, whose result carries indexes into the product list,
 * so they hold only while that list is unchanged. Variants and pack units go in through the cart's
 * own add, a plain product through addScannedProduct, and a product with variants or units is left
 * to a picker. The stock checks made here ask the gate only when stock is short, and true from it
 * stops the sale.
 */
#include "core/counter/barcode_lookup.h"

#include "core/holds/hold_link.h"
#include "core/money/shop_currency.h"

namespace core {

namespace {

bool same(const QString &barcode, const QString &code)
{
    // Trims the catalogue side only; findBarcode has already trimmed the scanned code.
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
    // Each level is searched through the whole catalogue before the next, so a variant barcode on
    // the last product wins over a product barcode on the first. Among duplicates at one level the
    // earliest wins.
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

bool addScannedProduct(
        Cart &cart, const Product &product, const StockGate &gate, const QString &currency)
{
    CartItem line(product, QStringLiteral("Normal"), QString(), {}, 1,
            shopMoney(product.priceM.toDouble(), currency));
    if (product.trackStock && product.variants.isEmpty()) {
        // With 3 held and a stock of 3, wanted is 4 and the gate is asked; an empty gate lets the
        // sale through.
        const qint64 wanted = cart.heldUnits(product.id) + 1;
        if (product.stock < wanted && gate && gate(product.name, product.stock))
            return false;
    }
    QList<CartItem> lines = cart.lines();
    for (CartItem &l : lines) {
        if (l.product.id == product.id && l.size == QStringLiteral("Normal") && l.toppings.isEmpty()
                && l.note.isEmpty()) {
            l.quantity += 1;
            // Recomputed from the product's present price rather than increased by it, so a
            // changed price applies to the whole quantity. The line keeps its own currency, not
            // the one passed in.
            l.totalPrice = shopMoney(product.priceM.toDouble(), l.totalPrice.currency())
                                   .times(double(l.quantity));
            cart.replace(std::move(lines));
            return true;
        }
    }
    lines << line;
    cart.replace(std::move(lines));
    return true;
}

ScanOutcome addByBarcode(Cart &cart, const QList<Product> &products, const QString &code,
        const StockGate &gate, const QString &currency)
{
    ScanOutcome out;
    const BarcodeMatch m = findBarcode(products, code);
    out.product = m.product;
    const auto added = [&out](const QString &what) {
        out.kind = ScanOutcome::Kind::Added;
        out.confirmation = QStringLiteral("✅ ") + what;
        return out;
    };
    const auto refused = [&out] {
        out.kind = ScanOutcome::Kind::Refused;
        return out;
    };
    switch (m.kind) {
    case BarcodeMatch::Kind::None:
        if (!code.trimmed().isEmpty())
            out.kind = ScanOutcome::Kind::NotFound;
        return out;
    case BarcodeMatch::Kind::HoldLink:
        out.kind = ScanOutcome::Kind::HoldLink;
        out.holdShopId = m.holdShopId;
        out.holdId = m.holdId;
        return out;
    case BarcodeMatch::Kind::Variant: {
        const Product &p = products[m.product];
        const ProductVariant &v = p.variants[m.entry];
        const QString what = p.name + QStringLiteral(" (") + v.label() + u')';
        // A stock of 5 with 5 already in the cart leaves 0, which is below the one unit this scan
        // needs.
        if (v.stock - cart.heldVariantUnits(p.id, v.label()) < 1 && gate && gate(what, v.stock))
            return refused();
        cart.add(variantLine(p, v, currency), gate); // a variant line passes the gate unasked
        return added(what);
    }
    case BarcodeMatch::Kind::Unit: {
        const Product &p = products[m.product];
        const ProductUnit &u = p.units[m.entry];
        if (!cart.add(unitLine(p, u, currency), gate))
            return refused();
        return added(p.name + QStringLiteral(" (") + u.name + u')');
    }
    case BarcodeMatch::Kind::Product: {
        const Product &p = products[m.product];
        // The product's own barcode doesn't tell which variant or pack is meant, so nothing is
        // added yet; variants take precedence when it has both.
        if (!p.variants.isEmpty() || !p.units.isEmpty()) {
            if (p.soldOut() && gate && gate(p.name, p.sellableStock()))
                return refused();
            out.kind = p.variants.isEmpty() ? ScanOutcome::Kind::UnitPicker
                                            : ScanOutcome::Kind::VariantPicker;
            return out;
        }
        if (!addScannedProduct(cart, p, gate, currency))
            return refused();
        return added(p.name);
    }
    }
    return out;
}

bool recipeOutOfStock(const Product &product, const QList<Product> &products)
{
    for (const RecipeLine &r : product.recipe) {
        const double need = r.qtyForSize(QStringLiteral("M"));
        if (need <= 0)
            continue;
        // An ingredient that isn't in the list doesn't count as short, and the first product with
        // the id settles the line.
        for (const Product &p : products) {
            if (p.id == r.ingredientId) {
                if (double(p.stock) < need)
                    return true;
                break;
            }
        }
    }
    return false;
}

} // namespace core
