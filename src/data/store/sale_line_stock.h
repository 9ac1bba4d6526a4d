#pragma once

// What one line of a sale does to stock when `amount` of its sold units leave stock
// (negative) or come back (positive): a product with a recipe moves its ingredients, a
// product that tracks stock moves itself by its pack size, anything else moves nothing.
// Pure; any thread.

#include "core/sale/cart_item.h"

#include <QString>

#include <vector>

namespace data {

class SaleLineStock
{
public:
    struct Change
    {
        QString productId;
        QString productName; // an ingredient without a name shows its id
        double quantity = 0; // negative takes out
        bool fromRecipe = false;
    };

    // Recipe quantities follow the line's size and ignore its pack size (`unitQty`): a
    // recipe describes one sold unit whatever pack it comes in.
    static std::vector<Change> changes(const core::CartItem &item, qint64 amount);
    // The ingredients `amount` units of `recipe` sold in `size` move. Lines without an
    // ingredient, or without a quantity for the size, move nothing.
    static std::vector<Change> recipeChanges(
            const QList<core::RecipeLine> &recipe, const QString &size, qint64 amount);
};

} // namespace data
