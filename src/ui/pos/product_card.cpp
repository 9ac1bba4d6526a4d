/*
 * Turns a product and the counter's state into the plain values a card is painted from.
 * describeCard takes the sold-out, recipe, expiry and price results from core::productCard and
 * adds the name, picture, icon key and low stock figure itself. sizeNamesOf leaves the naming
 * rules to the core too and picks out the three sizes.
 */
#include "ui/pos/product_card.h"

#include "base/clock.h"
#include "core/counter/product_card.h"

namespace ui {

namespace {

// The first match wins. The pointer leads into the caller's list, so it lasts only as long as that
// list stays unchanged.
const core::CategoryDef *categoryOf(
        const core::Product &product, const QList<core::CategoryDef> &categories)
{
    for (const core::CategoryDef &c : categories)
        if (c.value() == product.category)
            return &c;
    return nullptr;
}

} // namespace

SizeNames sizeNamesOf(const core::Product &product, const QList<core::CategoryDef> &categories,
        const core::CategoryDef *category)
{
    const core::TextMap names = category
            ? core::sizeNamesOf(product, std::optional<core::CategoryDef>(*category))
            : core::sizeNamesOf(product, categories);
    return {names.value(QStringLiteral("S")), names.value(QStringLiteral("M")),
            names.value(QStringLiteral("L"))};
}

CardInfo describeCard(const core::Product &p, const CardContext &context)
{
    // Empty lists for a context that names none; the clock has no such fallback and must not be
    // null.
    static const QList<core::Product> none;
    static const QList<core::CategoryDef> noCategories;
    const QList<core::CategoryDef> &categories
            = context.categories ? *context.categories : noCategories;
    const core::ProductCard card = core::productCard(p,
            {context.ingredients ? *context.ingredients : none, categories,
                    context.allowNegativeStock,
                    *context.clock},
            context.currency);
    CardInfo out;
    out.name = p.name;
    out.image = p.image.trimmed();
    const core::CategoryDef *category = categoryOf(p, categories);
    out.iconKey = category ? category->icon() : QStringLiteral("box");
    out.soldOut = card.soldOut;
    out.sellable = card.sellable;
    out.recipeBadge = card.recipeBadge;
    // Left unset unless the product is low, so a low stock of 0 still differs from no badge.
    if (p.lowStock())
        out.lowStock = p.sellableStock();
    out.expiryText = card.expiryText;
    out.expired = card.expiry == core::ProductCard::Expiry::Expired;
    out.specLine = card.specLine;
    out.priceLine = card.price;
    out.secondLine = card.priceDetail;
    out.secondLineAlert = card.detailAlert;
    return out;
}

} // namespace ui
