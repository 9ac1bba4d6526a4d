#pragma once

// The palette every screen reads directly. Each getter gives its dark value while the theme
// applied to the application is the dark one, else its light value (or the value of the mode
// it is asked for); the root window applies the theme on every mode change, so a screen built
// after a mode change picks up the new colours. Event-loop thread only.

#include <QColor>

namespace ui {

class AppColors
{
public:
    // Whether the application's palette is the dark theme's (AppTheme::apply sets it); light
    // before any theme is applied.
    static bool isDark();

    static QColor scaffold(bool dark = isDark());
    static QColor scaffoldCool(bool dark = isDark());
    static QColor surface(bool dark = isDark());
    static QColor surfaceMuted(bool dark = isDark());
    static QColor border(bool dark = isDark());
    static QColor textStrong(bool dark = isDark());
    static QColor textBody(bool dark = isDark());
    static QColor textMuted(bool dark = isDark());
    static QColor textFaint(bool dark = isDark());
    static QColor primaryTint(bool dark = isDark());
    static QColor primaryDark(bool dark = isDark());
    static QColor successTint(bool dark = isDark());
    static QColor successDark(bool dark = isDark());
    static QColor warningTint(bool dark = isDark());
    static QColor warningDark(bool dark = isDark());
    static QColor dangerTint(bool dark = isDark());
    static QColor dangerDark(bool dark = isDark());
    static QColor infoTint(bool dark = isDark());
    static QColor infoDark(bool dark = isDark());
    static QColor tablesDark(bool dark = isDark());

    // Fixed colours, the same in both modes.
    static QColor brandOrange(); // seed of both themes, primary buttons, focus outlines
    static QColor errorRed();
    static QColor successGreen();
    // Text and glyphs over a filled surface (a primary button, a zone's colour, a dark band).
    static QColor onFill();
    // The shade laid over the screen beside a drawer or under a dialog.
    static QColor scrim();
    // The thin rule between the cells of a printed sheet's preview (#BDBDBD): it stands for the
    // paper, so it is the same in both modes.
    static QColor sheetRule();
};

} // namespace ui
