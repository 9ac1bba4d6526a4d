#pragma once

// Cart lines for services that are not catalogue products (a seat's table charge and time
// charge, tickets, parking, rent), and the money text of every service amount. A service
// line's product id is "svc_" followed by a key that names the kind of service ("table:",
// "time:" and so on), its category "Service". Any thread.

#include "base/money.h"
#include "core/sale/cart_item.h"

#include <QString>

namespace core {

// A whole amount of the shop's currency (kip and baht count whole units), grouped ("300,000";
// 0 is "0"), as money formats it.
inline QString svcMoney(qint64 wholeUnits) { return base::formatInteger(wholeUnits); }
// The same of money, through its own format ("300,000").
inline QString svcMoney(const base::Money &amount) { return amount.format(); }

// "ຄ່າ VIP 3" for a label that begins with an ASCII letter or digit, else "ຄ່າໂຕະ 5".
QString chargeName(const QString &label);

// One line of quantity 1 at `price`, in its currency.
CartItem serviceLine(const QString &key, const QString &name, const base::Money &price, const QString &note = {});
// A counted service: product price and line total both hold unitPrice × qty.
CartItem serviceLineQty(const QString &key, const QString &name, const base::Money &unitPrice, qint64 qty);

} // namespace core
