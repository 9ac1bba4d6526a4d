#pragma once

// The interface the "vexlo_crypto" module implements (core::PinKeys loads it): the key
// derivation of the staff PINs' current hash form, over the crypto library.

#include <QByteArray>

namespace core {

// What the module implements.
class PinKeyDerivation
{
public:
    virtual ~PinKeyDerivation() = default;
    // `keyBytes` bytes of PBKDF2-HMAC-SHA256 over `secret` with `salt` and `iterations`
    // rounds; empty when the library refuses.
    virtual QByteArray pbkdf2Sha256(const QByteArray &secret, const QByteArray &salt,
            int iterations, int keyBytes) const = 0;
};

inline constexpr char kCryptoModule[] = "vexlo_crypto";
inline constexpr char kPinKeyDerivationFactory[] = "vexloMakePinKeyDerivation";

} // namespace core
