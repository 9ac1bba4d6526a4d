#pragma once

// Staff PIN entries of the shop configuration (`config/main` key `staffPins`) and the PIN check.
// Staff open the till with a personal PIN of 4 to 6 digits. Pure functions over the
// configuration map: reading and writing the document is the caller's business; readers never
// throw on malformed data, writers return the whole new value of the key.
//
// Stored hash forms (the `pin` of an entry):
//  1. Current: "pbkdf2-sha256$<iterations>$<salt>$<key>", salt and key in base64: PBKDF2-HMAC-
//     SHA256 over "<shop id>|<uid>|<PIN>" with 16 random bytes of salt per entry. The
//     configuration travels to every device of the shop, so each guess must cost real work.
//  2. Legacy: 64 lowercase hex digits, SHA-256 of "<legacy salt><shop id>|<uid>|<PIN>" with one
//     salt for every shop (PinSettings). Still accepted; a successful check returns the entry
//     rewritten in the current form for the caller to store.
// Both forms bind the hash to the shop and the user: a hash copied to another entry or shop
// does not match there.
//
// A device keeps no verifier in its copy of the configuration: each entry's `pin` there is
// kPinHeldMark, and the verifiers themselves sit in the device's credential store (filled by
// the pull of an Admin's session, the only one the server sends them to). The PIN check puts
// them back (withPinVerifiers) just before it runs. The server reads the mark in a write as
// "keep the verifier stored".

#include "base/json.h"
#include "core/staff/pin_settings.h"

#include <QString>

#include <optional>
#include <vector>

namespace base {
class Random;
}

namespace core {

class PinKeys;

struct StaffPin
{
    QString uid; // key of the entry; never empty
    QString name; // empty when missing
    QString role = QStringLiteral("Cashier");
    QString pin; // the stored hash; never empty

    // The entry map {name, role, pin}; the uid stays the key.
    nlohmann::ordered_json toJson() const;
};

// Work factor of new hashes: about 0.2 s per check on a current PC, so trying every 6-digit
// PIN of one entry takes days of processor time rather than a second.
inline constexpr int kPinHashIterations = 600000;

// Entries with a uid and a hash; "Admin" entries first, then by name.
std::vector<StaffPin> staffPinsOf(const nlohmann::ordered_json &config);
// PIN switching is wanted and possible: `pinSwitch` is true and there is an "Admin" entry and
// one of another role.
bool pinSwitchOn(const nlohmann::ordered_json &config);
// 4 to 6 decimal digits, nothing else.
bool validPin(const QString &pin);

// A new hash in the current form, with a fresh salt drawn from `random`. The current form's
// derivation goes through `keys` (its module loaded the first time; base::Error when missing).
QString pinHash(const PinKeys &keys, const QString &shopId, const QString &uid, const QString &pin,
        base::Random &random, int iterations = kPinHashIterations);
// The legacy form, for checking old entries (and for tests that make them).
QString legacyPinHash(const QString &shopId, const QString &uid, const QString &pin,
        const QString &legacySalt = PinSettings::defaultLegacySalt());
// Whether `stored` is in the current form (so needs no rewrite after a match).
bool isCurrentPinHash(const QString &stored);

// The `pin` of an entry whose verifier this device keeps in its credential store.
inline constexpr char kPinHeldMark[] = "held-on-device";

// Replaces each entry's verifier in `config` by kPinHeldMark and returns them, uid to
// verifier (an object; empty when no entry carried one).
nlohmann::ordered_json takePinVerifiers(nlohmann::ordered_json &config);
// `config` with each entry marked kPinHeldMark given its verifier from `held` (uid to
// verifier); a marked entry `held` has no verifier for loses its `pin`, so it is no entry.
nlohmann::ordered_json withPinVerifiers(
        nlohmann::ordered_json config, const nlohmann::ordered_json &held);

struct PinCheck
{
    bool ok = false;
    // When the entry matched in the legacy form: the new value of `staffPins` with that entry
    // rewritten in the current form, for the caller to write with merge.
    std::optional<nlohmann::ordered_json> upgradedPins;
};

// Checks `pin` against the entry of `uid`, an entry in the current form (or its rewrite)
// through `keys`. Comparison is constant-time.
PinCheck verifyPin(const PinKeys &keys, const nlohmann::ordered_json &config, const QString &shopId,
        const QString &uid, const QString &pin, const PinSettings &settings = {});
bool checkPin(const PinKeys &keys, const nlohmann::ordered_json &config, const QString &shopId,
        const QString &uid, const QString &pin, const PinSettings &settings = {});

// The new value of `staffPins`: the other entries that are maps, then `uid` mapped to `pin`
// when given. Without a pin the user's entry is removed.
nlohmann::ordered_json mergedPins(const nlohmann::ordered_json &config, const QString &uid,
        const std::optional<StaffPin> &pin = std::nullopt);

} // namespace core
