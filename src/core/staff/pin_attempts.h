#pragma once

// The PIN pad's guard against guessing: counts wrong PINs per cashier (shop and uid) and, from
// the fifth wrong one in a row, refuses further entries for a wait that doubles with each
// further wrong PIN (30 s, 60 s, ... at most 15 minutes). A right PIN clears the count. The
// counts are kept in the device preferences when given, so restarting the program does not
// clear them. Owned by the PIN pad's model; event-loop thread.

#include "base/json.h"
#include "core/staff/pin_keys.h"
#include "core/staff/pin_settings.h"

#include <QString>

#include <optional>

namespace base {
class Clock;
class Prefs;
} // namespace base

namespace core {

class PinAttempts
{
public:
    enum class Outcome {
        Accepted,
        Rejected,
        Waiting, // not checked: the cashier's wait is not over
    };

    struct Result
    {
        Outcome outcome = Outcome::Rejected;
        // Wait now in force for this cashier (0 when another entry may follow at once).
        qint64 waitMs = 0;
        // The new value of `staffPins` when the entry matched in its legacy form; the caller
        // writes it so the PIN is stored in the current form from now on.
        std::optional<base::Json> upgradedPins;
    };

    static constexpr int kFreeTries = 5;
    static constexpr qint64 kFirstWaitMs = 30000;
    static constexpr qint64 kMaxWaitMs = 15 * 60000;

    // `keys`: the derivation the PINs are checked through.
    PinAttempts(base::Clock &clock, PinKeys keys, base::Prefs *prefs = nullptr);

    // Checks `pin` for `uid` unless the cashier must still wait. An entry that is not 4 to 6
    // digits is refused without counting: it cannot match, so it tells a guesser nothing.
    Result tryPin(const base::Json &config, const QString &shopId, const QString &uid,
            const QString &pin, const PinSettings &settings = {});

    qint64 waitMs(const QString &shopId, const QString &uid) const;
    int failures(const QString &shopId, const QString &uid) const;

    // Length of the wait after `failures` wrong PINs in a row.
    static qint64 waitAfter(int failures);

    // Preference key of the saved counts.
    static QString prefsKey();

private:
    struct Count
    {
        int failures = 0;
        qint64 lastMs = 0;
    };
    Count count(const QString &key) const;
    void store(const QString &key, const std::optional<Count> &c);

    base::Clock &_clock;
    PinKeys _keys;
    base::Prefs *_prefs;
    base::Json _counts = base::Json::object(); // used when there are no preferences
};

} // namespace core
