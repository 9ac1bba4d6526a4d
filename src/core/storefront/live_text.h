#pragma once

// The texts of live selling: the chat message to a buyer, the one-line claim staff type while
// reading the stream's comments, and the click-to-chat link that opens a chat with a buyer.

#include "core/storefront/live_records.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace core {

// The chat service's click-to-chat address; the phone number follows it.
inline const QString kChatLinkBase = QStringLiteral("https://wa.me/");

// Five lines, no break at the end: greeting, the claimed codes (with the live's title in
// quotes when it has one), the total grouped by thousands with `currencySign`, the hours to
// pay within, the payment link.
QString buyerMessage(const LiveBuyer &buyer, const QString &currencySign, qint64 holdHours, const QString &title);

// "A12 Keo", "cf A12 Keo 020 5555 1234", "CFA12-XL ນ້ອຍ": an optional "cf", a code (a letter,
// up to five letters or digits, optionally "-" and one to six more), the buyer's name and an
// optional Lao mobile number at the end. Nothing when the line is not of that form or leaves
// no name.
struct QuickCf
{
    QString code;  // upper case
    QString name;
    QString phone; // blanks removed, a leading "+" kept; empty when none was typed

    friend bool operator==(const QuickCf &, const QuickCf &) = default;
};
std::optional<QuickCf> parseQuickCf(const QString &line);

// A chat with the Lao number `phone` ("020 5555 1234", "+856 20 5555 1234"), `text` typed in;
// nothing when the number has fewer than 8 digits. `base` is the service's address.
std::optional<QUrl> whatsappUri(const QString &phone, const QString &text, const QString &base = kChatLinkBase);

} // namespace core
