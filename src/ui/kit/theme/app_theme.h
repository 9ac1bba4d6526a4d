#pragma once

// The light and dark themes of the whole program, built from AppColors of the mode asked for
// (the applied one by default): the application palette and one style sheet for dialogs, sheets,
// inputs, buttons, dividers, cards and tab bars. Widgets opt into variants by property:
// QPushButton "variant" = "primary" | "text" | "outlined"; QFrame "uiRole" = "card" |
// "divider" | "dialogCard" | "sheetCard"; QLabel "uiRole" = "dialogTitle".

#include "ui/kit/theme/app_colors.h"

#include <QPalette>
#include <QString>

namespace ui {

class AppTheme
{
public:
    static QPalette palette(bool dark = AppColors::isDark());
    static QString styleSheet(bool dark = AppColors::isDark());
    // Applies both to the application; from then on AppColors gives that mode's colours.
    static void apply(bool dark = AppColors::isDark());
};

} // namespace ui
