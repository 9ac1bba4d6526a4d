// The "vexlo_crypto" module: the staff PINs' key derivation over libcrypto.

#include "core/staff/pin_key_derivation.h"

#include <QtGlobal>

#include <openssl/evp.h>

namespace {

class OpensslPinKeys final : public core::PinKeyDerivation
{
public:
    // An empty result means failure, whether from a count below 1 or from the library, so a caller
    // must test for it before comparing keys.
    QByteArray pbkdf2Sha256(const QByteArray &secret, const QByteArray &salt, int iterations,
            int keyBytes) const override
    {
        if (iterations < 1 || keyBytes < 1)
            return {};
        QByteArray key(keyBytes, '\0');
        // Lengths are passed explicitly, so zero bytes inside the secret or salt count. The
        // library writes exactly keyBytes bytes, hence the buffer sized beforehand.
        const int ok = PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                iterations, EVP_sha256(), keyBytes, reinterpret_cast<unsigned char *>(key.data()));
        return ok == 1 ? key : QByteArray();
    }
};

} // namespace

extern "C" Q_DECL_EXPORT void *vexloMakePinKeyDerivation()
{
    return static_cast<core::PinKeyDerivation *>(new OpensslPinKeys);
}
