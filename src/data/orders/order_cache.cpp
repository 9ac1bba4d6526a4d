/*
 * Reads and writes one shop's local-orders switch in the preferences and asks the count source for
 * the cloud total. Exceptions are logged and swallowed here, so callers need no handling of their
 * own but cannot tell a failure from the default value.
 */
#include "data/orders/order_cache.h"

#include "base/error.h"
#include "base/log.h"
#include "base/prefs.h"
#include "core/counter/counter_prefs.h"
#include "data/orders/order_count_source.h"

namespace data {

OrderCache::OrderCache(base::Prefs *prefs, OrderCountSource *counter)
    : _prefs(prefs)
    , _counter(counter)
{ }

QString OrderCache::prefKey(const QString &shopId)
{
    return core::counterPrefs::localOrders.key(shopId);
}

bool OrderCache::isEnabled(const QString &shopId) const
{
    try {
        // Without preferences the switch reads as off.
        return _prefs && core::counterPrefs::localOrders.read(*_prefs, shopId);
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("OrderCache.isEnabled: ") + base::errorText(e));
        return false;
    }
}

void OrderCache::setEnabled(const QString &shopId, bool enabled)
{
    try {
        if (_prefs)
            core::counterPrefs::localOrders.write(*_prefs, shopId, enabled);
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("OrderCache.setEnabled: ") + base::errorText(e));
    }
}

QCoro::Task<int> OrderCache::cloudCount(QString shopId)
{
    if (!_counter)
        co_return -1;
    try {
        // Awaited inside the try block, because a failure of the count surfaces when the task is
        // awaited; returning the task unawaited would let it pass the handlers below.
        co_return co_await _counter->countOrders(shopId);
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("OrderCache.cloudCount: ") + base::errorText(e));
    } catch (...) {
        // Catches what does not derive from std::exception, so that too ends in -1.
        base::logLine(QStringLiteral("OrderCache.cloudCount: unknown failure"));
    }
    co_return -1;
}

} // namespace data
