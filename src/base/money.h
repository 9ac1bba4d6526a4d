#pragma once

// Money and number text, in one place. Rounding is half away from zero on the decimal value
// the number stands for (2.675 rounds to 2.68), not the C library's ties-to-even on the
// binary value. Every screen, receipt and document formats amounts through here.

#include <QString>
#include <QStringView>

namespace base {

// Rounds half away from zero to `decimals` places (0..9).
double roundHalfAway(double value, int decimals = 0);

// Formats with a decimal pattern of the forms "#,###", "#,##0", "#,##0.##", "#,##0.00",
// "0.0#": a "," in the whole part groups by thousands, "0"s set the minimum digits, "#"s
// after the point allow further decimals that are dropped when zero. "#,###" shows zero as
// "0". Not-a-number and infinities show as "0".
QString formatNumber(double value, QStringView pattern);

// The money pattern the screens use: "#,##0.##" when the amount has a fraction, else "#,###".
QString formatMoney(double value);

// A whole number grouped by thousands ("-1,234,567"), exact over the whole 64-bit range.
QString formatInteger(qint64 value);
QString formatInteger(quint64 value);

// Whole amount, grouped ("#,###").
inline QString formatWhole(double value) { return formatNumber(value, u"#,###"); }

} // namespace base
