#pragma once

// The per-shop switch of the local-data screen: whether reports read the orders kept on this
// device ("use_local_orders_" + shop id), and the count of the shop's orders in the cloud for
// comparison. Every failure is hidden behind a default (false, -1): the screen only shows
// what it can. Event-loop thread.

#include <QCoro/QCoroTask>

#include <QString>

namespace base {
class Prefs;
}

namespace data {

class OrderCountSource;

class OrderCache
{
public:
    // Both are borrowed and must outlive the cache; `counter` may be null (no facade yet),
    // which makes cloudCount give -1.
    OrderCache(base::Prefs *prefs, OrderCountSource *counter);

    static QString prefKey(const QString &shopId);

    bool isEnabled(const QString &shopId) const;
    void setEnabled(const QString &shopId, bool enabled);
    QCoro::Task<int> cloudCount(QString shopId);

private:
    base::Prefs *_prefs;
    OrderCountSource *_counter;
};

} // namespace data
