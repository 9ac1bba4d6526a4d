#pragma once

// The vendor console's small rules: a proposed password, a Lao phone as a chat number, how long
// ago a shop last signed in, whether it is new, and the creation dialog's check. Stateless;
// any thread (local time for the day counts).

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>

namespace base {
class Random;
}

namespace core::console {

// One upper-case letter, four lower-case letters, four digits, each from `random`.
QString tempPassword(base::Random &random);
// Digits only; kept when they start with "856", else leading zeros dropped and "856" put in
// front; empty (no chat number) when fewer than eight digits remain.
QString waNumber(const QString &phone);
// "ຍັງບໍ່ເຂົ້າໃຊ້", "ມື້ນີ້", "ມື້ວານ" or "n ມື້ກ່ອນ", by calendar days.
QString lastSeen(std::optional<qint64> ms, const QDateTime &now);
// Created less than 72 hours before `nowMs`; never without a creation time.
bool isNew(std::optional<qint64> createdMs, qint64 nowMs);
// The creation dialog's check: an e-mail with "@" and a password of at least eight characters
// once trimmed (sign-in trims what is typed, so outer blanks would make an account nobody can
// enter). The trimmed password is what is sent.
bool creationValid(const QString &email, const QString &password);
// What the customer is handed once the shop is made: the application's name, the login
// e-mail and password, and where to download the application, one per line.
QString welcomeText(const QString &email, const QString &password, const QString &downloadUrl);
// The chat service's click-to-chat link for `chatNumber` (digits, from waNumber) under
// `linkBase` (a setting: "https://chat.example/"), with `text` as its query item `text`,
// every character of it but the unreserved ones percent-encoded.
QUrl chatLink(const QString &linkBase, const QString &chatNumber, const QString &text);

} // namespace core::console
