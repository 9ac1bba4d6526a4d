/*
 * Turns a count of sold units into a list of signed stock changes, leaving the caller to apply
 * them. A recipe takes precedence: such a product yields only its ingredients' changes, even when
 * it also tracks its own stock.
 */
#include "data/store/sale_line_stock.h"

namespace data {

std::vector<SaleLineStock::Change> SaleLineStock::changes(const core::CartItem &item, qint64 amount)
{
    std::vector<Change> out;
    if (amount == 0)
        return out;
    const core::Product &product = item.product;
    if (!product.recipe.isEmpty())
        return recipeChanges(product.recipe, item.size, amount);
    if (!product.trackStock)
        return out;
    // An amount of -2 with a unitQty of 6 gives a quantity of -12.
    out.push_back({product.id, product.name, double(amount * item.unitQty), false});
    return out;
}

std::vector<SaleLineStock::Change> SaleLineStock::recipeChanges(
        const QList<core::RecipeLine> &recipe, const QString &size, qint64 amount)
{
    std::vector<Change> out;
    if (amount == 0)
        return out;
    for (const core::RecipeLine &line : recipe) {
        // The negated test below drops a NaN quantity along with zero and negative ones.
        const double q = line.qtyForSize(size);
        // A line without an ingredient names no stock to move; its movement would name none.
        if (line.ingredientId.isEmpty() || !(q > 0))
            continue;
        out.push_back({line.ingredientId,
                line.ingredientName.isEmpty() ? line.ingredientId : line.ingredientName,
                q * double(amount), true});
    }
    return out;
}

} // namespace data
