/*
 * Keeps the current theme mode and emits changed() only when it differs.
 */
#include "ui/kit/theme/theme_notifier.h"


namespace ui {

void ThemeNotifier::setValue(ThemeMode mode)
{
    if (mode == _value)
        return;
    _value = mode;
    Q_EMIT changed(mode);
}

} // namespace ui

#include "moc_theme_notifier.cpp"
