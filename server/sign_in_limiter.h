#pragma once

// Failed sign-ins, counted per account and address together, and per address: past the
// limit within the window, sign-ins of that account from that address, or from that address
// to any account, are refused for the lockout time, before any password is hashed; a
// successful sign-in clears the count of its account and address. An account is never locked
// for every address at once: whoever knows the owner's e-mail could otherwise keep the owner
// out for good from an address of their own. Also bounds how many sign-ins of one address may
// be hashing or waiting to hash at once, so one client cannot fill the hashing queue.
// Memory is bounded: old entries are dropped, and at most kMaxEntries are kept.
// Thread-safe.

#include <QtGlobal>

#include <map>
#include <mutex>
#include <string>

namespace base {
class Clock;
}

namespace server {

class SignInLimiter
{
public:
    struct Limits
    {
        int perAccount = 10;
        int perAddress = 30;
        qint64 windowMs = 15 * 60 * 1000;
        qint64 lockoutMs = 60 * 1000;
        int concurrentPerAddress = 4;
    };

    SignInLimiter(const base::Clock &clock, Limits limits);

    // Seconds until a sign-in of `account` from `address` may be tried; 0: now.
    int retryAfterSeconds(const std::string &address, const std::string &account);
    void failed(const std::string &address, const std::string &account);
    void succeeded(const std::string &address, const std::string &account);

    // Holds one of the address's hashing places while it lives; ok() is false when the
    // address already has all of its places taken.
    class Ticket
    {
    public:
        Ticket(SignInLimiter &limiter, std::string address);
        ~Ticket();
        Ticket(const Ticket &) = delete;
        Ticket &operator=(const Ticket &) = delete;
        bool ok() const { return _ok; }

    private:
        SignInLimiter &_limiter;
        std::string _address;
        bool _ok = false;
    };

    static constexpr size_t kMaxEntries = 50000;

private:
    struct Count
    {
        int failures = 0;
        qint64 firstMs = 0;  // first failure of the window
        qint64 lockedUntilMs = 0;
    };

    qint64 waitMs(std::map<std::string, Count> &counts, const std::string &key, qint64 now);
    void addFailure(std::map<std::string, Count> &counts, const std::string &key, int limit, qint64 now);
    void prune(std::map<std::string, Count> &counts, qint64 now);

    const base::Clock &_clock;
    Limits _limits;
    std::mutex _lock;
    std::map<std::string, Count> _accounts; // by account and address (pairKey)
    std::map<std::string, Count> _addresses;
    std::map<std::string, int> _hashing; // sign-ins of an address hashing or waiting to
};

} // namespace server
