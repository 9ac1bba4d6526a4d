#pragma once

// The A5 job ticket: one full-colour portrait page of 1240 × 1754 pixels (the A series'
// 1 : √2) drawn from a held bill in one of four designs, "classic" (a navy bill book),
// "modern" (an orange band), "minimal" (black and white) and "formal" (a framed form with
// signature boxes). The page is not reduced to black and white. The thread that has the
// application object.

#include "core/render/hold_a5_data.h"
#include "core/render/picture.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace core {

inline constexpr double kHoldA5Width = 1240;
inline constexpr double kHoldA5Height = 1754;

// A design as the shop settings list it.
struct HoldA5Style
{
    QString word; // the value of `hold_a5_style`
    QString name;
    QString description;
};
// classic, modern, minimal, formal, in that order.
const QList<HoldA5Style> &holdA5Styles();

// The page as a display list: `style` "modern", "minimal" or "formal" for those designs,
// anything else (empty and "classic" included) the classic one.
Picture holdA5Picture(const HoldA5Data &data, const QString &style);
// The page as 8-bit RGBA PNG bytes.
QByteArray buildHoldA5Png(const HoldA5Data &data, const QString &style);

// Money as a whole number grouped by thousands, no sign ("1,234" for 1,234.4).
QString holdA5Money(const base::Money &value);
// "dd/MM/yyyy".
QString holdA5Date(const QDateTime &at);
// A whole quantity without decimals ("3"), any other in its shortest form ("0.5").
QString holdA5Qty(double qty);
// The first grapheme cluster of the trimmed shop name, "A" for a blank one.
QString holdA5Monogram(const QString &shopName);

} // namespace core
