/*
 * Works out which stock one cart line moves and returns it as a list, without touching the store:
 * a recipe's ingredients when the product has one, else the product itself.
 */
#include "data/orders/sale_line_stock.h"

namespace data {

std::vector<SaleLineStock::Change> SaleLineStock::changes(const core::CartItem &item, qint64 amount)
{
    std::vector<Change> out;
    if (amount == 0)
        return out;
    const core::Product &product = item.product;
    if (!product.recipe.isEmpty()) {
        for (const core::RecipeLine &line : product.recipe) {
            const double q = line.qtyForSize(item.size);
            if (!(q > 0))
                continue;
            out.push_back({line.ingredientId,
                    line.ingredientName.isEmpty() ? line.ingredientId : line.ingredientName,
                    q * double(amount), true});
        }
        return out;
    }
    // Reached only without a recipe, so a recipe's ingredients move even when the product's own
    // stock is not tracked.
    if (!product.trackStock)
        return out;
    // An amount of 2 with a unitQty of 6 moves 12.
    out.push_back({product.id, product.name, double(amount * item.unitQty), false});
    return out;
}

} // namespace data
