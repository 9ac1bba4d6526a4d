#pragma once

// What one product card of the counter's grid shows: its picture or placeholder, the badges
// in their drawing order, the name, a device's detail line and the price block. Worked out
// from the product and the counter's state at the moment of drawing, so a product saved,
// restocked or expired elsewhere shows its new state at the next paint. Stateless; event-loop
// thread (the price texts are in the context's currency).

#include "core/catalogue/category_def.h"
#include "core/catalogue/product.h"
#include "core/money/shop_currency.h"

#include <QList>
#include <QString>

#include <optional>

namespace base {
class Clock;
}

namespace ui {

// The state of the counter a card depends on; borrowed for one call.
struct CardContext
{
    bool allowNegativeStock = false;
    const QList<core::Product> *ingredients = nullptr; // for the recipe test; none: never short
    const QList<core::CategoryDef> *categories = nullptr;
    const base::Clock *clock = nullptr; // today, for the expiry badge; required
    QString currency = core::ShopCurrency::kip; // the shop's base currency, of the prices
};

struct CardInfo
{
    QString name;
    QString image; // trimmed; empty: the placeholder
    QString iconKey; // the category's icon key, "box" when no category matches
    bool soldOut = false;
    bool sellable = true;
    bool recipeBadge = false;
    std::optional<qint64> lowStock; // the sellable stock while low
    QString expiryText; // "ໝົດອາຍຸ" or "ໃກ້ໝົດ 3ວ"; empty: no badge
    bool expired = false;
    QString specLine;
    QString priceLine;
    QString secondLine;
    bool secondLineAlert = false; // a device out of stock: red instead of grey
};

// The names of the sizes "S", "M" and "L" for this product: its category's names (the
// category given, else the one whose value is the product's category), its own, and the
// two-size mode when it has no S price.
struct SizeNames
{
    QString s, m, l;
};
SizeNames sizeNamesOf(const core::Product &product, const QList<core::CategoryDef> &categories,
        const core::CategoryDef *category = nullptr);

CardInfo describeCard(const core::Product &product, const CardContext &context);

} // namespace ui
