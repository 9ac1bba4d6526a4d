#pragma once

// The palette every screen reads directly. Each getter gives its dark value while the dark
// flag is set, else its light value; the root window sets the flag on every theme build, so
// a screen built after a mode change picks up the new colours. Event-loop thread only.

#include <QColor>

namespace ui {

class AppColors
{
public:
    static bool isDark();
    // Only the root window calls this, as part of building the theme.
    static void setDark(bool dark);

    static QColor scaffold();
    static QColor scaffoldCool();
    static QColor surface();
    static QColor surfaceMuted();
    static QColor border();
    static QColor textStrong();
    static QColor textBody();
    static QColor textMuted();
    static QColor textFaint();
    static QColor primaryTint();
    static QColor primaryDark();
    static QColor successTint();
    static QColor successDark();
    static QColor warningTint();
    static QColor warningDark();
    static QColor dangerTint();
    static QColor dangerDark();
    static QColor infoTint();
    static QColor infoDark();
    static QColor tablesDark();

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
