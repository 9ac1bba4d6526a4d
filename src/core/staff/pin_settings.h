#pragma once

// Device settings of the PIN check. The salt of the first PIN hash form lives here, as a
// setting, and is used only to check PIN entries stored in that form until they are rewritten.

#include <QString>

namespace base {
class Prefs;
class Random;
} // namespace base

namespace core {

struct PinSettings
{
    QString legacySalt = defaultLegacySalt();
    // The secure source a matched entry of the first form is salted from when it is rewritten;
    // none: it is accepted and left as it is.
    base::Random *random = nullptr;

    // Preference key of the legacy salt; absent means the default.
    static QString legacySaltKey();
    static QString defaultLegacySalt();
    static PinSettings fromPrefs(const base::Prefs &prefs);
};

} // namespace core
