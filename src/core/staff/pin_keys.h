#pragma once

// The key derivation of the staff PINs' current hash form (PBKDF2-HMAC-SHA256). It lives in
// the "vexlo_crypto" module, the only code over the crypto library, so that library loads the
// first time a PIN is hashed or checked rather than at start. PinKeys is the program's handle
// on it: made once by the composition root over the program's modules (tests over theirs) and
// handed to what hashes or checks a PIN. Copies share one loaded derivation. Any thread.

#include "base/module.h"
#include "core/staff/pin_key_derivation.h"

#include <QByteArray>

#include <memory>

namespace core {

class PinKeys
{
public:
    // No module: every derivation throws base::Error naming the missing file.
    PinKeys();
    explicit PinKeys(base::Modules modules);

    // Loads the module unless it is loaded; throws base::Error with a Lao message naming the
    // file when it is missing. Lets a caller fail before it asks for a PIN.
    void load() const;
    // PinKeyDerivation::pbkdf2Sha256 through the module, loaded the first time.
    QByteArray pbkdf2Sha256(
            const QByteArray &secret, const QByteArray &salt, int iterations, int keyBytes) const;

private:
    struct Loaded;
    const PinKeyDerivation &derivation() const;

    std::shared_ptr<Loaded> _loaded;
};

// Whether `a` and `b` hold the same bytes, in a time that depends on their length alone
// (never on where they first differ). Two empty arrays are not the same: an empty key is a
// failed derivation.
bool samePinBytes(const QByteArray &a, const QByteArray &b);

} // namespace core
