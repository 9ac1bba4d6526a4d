/*
 * Bounds how many password hashes run at once. hash and verify each hold a Slot for their whole
 * call, and verifyNothing goes through them, so all the work shares one semaphore and one count of
 * waiting calls. The constructor sets the cost limits, which are only read afterwards.
 */
#include "server/password_hasher.h"

#include "server/random_text.h"

#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <semaphore>
#include <stdexcept>

namespace server {

struct PasswordHasher::Impl
{
    Impl(int n, int waiting) : slots(n), maxWaiting(waiting) {}
    unsigned long long opsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
    size_t memLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;
    std::counting_semaphore<64> slots;
    int maxWaiting;
    std::atomic<int> waiting{0};
    std::once_flag dummyOnce;
    std::string dummy;
};

namespace {

class Slot
{
public:
    // With 4 slots and 16 waiting places, a 21st call at the same time gets Busy: fetch_add
    // returns the count before it, 16, and the refused call takes its own mark back.
    explicit Slot(PasswordHasher::Impl &impl) : _s(impl.slots)
    {
        if (_s.try_acquire())
            return;
        if (impl.waiting.fetch_add(1) >= impl.maxWaiting) {
            impl.waiting.fetch_sub(1);
            throw PasswordHasher::Busy();
        }
        _s.acquire();
        impl.waiting.fetch_sub(1);
    }
    ~Slot() { _s.release(); }

private:
    std::counting_semaphore<64> &_s;
};

} // namespace

// At least one slot, since none would block forever, and at most 64, the semaphore's declared
// maximum.
PasswordHasher::PasswordHasher(Strength strength, int maxConcurrent, int maxWaiting)
    : _impl(std::make_unique<Impl>(std::clamp(maxConcurrent, 1, 64), std::max(0, maxWaiting)))
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not start");
    if (strength == Strength::Moderate) {
        _impl->opsLimit = crypto_pwhash_OPSLIMIT_MODERATE;
        _impl->memLimit = crypto_pwhash_MEMLIMIT_MODERATE;
    } else if (strength == Strength::Minimal) {
        _impl->opsLimit = crypto_pwhash_OPSLIMIT_MIN;
        _impl->memLimit = crypto_pwhash_MEMLIMIT_MIN;
    }
}

PasswordHasher::~PasswordHasher() = default;

std::string PasswordHasher::hash(std::string_view password)
{
    Slot slot(*_impl);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), _impl->opsLimit, _impl->memLimit) != 0)
        throw std::runtime_error("password hash failed (out of memory)");
    return out;
}

bool PasswordHasher::verify(const std::string &hash, std::string_view password)
{
    Slot slot(*_impl);
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

void PasswordHasher::verifyNothing(std::string_view password)
{
    // hash gives its slot back before verify takes one, so a single slot is enough.
    std::call_once(_impl->dummyOnce, [this] { _impl->dummy = hash(randomText(24)); });
    verify(_impl->dummy, password);
}

} // namespace server
