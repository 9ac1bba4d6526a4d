#pragma once

// Numbers typed by people, with "," as the thousands separator ("1,234,567.5"). Only the
// ASCII digits 0-9 count: other digit characters, Lao digits included, are neither parsed nor
// grouped. Stateless; any thread.

#include <QString>

#include <optional>

namespace core {

// The text with every "," removed.
QString stripThousands(const QString &text);

// A real after the separators are removed: optional sign, digits, optional fraction and
// exponent, blanks around allowed. None (or a FormatError) for anything else, empty included.
std::optional<double> tryParseDouble(const QString &text);
double parseDouble(const QString &text);

// An integer after the separators are removed: optional sign and digits of `radix` (2..36).
std::optional<qint64> tryParseInt(const QString &text, int radix = 10);
qint64 parseInt(const QString &text);

// The integer digits grouped by thousands, the sign and the decimal part kept as typed
// ("1234567.5" -> "1,234,567.5", "12." stays "12."). Text that is no such number comes back
// unchanged, its commas included.
QString groupThousands(const QString &text);

// "," before every third digit from the right ("1234567" -> "1,234,567").
QString groupDigits(const QString &digits);

// A stock quantity as plain digits: whole amounts without a fraction ("1234567"), others with
// at most three decimals and no trailing zeros ("9.75"), never in exponent form.
QString quantityText(double quantity);

} // namespace core
