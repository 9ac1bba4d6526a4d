/*
 * Announces real changes of theme mode, and fetches the shared notifier from the current service
 * registry.
 */
#include "ui/kit/theme_notifier.h"

#include "base/service_registry.h"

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
    return base::ServiceRegistry::current().part<ThemeNotifier>();
}

} // namespace ui
