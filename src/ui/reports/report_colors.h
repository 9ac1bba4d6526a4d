#pragma once

// The colours the report cards paint with, in one place: the meaning colours (green money in,
// red expenses and debt, brand orange sales), the tiles' own tones, the medal badges, and the
// tracks and tints under them in the light or the dark theme. Read at each build, so a card
// built after a mode change takes the new theme. Event-loop thread.

#include "ui/kit/theme/app_colors.h"

#include <QColor>

namespace ui::report {

inline QColor green() { return AppColors::successGreen(); }
inline QColor red() { return AppColors::errorRed(); }
inline QColor orange() { return AppColors::brandOrange(); }
inline QColor deepOrange() { return QColor(0xE6, 0x51, 0x00); }
inline QColor blue() { return AppColors::isDark() ? QColor(0x64, 0xB5, 0xF6) : QColor(0x15, 0x65, 0xC0); }
inline QColor brown() { return AppColors::isDark() ? QColor(0xBC, 0xAA, 0xA4) : QColor(0x6D, 0x4C, 0x41); }
inline QColor purple() { return AppColors::isDark() ? QColor(0xCE, 0x93, 0xD8) : QColor(0x6A, 0x1B, 0x9A); }
inline QColor darkRed() { return AppColors::isDark() ? QColor(0xEF, 0x9A, 0x9A) : QColor(0xB7, 0x1C, 0x1C); }
inline QColor gold() { return QColor(0xFF, 0xB3, 0x00); }
inline QColor silver() { return QColor(0x9E, 0x9E, 0x9E); }
inline QColor bronze() { return QColor(0x8D, 0x6E, 0x63); }
inline QColor rankPlain() { return AppColors::isDark() ? QColor(0x4A, 0x46, 0x42) : QColor(0xEE, 0xEE, 0xEE); }
inline QColor muted() { return AppColors::textMuted(); }
inline QColor strong() { return AppColors::textStrong(); }
inline QColor border() { return AppColors::border(); }
inline QColor surface() { return AppColors::surface(); }
inline QColor white() { return AppColors::onFill(); }

// `c` at `alpha` (0..1) for tints, tracks and the chart's plain bars.
inline QColor faded(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

} // namespace ui::report
