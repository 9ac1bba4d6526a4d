#pragma once

// How the storefront's records read the JSON the shop server sent or a stored document holds,
// without ever throwing: a text field reads a missing or null value as empty and any other as
// its text form; a whole-number field takes JSON numbers only, a real truncated toward zero
// (saturating past the 64-bit range); a list field skips entries that are not JSON objects.

#include "base/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace core {

QString replyText(const base::Json &map, const char *key);
// None when missing, null or not a number.
std::optional<qint64> replyWhole(const base::Json &map, const char *key);
std::vector<base::Json> replyObjects(const base::Json &map, const char *key);

// The ASCII digits of a typed text ("020 5555-1234" -> "02055551234").
QString digitsOnly(const QString &text);
// Those digits as a whole number; 0 when there are none (or too many to hold).
qint64 wholeOfDigits(const QString &text);

} // namespace core
