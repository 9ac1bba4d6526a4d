#pragma once

// Icons of the standard Material set, drawn from the bundled Material Icons font by name
// ("error_outline", "print_disabled"), so every screen uses one icon language at any size
// and in any colour. The font and its name table load on first use (needs a QGuiApplication).

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

namespace ui {

// The glyph of `name` as a one-character text, or an empty text for an unknown name.
QString materialGlyph(const QString &name);
bool hasMaterialIcon(const QString &name);

// The icon font at a pixel size, for labels that show a glyph directly.
QFont materialFont(int pixelSize);

// An icon that paints the glyph in `color` (disabled: at 38 % opacity).
QIcon materialIcon(const QString &name, const QColor &color);

} // namespace ui
