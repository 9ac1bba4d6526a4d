#include "core/staff/pin_settings.h"

#include "base/pref_key.h"
#include "base/prefs.h"

namespace core {

namespace {

const base::PrefKey<QString> kLegacySaltPref{QLatin1String("pin_legacy_salt"),
        [](const std::optional<base::Json> &stored) {
            return base::prefText(stored).value_or(PinSettings::defaultLegacySalt());
        },
        base::textJson};

} // namespace

QString PinSettings::legacySaltKey()
{
    return QString(kLegacySaltPref.name);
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
    s.legacySalt = kLegacySaltPref.read(prefs);
    return s;
}

} // namespace core
