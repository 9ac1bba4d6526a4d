/*
 * Loads the key derivation on the first call that needs it and keeps it in a block shared by all
 * copies of a PinKeys. load and pbkdf2Sha256 both go through derivation(), while samePinBytes only
 * compares finished keys.
 */
#include "core/staff/pin_keys.h"

#include <mutex>

namespace core {

struct PinKeys::Loaded
{
    explicit Loaded(base::Modules m)
        : modules(std::move(m))
    { }

    base::Modules modules;
    std::mutex mutex;
    std::unique_ptr<PinKeyDerivation> derivation; // once loaded; never reset
};

PinKeys::PinKeys()
    : PinKeys(base::Modules(QString()))
{ }

PinKeys::PinKeys(base::Modules modules)
    : _loaded(std::make_shared<Loaded>(std::move(modules)))
{ }

const PinKeyDerivation &PinKeys::derivation() const
{
    // The lock keeps two threads from both loading. If make throws, the pointer stays empty and
    // the next call tries again.
    const std::lock_guard lock(_loaded->mutex);
    if (!_loaded->derivation)
        _loaded->derivation = _loaded->modules.make<PinKeyDerivation>(
                QString::fromLatin1(kCryptoModule), kPinKeyDerivationFactory);
    return *_loaded->derivation;
}

void PinKeys::load() const
{
    derivation();
}

QByteArray PinKeys::pbkdf2Sha256(
        const QByteArray &secret, const QByteArray &salt, int iterations, int keyBytes) const
{
    return derivation().pbkdf2Sha256(secret, salt, iterations, keyBytes);
}

bool samePinBytes(const QByteArray &a, const QByteArray &b)
{
    // Lengths are not secret (fixed by the hash form); every byte is read whatever differs.
    if (a.size() != b.size() || a.isEmpty())
        return false;
    // Reading through volatile keeps the compiler from leaving the loop early once diff is
    // non-zero.
    const volatile unsigned char *x = reinterpret_cast<const unsigned char *>(a.constData());
    const volatile unsigned char *y = reinterpret_cast<const unsigned char *>(b.constData());
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= x[i] ^ y[i];
    return diff == 0;
}

} // namespace core
