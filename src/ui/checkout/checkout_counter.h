#pragma once

// What paying needs of the counter it pays for: the cart being paid, the counter's state
// (shift shown open, acting cashier, narrow layout), the shop's counter preferences, and where
// a booked sale goes. The sale screen implements it over its own models; the checkout includes
// nothing of the screen. Event-loop thread.

#include "core/counter/counter_prefs.h"
#include "core/membership/member.h"
#include "core/sale/order.h"

#include <QList>
#include <QString>

namespace ui {

class CartModel;

class CheckoutCounter
{
public:
    virtual ~CheckoutCounter() = default;

    // The cart being paid: its lines and total, the held bill or table bill pulled into it.
    virtual CartModel &cartModel() const = 0;
    virtual bool shiftOpen() const = 0;
    virtual QString actingName() const = 0;
    virtual bool isNarrow() const = 0;
    virtual core::CounterPrefs prefs() const = 0;
    virtual QString paymentEmv() const = 0;
    virtual bool sendPosToKitchen() const = 0;
    virtual QList<core::Member> members() const = 0;
    virtual int salesToday() const = 0;
    // A sale was booked: the counter lists it and empties the cart.
    virtual void saleBooked(const core::Order &order) = 0;
};

} // namespace ui
