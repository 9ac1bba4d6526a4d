#pragma once

// The customer display document: one shop document per display (collection "displays", id =
// the display key) that a web page on the shop's server shows on a screen turned to the
// customer. The counter and the payment dialog each replace it whole; this file says what it
// holds and how each writer fills it. Value types; any thread.

#include "base/json.h"
#include "base/money.h"

#include <QString>

#include <vector>

namespace core {

struct CartItem;

enum class DisplayState { Idle, Cart, Paying, Paid };

// "idle", "cart", "paying", "paid".
QString displayStateName(DisplayState state);

// Who writes the document. The counter adds the queue number, the member's points and the
// lines' thumbnails and stamps `ts` with its clock; the payment dialog adds the currency word
// and stamps `ts` with the writing device's time through the document facade.
enum class DisplaySource { Counter, PaymentDialog };

struct DisplayLine
{
    QString text; // `n`
    qint64 quantity = 0; // `q`
    base::Money total; // `p`
    QString thumbnail; // `img`, counter only; left out when empty

    // The line as `source` names it: the counter writes the name, " (size)" when the line
    // shows a size and " " + the variant label; the payment dialog the name and the label.
    static DisplayLine fromCartItem(const CartItem &item, DisplaySource source);
};

struct DisplayDocument
{
    // The page shows at most this many lines; the rest of a long cart stays off it.
    static constexpr int maxLines = 30;

    DisplayState state = DisplayState::Idle;
    QString shopName;
    std::vector<DisplayLine> items; // only the first maxLines are written
    base::Money total;
    QString qr;
    base::Money change;
    qint64 queue = 0; // counter only
    QString memberName; // counter only
    qint64 pointsEarned = 0; // counter only
    qint64 pointsTotal = 0; // counter only
    QString currencyWord; // `ccy`, payment dialog only

    // The whole document. `nowMs` is the counter's `ts`; the payment dialog's is the facade's
    // server-time sentinel, resolved when the document is stored.
    base::Json toJson(DisplaySource source, qint64 nowMs) const;
};

// The shop name a display shows when the shop has none.
QString defaultDisplayShopName();

// What the display shows of a product picture: a server file address gets the server's
// 128-pixel thumbnail ("?thumb=128x128") unless it already carries a query, other web
// addresses stay, and anything that is no web address and no data URL (a local file, a
// built-in picture) gives an empty text. A data URL comes back unchanged: the caller shrinks
// it to a 72-pixel thumbnail on a background worker.
QString displayImageAddress(const QString &image);

// The link a display device opens: `menuBaseUrl` + "/?d=" + the URL-safe base64 (with its
// padding) of the UTF-8 bytes of shopId + "|" + displayKey.
QString displayLink(const QString &menuBaseUrl, const QString &shopId, const QString &displayKey);

} // namespace core
