/*
 * Decides how a chosen product is sold and builds the cart line for it. saleRoute takes the kind
 * that saleKindOf yields, tests the product's own fields first and searches the product list for a
 * suitable topping last. The line builders turn a price into shop money in the given currency;
 * serialLine starts from straightLine and adds the unit's details.
 */
#include "core/sale/sale_route.h"

#include "core/catalogue/categories/category_kind.h"
#include "core/money/shop_currency.h"

namespace core {

QString toppingAudience(const QString &kind)
{
    return kind == CatKind::drink ? CatKind::drink : CatKind::food;
}

bool suitsKind(const Product &topping, const QString &kind)
{
    return topping.toppingFor == u"all" || topping.toppingFor == toppingAudience(kind);
}

QString saleKindOf(const Product &product, const QList<CategoryDef> &categories)
{
    for (const CategoryDef &c : categories)
        if (c.value() == product.category)
            return c.effectiveKind();
    return inferCategoryKind(product.category, product.category);
}

QList<Product> toppingChoices(const QList<Product> &products)
{
    QList<Product> out;
    for (const Product &p : products)
        if (p.category == toppingCategory)
            out << p;
    return out;
}

SaleRoute saleRoute(const Product &product, const QString &kind, const QList<Product> &products)
{
    // The first test that holds wins, so a serialized product with variants goes to Serial and not
    // to Variant.
    if (product.serialized)
        return SaleRoute::Serial;
    if (!product.deviceType.isEmpty())
        return SaleRoute::Straight;
    if (!product.variants.isEmpty())
        return SaleRoute::Variant;
    if (!product.units.isEmpty())
        return SaleRoute::Unit;
    // Has to come before the topping search below: a topping for "all" that is no ingredient would
    // otherwise find itself in `products` and be sent to Options.
    if (product.category == toppingCategory)
        return SaleRoute::Straight;
    if (kind == CatKind::drink || kind == CatKind::spicy || product.priceL.isPositive()
            || product.priceS.isPositive())
        return SaleRoute::Options;
    for (const Product &p : products)
        if (p.category == toppingCategory && !p.isIngredient && suitsKind(p, kind))
            return SaleRoute::Options;
    return SaleRoute::Straight;
}

CartItem straightLine(const Product &product, const QString &currency)
{
    return CartItem(product, QStringLiteral("Normal"), QString(), {}, 1,
            shopMoney(product.priceM.toDouble(), currency));
}

CartItem variantLine(const Product &product, const ProductVariant &variant, const QString &currency,
        qint64 quantity)
{
    // With priceM 12000, a variant priced 0 and quantity 3, the line totals 36000.
    CartItem line(product, variant.label(), QString(), {}, quantity,
            shopMoney((variant.price.isPositive() ? variant.price : product.priceM).toDouble(),
                    currency)
                    .times(double(quantity)));
    line.variantLabel = variant.label();
    return line;
}

CartItem unitLine(
        const Product &product, const ProductUnit &unit, const QString &currency, qint64 quantity)
{
    // `quantity` counts packs and `unit.price` is the price of a whole pack: 2 packs of 12 give
    // quantity 2 and unitQty 12.
    CartItem line(product, unit.name, QString(), {}, quantity,
            shopMoney(unit.price.toDouble(), currency).times(double(quantity)));
    line.unitQty = unit.qty;
    return line;
}

CartItem serialLine(const Product &product, const QString &imei, const QString &variantLabel,
        qint64 warrantyMonths, const QString &currency)
{
    CartItem line = straightLine(product, currency);
    line.imei = imei;
    line.variantLabel = variantLabel;
    line.warrantyMonths = warrantyMonths;
    return line;
}

} // namespace core
