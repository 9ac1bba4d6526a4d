#pragma once

// The small drawing kit the purchasing views share: a centred scrolling page, section
// headings, bordered panels, status pills and full-width banners. Looks come from the theme's
// roles (kit::Shade for the tones of the records).

#include "core/purchasing/purchasing_records.h"
#include "ui/kit/theme/shades.h"

#include <QList>
#include <QString>

#include <functional>

class QColor;
class QFrame;
class QLabel;
class QScrollArea;
class QWidget;

namespace ui::purchasing {

inline constexpr int kWideFrom = 900;

kit::Shade shadeOf(core::purchasing::Tone tone);
// A vertically scrolling page whose column is centred and at most `maxWidth` wide.
QScrollArea *page(const QList<QWidget *> &children, int maxWidth = 980, QWidget *parent = nullptr);
// A bold title (size 16) with an optional element at its right end.
QWidget *heading(const QString &text, QWidget *trailing = nullptr, QWidget *parent = nullptr);
// A card with a thin border around `child`.
QFrame *panel(QWidget *child, int padding = 16, QWidget *parent = nullptr);
// A rounded label of a tone, with an optional icon glyph before the text.
QLabel *pill(const QString &text, core::purchasing::Tone tone, const QString &icon = {}, QWidget *parent = nullptr);
// A strip across the full width: icon, text and an optional action at the right.
QFrame *banner(const QString &text, const QString &icon, core::purchasing::Tone tone, QWidget *action = nullptr,
               QWidget *parent = nullptr);
// A thin line between the rows of a list.
QFrame *divider(QWidget *parent = nullptr);
// A round badge of a Material icon in `color` on the same colour at 12 %.
QLabel *tintedBadge(const QString &icon, const QColor &color, QWidget *parent = nullptr);
// True from kWideFrom logical pixels of width.
bool wide(const QWidget *window);

} // namespace ui::purchasing
