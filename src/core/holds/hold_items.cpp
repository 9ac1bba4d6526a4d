/*
 * Converts between cart lines and the JSON maps a ticket stores, one map per line in the same
 * order; pictures are emptied in the new maps, so the cart keeps its own.
 */
#include "core/holds/hold_items.h"

#include <nlohmann/json.hpp>

namespace core {

namespace {

bool hasInlineImage(const base::Json &map)
{
    if (!map.is_object())
        return false;
    const auto it = map.find("image");
    // is_string() has to come before get_ref(), which throws for a value of another type.
    return it != map.end() && it->is_string() && it->get_ref<const std::string &>().starts_with("data:");
}

} // namespace

QList<CartItem> cartFromHold(const HoldTicket &ticket, const QString &currency)
{
    QList<CartItem> lines;
    lines.reserve(ticket.items.size());
    for (const base::Json &item : ticket.items)
        lines << CartItem::fromJson(item, currency);
    return lines;
}

QList<base::Json> holdItemsFromCart(const QList<CartItem> &lines)
{
    QList<base::Json> out;
    out.reserve(lines.size());
    for (const CartItem &line : lines) {
        base::Json map = line.toJson();
        // A missing product, or one that is not an object, leaves the map as it is.
        if (auto p = map.find("product"); p != map.end() && hasInlineImage(*p))
            (*p)["image"] = "";
        if (auto t = map.find("toppings"); t != map.end() && t->is_array()) {
            for (base::Json &topping : *t)
                if (hasInlineImage(topping))
                    topping["image"] = "";
        }
        out << std::move(map);
    }
    return out;
}

} // namespace core
