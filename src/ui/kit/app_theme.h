#pragma once

// The light and dark themes of the whole program, built from AppColors as they stand (so set
// the dark flag first): the application palette and one style sheet for dialogs, sheets,
// inputs, buttons, dividers, cards and tab bars. Widgets opt into variants by property:
// QPushButton "variant" = "primary" | "text" | "outlined"; QFrame "uiRole" = "card" |
// "divider" | "dialogCard" | "sheetCard"; QLabel "uiRole" = "dialogTitle".

#include <QPalette>
#include <QString>

namespace ui {

class AppTheme
{
public:
    static QPalette palette();
    static QString styleSheet();
    // Applies both to the application.
    static void apply();
};

} // namespace ui
