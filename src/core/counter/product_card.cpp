/*
 * Builds what one product card shows from the product, the shop's categories and ingredients, and
 * the clock. The sale state and badges are worked out first, then priceBlock fills the two price
 * lines. The size names on the second line come from sizeNamesOf, which combines the category's
 * names with the product's own.
 */
#include "core/counter/product_card.h"

#include "base/money.h"
#include "core/catalogue/categories/category_kind.h"
#include "core/catalogue/form/product_specs.h"
#include "core/catalogue/product_expiry.h"
#include "core/catalogue/product_labels.h"
#include "core/money/shop_currency.h"
#include "core/common/num_input.h"
#include "core/counter/barcode_lookup.h"

#include <QStringList>

namespace core {

namespace {

// The first form that fits wins and returns: variants, then units, then a device with tracked
// stock, then plain or sized prices. A product with both variants and units therefore shows its
// variants, and reordering the blocks changes cards.
void priceBlock(const Product &p, const QList<CategoryDef> &categories, ProductCard &card,
        const QString &currency)
{
    if (!p.variants.isEmpty()) {
        // The detail line gives the number of variants and their summed stock: stocks of 2, 0 and
        // 5 show as 3 variants with 7 left.
        double stock = 0;
        for (const ProductVariant &v : p.variants)
            stock += v.stock;
        card.price = productAmountText(p, shopMoney(p.priceM.toDouble(), currency));
        card.priceDetail = QString::number(p.variants.size()) + QStringLiteral(" ໄຊ/ສີ · ເຫຼືອ ")
                + quantityText(stock);
        return;
    }
    if (!p.units.isEmpty()) {
        card.price = productAmountText(p, shopMoney(p.units.first().price.toDouble(), currency));
        card.priceDetail = p.units.first().name;
        // Counts the units beyond the first, whose name is already shown: three units add "+2".
        if (p.units.size() >= 2)
            card.priceDetail += QStringLiteral(" +") + QString::number(p.units.size() - 1);
        return;
    }
    card.price = productPriceLabel(p, currency);
    if (!p.deviceType.isEmpty() && p.trackStock) {
        card.priceDetail = (p.serialized ? QStringLiteral("📱 ") : QStringLiteral("🎧 "))
                + quantityText(p.stock) + u' '
                + (p.serialized ? QStringLiteral("ເຄື່ອງ") : QStringLiteral("ອັນ"));
        card.detailAlert = p.stock <= 0;
        return;
    }
    const TextMap names = sizeNamesOf(p, categories);
    // A positive S price marks a three-size product, and the line then names S and L. With neither
    // S nor L priced the detail stays empty.
    if (p.priceS.isPositive()) {
        card.priceDetail = names.value(QStringLiteral("S")) + QStringLiteral(": ")
                + p.priceS.format() + QStringLiteral(" · ")
                + names.value(QStringLiteral("L")) + QStringLiteral(": ") + p.priceL.format();
    } else if (p.priceL.isPositive()) {
        card.priceDetail = names.value(QStringLiteral("L")) + QStringLiteral(": ") + p.priceL.format();
    }
}

} // namespace

ProductCard productCard(const Product &p, const CardContext &context, const QString &currency)
{
    ProductCard card;
    // Allowing negative stock switches off both tests, the product's own stock and its recipe's
    // ingredients, so such a shop sees no sold-out card.
    card.soldOut = !context.allowNegativeStock
            && (p.soldOut() || recipeOutOfStock(p, context.ingredients));
    // An unavailable product cannot be sold yet is not marked sold out; the two flags differ on
    // purpose for the card.
    card.sellable = !card.soldOut && p.isAvailable;
    card.recipeBadge = !p.recipe.isEmpty();
    if (p.lowStock())
        card.lowStockText = QStringLiteral("Low Stock: ") + QString::number(p.sellableStock());
    // Day 0 through 30 is near expiry and a negative count is expired; 31 days or no known date
    // gives no badge.
    if (const auto days = daysUntilExpiry(p.expiryDate, context.clock); days && *days <= 30) {
        card.expiry = *days < 0 ? ProductCard::Expiry::Expired : ProductCard::Expiry::Near;
        card.expiryText = *days < 0 ? QStringLiteral("ໝົດອາຍຸ")
                                    : QStringLiteral("ໃກ້ໝົດ ") + QString::number(*days) + u'ວ';
    }
    if (!p.deviceType.isEmpty() && !p.specs.isEmpty()) {
        QStringList values;
        for (const auto &spec : orderedSpecs(p)) {
            if (values.size() == 4)
                break;
            values << spec.second;
        }
        card.specLine = values.join(QStringLiteral(" · "));
    }
    priceBlock(p, context.categories, card, currency);
    return card;
}

TextMap sizeNamesOf(const Product &product, const std::optional<CategoryDef> &category)
{
    const TextMap categoryNames = category ? category->sizeNames() : TextMap();
    const SizeMode mode = product.priceS.isPositive() ? SizeMode::ThreeSizes : SizeMode::TwoSizes;
    TextMap names;
    for (const QString &code : sizeCodes())
        names.insert(code, sizeName(code, categoryNames, product.sizeNames, mode));
    return names;
}

TextMap sizeNamesOf(const Product &product, const QList<CategoryDef> &categories)
{
    // The first category with a matching value is used; when none matches, the names are resolved
    // without any category names.
    for (const CategoryDef &c : categories)
        if (c.value() == product.category)
            return sizeNamesOf(product, std::optional<CategoryDef>(c));
    return sizeNamesOf(product, std::optional<CategoryDef>());
}

} // namespace core
