#pragma once

// One sold bill as text and as choices: the plain text copied or sent to a chat, the chat
// link with the customer's number in Lao international form, the payment method's words, the
// totals rows of the bill dialog, and the payment change's first choice and cash / transfer
// parts. Amounts are base::Money in the shop's base currency, an order's rounded once to the
// unit as they are read (core::shopMoney). Pure functions; the thread that sets core::ShopCurrency.

#include "base/money.h"
#include "core/sale/order.h"

#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

namespace core::bill {

// The chat application's link endpoint.
inline constexpr const char *kChatLinkBase = "https://wa.me";

QString billText(const Order &order);
// The customer's phone as digits in international form (856…), empty without digits.
QString chatNumber(const std::optional<QString> &phone);
// The chat link: "/" + the number, "?text=" + the bill text encoded as a URI component.
QUrl shareLink(const Order &order);
// The text as a URI component: only ASCII letters, digits and - _ . ! ~ * ' ( ) stay.
QByteArray encodeComponent(const QString &text);

// "ເງິນສົດ", "ເງິນໂອນ", "ຄ້າງຊຳລະ", "ແຍກຈ່າຍ", else the method as stored.
QString methodText(const QString &method);

struct TotalRow
{
    QString key; // "subtotal", "promo", "discount", "points", "delivery"
    QString label;
    QString prefix; // "− ", "+ " or empty
    base::Money amount; // shown without its sign
    bool green = false;
};
std::vector<TotalRow> totalRows(const Order &order);

// The payment change: "Split" for a split bill, "Cash" for cash, "QR" for anything else.
QString firstChoice(const Order &order);
// The cash the field starts with: the split's "Cash" less its change (what the split paid
// beyond the total), else the bill total.
base::Money startCash(const Order &order);
struct PayParts
{
    base::Money cash;
    base::Money transfer; // the rest: cash and transfer make the total exactly
};
// The field's text read (commas removed; 0 when not a number), rounded once to the unit and
// held in 0..total.
PayParts payParts(const QString &cashText, const base::Money &total);

} // namespace core::bill
