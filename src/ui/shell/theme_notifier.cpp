/*
 * Keeps the theme mode in one shared object that signals only actual changes.
 */
#include "ui/shell/theme_notifier.h"

namespace ui {

void ThemeNotifier::setValue(ThemeMode mode)
{
    if (mode == _value)
        return;
    _value = mode;
    Q_EMIT changed(mode);
}

ThemeNotifier &themeNotifier()
{
    static ThemeNotifier n;
    return n;
}

} // namespace ui
