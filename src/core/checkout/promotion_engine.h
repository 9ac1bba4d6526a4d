#pragma once

// What the shop's running promotions take off a cart. Every running promotion adds up (no
// priority, no best-of); lines match a target on the product id alone, so each variant, unit
// and option of that product counts. Each call reads the clock once, so a bill paid at
// midnight sees one set of promotions. Stateless; any thread.

#include "base/money.h"
#include "core/checkout/promotion.h"
#include "core/sale/cart_item.h"

#include <QList>

namespace base {
class Clock;
}

namespace core {

class PromotionEngine
{
public:
    // The sum of the running promotions' discounts in `subtotal`'s currency, between 0 and
    // `subtotal`: every promotion's and line's part is added unrounded, from the lines' amounts,
    // and the sum is made money once. A sum past what money holds throws base::MoneyOverflow.
    static base::Money calculateDiscount(const QList<Promotion> &promotions,
            const QList<CartItem> &lines, const base::Money &subtotal, const base::Clock &clock);
    // Units given free by running "buy_1_get_1" promotions on a product.
    static qint64 calculateFreeItems(const QList<Promotion> &promotions,
            const QList<CartItem> &lines, const base::Money &subtotal, const base::Clock &clock);
};

} // namespace core
