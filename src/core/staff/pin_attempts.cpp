/*
 * Works out each cashier's wait from a saved failure count and the time of the last failure, so no
 * timer runs. tryPin asks waitMs first, then checks the PIN, then clears or raises the count.
 * Reads and writes go through one JSON object keyed by shop and uid, held in the preferences or,
 * without them, in _counts.
 */
#include "core/staff/pin_attempts.h"

#include "base/clock.h"
#include "base/prefs.h"
#include "core/staff/staff_pin.h"

#include <algorithm>

namespace core {

namespace {

QString cashierKey(const QString &shopId, const QString &uid)
{
    return shopId + u'|' + uid;
}

} // namespace

PinAttempts::PinAttempts(base::Clock &clock, PinKeys keys, base::Prefs *prefs)
    : _clock(clock)
    , _keys(std::move(keys))
    , _prefs(prefs)
{ }

QString PinAttempts::prefsKey()
{
    return QStringLiteral("pin_attempts_v1");
}

qint64 PinAttempts::waitAfter(int failures)
{
    if (failures < kFreeTries)
        return 0;
    // Five failures give 30 s, six 60 s, nine 480 s; ten would give 960 s and are cut to 900 s.
    // The loop stops once the maximum is reached, so a huge count cannot overflow the doubling.
    qint64 wait = kFirstWaitMs;
    for (int i = kFreeTries; i < failures && wait < kMaxWaitMs; ++i)
        wait *= 2;
    return std::min(wait, kMaxWaitMs);
}

PinAttempts::Count PinAttempts::count(const QString &key) const
{
    const base::Json all =
            _prefs ? _prefs->value(prefsKey()).value_or(base::Json::object()) : _counts;
    // A missing or wrongly typed entry or field keeps its default of zero.
    Count c;
    if (!all.is_object())
        return c;
    const auto it = all.find(key.toStdString());
    if (it == all.end() || !it->is_object())
        return c;
    const auto fails = it->find("fails");
    const auto last = it->find("last");
    if (fails != it->end() && fails->is_number_integer())
        c.failures = std::max(0, fails->get<int>());
    if (last != it->end() && last->is_number_integer())
        c.lastMs = last->get<qint64>();
    return c;
}

void PinAttempts::store(const QString &key, const std::optional<Count> &c)
{
    base::Json all = _prefs ? _prefs->value(prefsKey()).value_or(base::Json::object()) : _counts;
    if (!all.is_object())
        all = base::Json::object();
    if (c)
        all[key.toStdString()] = base::Json{{"fails", c->failures}, {"last", c->lastMs}};
    else
        all.erase(key.toStdString());
    // When the last count is erased the whole preference goes, rather than staying as an empty
    // map.
    if (!_prefs) {
        _counts = std::move(all);
    } else if (all.empty()) {
        _prefs->remove(prefsKey());
    } else {
        _prefs->setValue(prefsKey(), std::move(all));
    }
}

qint64 PinAttempts::waitMs(const QString &shopId, const QString &uid) const
{
    const Count c = count(cashierKey(shopId, uid));
    const qint64 wait = waitAfter(c.failures);
    if (wait == 0)
        return 0;
    // A clock set back must not stretch the wait beyond its length.
    const qint64 elapsed = _clock.nowMs() - c.lastMs;
    return std::clamp<qint64>(wait - elapsed, 0, wait);
}

int PinAttempts::failures(const QString &shopId, const QString &uid) const
{
    return count(cashierKey(shopId, uid)).failures;
}

PinAttempts::Result PinAttempts::tryPin(const base::Json &config, const QString &shopId,
        const QString &uid, const QString &pin, const PinSettings &settings)
{
    Result out;
    const QString key = cashierKey(shopId, uid);
    if (const qint64 wait = waitMs(shopId, uid); wait > 0) {
        out.outcome = Outcome::Waiting;
        out.waitMs = wait;
        return out;
    }
    if (!validPin(pin))
        return out;
    // This may throw when the crypto module cannot load, which leaves the count as it was. A uid
    // without a stored PIN comes back as not ok and is counted like a wrong PIN.
    PinCheck check = verifyPin(_keys, config, shopId, uid, pin, settings);
    if (check.ok) {
        store(key, std::nullopt);
        out.outcome = Outcome::Accepted;
        out.upgradedPins = std::move(check.upgradedPins);
        return out;
    }
    // The count outlives the wait: a sixth wrong PIN after the first 30 s brings 60 s.
    Count c = count(key);
    c.failures += 1;
    c.lastMs = _clock.nowMs();
    store(key, c);
    out.waitMs = waitAfter(c.failures);
    return out;
}

} // namespace core
