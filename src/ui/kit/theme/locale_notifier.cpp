/*
 * Keeps the current language code and emits changed() only when it differs.
 */
#include "ui/kit/theme/locale_notifier.h"


namespace ui {

void LocaleNotifier::setValue(const QString &language)
{
    if (language == _value)
        return;
    _value = language;
    Q_EMIT changed(language);
}

} // namespace ui

#include "moc_locale_notifier.cpp"
