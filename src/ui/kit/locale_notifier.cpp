/*
 * Stores the current language in a notifier shared through the service registry, emitting changed
 * only when the value differs.
 */
#include "ui/kit/locale_notifier.h"

#include "base/service_registry.h"

namespace ui {

void LocaleNotifier::setValue(const QString &language)
{
    if (language == _value)
        return;
    _value = language;
    Q_EMIT changed(language);
}

LocaleNotifier &localeNotifier()
{
    return base::ServiceRegistry::current().part<LocaleNotifier>();
}

} // namespace ui
