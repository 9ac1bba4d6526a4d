#include "server/sign_in_limiter.h"

#include "base/clock.h"

#include <algorithm>

namespace server {

namespace {

// One account as tried from one address; a NUL cannot occur in either.
std::string pairKey(const std::string &address, const std::string &account)
{
    return account + '\0' + address;
}

} // namespace

SignInLimiter::SignInLimiter(const base::Clock &clock, Limits limits) : _clock(clock), _limits(limits) {}

qint64 SignInLimiter::waitMs(std::map<std::string, Count> &counts, const std::string &key, qint64 now)
{
    auto it = counts.find(key);
    if (it == counts.end())
        return 0;
    if (it->second.lockedUntilMs > now)
        return it->second.lockedUntilMs - now;
    if (it->second.lockedUntilMs > 0 || now - it->second.firstMs > _limits.windowMs)
        counts.erase(it); // the lockout or the window is over: start afresh
    return 0;
}

void SignInLimiter::addFailure(std::map<std::string, Count> &counts, const std::string &key, int limit, qint64 now)
{
    if (counts.size() >= kMaxEntries)
        prune(counts, now);
    Count &c = counts[key];
    if (c.failures == 0 || now - c.firstMs > _limits.windowMs) {
        c = Count();
        c.firstMs = now;
    }
    if (++c.failures >= limit)
        c.lockedUntilMs = now + _limits.lockoutMs;
}

void SignInLimiter::prune(std::map<std::string, Count> &counts, qint64 now)
{
    for (auto it = counts.begin(); it != counts.end();) {
        if (it->second.lockedUntilMs <= now && now - it->second.firstMs > _limits.windowMs)
            it = counts.erase(it);
        else
            ++it;
    }
    // Still full: a flood of distinct names. Forget the counts rather than grow without
    // bound; the hashing queue's own limits still hold.
    if (counts.size() >= kMaxEntries)
        counts.clear();
}

int SignInLimiter::retryAfterSeconds(const std::string &address, const std::string &account)
{
    std::lock_guard guard(_lock);
    const qint64 now = _clock.nowMs();
    const qint64 ms = std::max(waitMs(_accounts, pairKey(address, account), now), waitMs(_addresses, address, now));
    return ms <= 0 ? 0 : int((ms + 999) / 1000);
}

void SignInLimiter::failed(const std::string &address, const std::string &account)
{
    std::lock_guard guard(_lock);
    const qint64 now = _clock.nowMs();
    addFailure(_accounts, pairKey(address, account), _limits.perAccount, now);
    addFailure(_addresses, address, _limits.perAddress, now);
}

void SignInLimiter::succeeded(const std::string &address, const std::string &account)
{
    std::lock_guard guard(_lock);
    // The address keeps its count: one good account must not wash out guesses at others.
    _accounts.erase(pairKey(address, account));
}

SignInLimiter::Ticket::Ticket(SignInLimiter &limiter, std::string address)
    : _limiter(limiter), _address(std::move(address))
{
    std::lock_guard guard(_limiter._lock);
    int &n = _limiter._hashing[_address];
    if (n < _limiter._limits.concurrentPerAddress) {
        ++n;
        _ok = true;
    } else if (n == 0) {
        _limiter._hashing.erase(_address);
    }
}

SignInLimiter::Ticket::~Ticket()
{
    if (!_ok)
        return;
    std::lock_guard guard(_limiter._lock);
    auto it = _limiter._hashing.find(_address);
    if (it != _limiter._hashing.end() && --it->second <= 0)
        _limiter._hashing.erase(it);
}

} // namespace server
