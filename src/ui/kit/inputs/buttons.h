#pragma once

// The kit's buttons. Each kind is a look of AppTheme's style sheet (the "variant" property):
// primary (filled brand colour), secondary (outlined), danger (filled red), text (no frame),
// onBrand (light text and outline on a brand-coloured bar, where the default white button
// would hide its own white label).

#include <QString>

class QColor;
class QPushButton;
class QToolButton;
class QWidget;

namespace ui::kit {

enum class ButtonKind { Primary, Secondary, Danger, Text, OnBrand };

// The least side of anything a finger taps on the counter (header actions, cart buttons).
inline constexpr int kTouchTarget = 44;

QPushButton *makeButton(ButtonKind kind, const QString &text, QWidget *parent);
// Gives an existing button the look of `kind`.
void setButtonKind(QPushButton *button, ButtonKind kind);
QString variantName(ButtonKind kind);
// A frameless 20 px icon button named `objectName`, drawn in `color` (a row's edit or delete).
QToolButton *makeIconButton(const QString &objectName, const QString &icon, const QColor &color,
        QWidget *parent);

} // namespace ui::kit
