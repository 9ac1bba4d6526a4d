#pragma once

// Cart lines for services that are not catalogue products (a seat's table charge and time
// charge, tickets, parking, rent), and the money text of every service amount. A service
// line's product id is "svc_" followed by a key that names the kind of service ("table:",
// "time:" and so on), its category "Service". Any thread.

#include "base/money.h"
#include "core/sale/cart_item.h"

#include <QString>

namespace core {

// Whole amount, grouped ("300,000"; 0 is "0").
inline QString svcMoney(double amount) { return base::formatWhole(amount); }
// The same of money, through its own format ("300,000").
inline QString svcMoney(const base::Money &amount) { return amount.format(); }

// "ຄ່າ VIP 3" for a label that begins with an ASCII letter or digit, else "ຄ່າໂຕະ 5".
QString chargeName(const QString &label);

// One line of quantity 1 at `price`.
CartItem serviceLine(const QString &key, const QString &name, double price, const QString &currency,
        const QString &note = {});
// A counted service: product price and line total both hold unitPrice × qty.
CartItem serviceLineQty(const QString &key, const QString &name, double unitPrice, qint64 qty,
        const QString &currency);

} // namespace core
