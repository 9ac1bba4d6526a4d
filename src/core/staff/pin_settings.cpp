#include "core/staff/pin_settings.h"

#include "base/prefs.h"

namespace core {

QString PinSettings::legacySaltKey()
{
    return QStringLiteral("pin_legacy_salt");
}

QString PinSettings::defaultLegacySalt()
{
    // Every device and shop hashed its first PINs with this same value; it must stay
    // unchanged for those entries to be recognised once and rewritten.
    return QStringLiteral("zq7w-kt3x|");
}

PinSettings PinSettings::fromPrefs(const base::Prefs &prefs)
{
    PinSettings s;
    s.legacySalt = prefs.getString(legacySaltKey(), defaultLegacySalt());
    return s;
}

} // namespace core
