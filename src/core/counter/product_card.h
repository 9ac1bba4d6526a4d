#pragma once

// What a product card of the counter's grid shows: whether it can be sold, its badges (recipe,
// low stock, expiry, sold out), the device's detail line and the two lines of its price block.
// The shop's currency is a parameter; event-loop thread.

#include "core/catalogue/category_def.h"
#include "core/catalogue/product.h"
#include "core/common/ordered_map.h"

#include <QList>
#include <QString>

#include <optional>

namespace base {
class Clock;
}

namespace core {

struct ProductCard
{
    enum class Expiry { None, Near, Expired };

    bool soldOut = false;
    bool sellable = true; // a tap opens the product for sale
    bool recipeBadge = false;
    QString lowStockText; // "Low Stock: " and the sellable stock; empty: no badge
    Expiry expiry = Expiry::None;
    QString expiryText; // "ໃກ້ໝົດ 3ວ" or "ໝົດອາຍຸ"
    QString specLine; // a device's first four detail values
    QString price; // the price block's first line
    QString priceDetail; // its second line; empty: none
    bool detailAlert = false; // the second line in red: a device with no stock left
};

// What the cards read besides the product. `ingredients` is where recipes look their
// ingredients up: the shop's ingredient products, which the counter's catalogue leaves out.
struct CardContext
{
    const QList<Product> &ingredients;
    const QList<CategoryDef> &categories;
    bool allowNegativeStock = false;
    const base::Clock &clock;
};

ProductCard productCard(
        const Product &product, const CardContext &context, const QString &currency);

// The display names of "S", "M", "L" for a product: the category's names (`category`, or the
// one whose value is the product's category) under the product's own, in two-size mode when
// the product has no S price.
TextMap sizeNamesOf(const Product &product, const std::optional<CategoryDef> &category);
TextMap sizeNamesOf(const Product &product, const QList<CategoryDef> &categories);

} // namespace core
