/*
 * Turns the application's colours into a palette and a style sheet and installs both on the
 * running QApplication. The palette and the style sheet each read AppColors when they are built,
 * so their result is a snapshot: after a change between light and dark, apply has to run again.
 * Widgets opt into many of the rules through the dynamic properties uiRole and variant. Qt does
 * not re-evaluate such selectors by itself when a property changes later, so set the property
 * before the widget is first shown, or repolish it.
 */
#include "ui/shell/app_theme.h"

#include "ui/shell/app_colors.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace ui {

namespace {

// Writes #rrggbb and drops any alpha, so a translucent colour comes out opaque in the style sheet.
QString hex(const QColor &c)
{
    return c.name(QColor::HexRgb);
}

} // namespace

QPalette AppTheme::palette()
{
    const bool dark = AppColors::isDark();
    QPalette p;
    // Light mode puts the tint behind the page and the scaffold colour into the inputs; dark mode
    // uses the scaffold colour for the page, so the inputs take the muted surface to stand out
    // from it.
    const QColor page = dark ? AppColors::scaffold() : AppColors::primaryTint();
    p.setColor(QPalette::Window, page);
    p.setColor(QPalette::WindowText, AppColors::textBody());
    p.setColor(QPalette::Base, dark ? AppColors::surfaceMuted() : AppColors::scaffold());
    p.setColor(QPalette::AlternateBase, AppColors::surfaceMuted());
    p.setColor(QPalette::Text, AppColors::textBody());
    // The value is read as alpha, red, green, blue, so this is an opaque #8a8a8a, the same grey
    // styleSheet uses for input labels in light mode.
    p.setColor(QPalette::PlaceholderText,
            dark ? AppColors::textMuted() : QColor::fromRgba(0xFF8A8A8A));
    p.setColor(QPalette::Button, AppColors::surface());
    p.setColor(QPalette::ButtonText, AppColors::textBody());
    p.setColor(QPalette::Highlight, AppColors::brandOrange());
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, AppColors::surface());
    p.setColor(QPalette::ToolTipText, AppColors::textBody());
    p.setColor(QPalette::Link, AppColors::primaryDark());
    // The calls above set their role in all colour groups, so the disabled colours must come after
    // them or they would be overwritten.
    p.setColor(QPalette::Disabled, QPalette::Text, AppColors::textFaint());
    p.setColor(QPalette::Disabled, QPalette::WindowText, AppColors::textFaint());
    p.setColor(QPalette::Disabled, QPalette::ButtonText, AppColors::textFaint());
    return p;
}

QString AppTheme::styleSheet()
{
    const bool dark = AppColors::isDark();
    const QString orange = hex(AppColors::brandOrange());
    const QString inputFill = hex(dark ? AppColors::surfaceMuted() : AppColors::scaffold());
    const QString inputLabel = dark ? hex(AppColors::textMuted()) : QStringLiteral("#8a8a8a");
    const QString textButton = dark ? hex(AppColors::primaryDark()) : orange;
    const QString divider = dark ? hex(AppColors::border()) : QStringLiteral("#efe6dc");
    QString s;
    s += QStringLiteral("QFrame[uiRole=\"dialogCard\"] { background: %1; border-radius: 22px; }\n")
                 .arg(hex(AppColors::surface()));
    s += QStringLiteral(
            "QFrame[uiRole=\"sheetCard\"] { background: %1; border-top-left-radius: 24px;"
            " border-top-right-radius: 24px; }\n")
                 .arg(hex(AppColors::surface()));
    s += QStringLiteral(
            "QLabel[uiRole=\"dialogTitle\"] { color: %1; font-size: 19px; font-weight: bold; }\n")
                 .arg(hex(AppColors::textStrong()));
    // The resting border is transparent but already 2px wide, so the text does not shift when
    // focus colours it. Placeholder %3 serves both the selection and the focus border.
    s += QStringLiteral(
            "QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox, QComboBox {"
            " background: %1; color: %2; border: 2px solid transparent; border-radius: 12px;"
            " padding: 14px 12px; selection-background-color: %3; }\n"
            "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus,"
            " QDoubleSpinBox:focus, QComboBox:focus { border: 2px solid %3; }\n"
            "QLabel[uiRole=\"inputLabel\"] { color: %4; }\n")
                 .arg(inputFill, hex(AppColors::textBody()), orange, inputLabel);
    s += QStringLiteral(
            "QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 14px;"
            " padding: 13px 20px; font-size: 15px; font-weight: bold; }\n"
            "QPushButton:hover { background: %4; }\n"
            "QPushButton:disabled { color: %5; }\n")
                 .arg(hex(AppColors::surface()), hex(AppColors::primaryDark()),
                         hex(AppColors::border()), hex(AppColors::surfaceMuted()),
                         hex(AppColors::textFaint()));
    // These rules must stay after the plain QPushButton rules. A variant selector and
    // QPushButton:hover are equally specific, so the later one wins, and a primary button stays
    // orange under the pointer. The outlined variant overrides just the background and keeps the
    // border, padding and font from above; onBrand brings a hover rule of its own.
    s += QStringLiteral(
            "QPushButton[variant=\"primary\"] { background: %1; color: white; border: none; }\n"
            "QPushButton[variant=\"text\"] { background: transparent; color: %2; border: none;"
            " padding: 8px 12px; }\n"
            "QPushButton[variant=\"outlined\"] { background: transparent; }\n"
            "QPushButton[variant=\"onBrand\"] { background: transparent; color: white;"
            " border: 1px solid rgba(255, 255, 255, 150); padding: 8px 14px; }\n"
            "QPushButton[variant=\"onBrand\"]:hover { background: rgba(255, 255, 255, 40); }\n")
                 .arg(orange, textButton);
    s += QStringLiteral(
            "QFrame[uiRole=\"divider\"] { background: %1; border: none; min-height: 1px;"
            " max-height: 1px; }\n")
                 .arg(divider);
    s += QStringLiteral(
            "QFrame[uiRole=\"card\"] { background: %1; border: none; border-radius: 14px; }\n")
                 .arg(hex(AppColors::surface()));
    // The alpha of 179 out of 255 is about 70 percent white for unselected tabs. Both states have
    // a 2px bottom border, so selecting a tab moves nothing.
    s += QStringLiteral(
            "QTabBar { background: %1; }\n"
            "QTabBar::tab { background: transparent; color: rgba(255, 255, 255, 179);"
            " padding: 10px 16px; border: none; border-bottom: 2px solid transparent; }\n"
            "QTabBar::tab:selected { color: white; border-bottom: 2px solid white; }\n")
                 .arg(orange);
    s += QStringLiteral("QScrollArea { background: transparent; border: none; }\n");
    return s;
}

// Needs an existing QApplication. The style goes first, since a change of style can affect the
// palette, and an unavailable Fusion style leaves the current one in place.
void AppTheme::apply()
{
    if (auto *style = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(style);
    QApplication::setPalette(palette());
    qApp->setStyleSheet(styleSheet());
}

} // namespace ui
