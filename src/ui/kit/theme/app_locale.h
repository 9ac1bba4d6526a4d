#pragma once

// The few labels that exist in both Lao and English. Every language other than "en" reads
// the Lao text, as do keys that English lacks; a key neither has comes back unchanged.

#include <QString>

namespace ui {

class AppLocale
{
public:
    static QString get(const QString &key, const QString &language);
};

} // namespace ui
