/*
 * Reruns its query in full at each recompute, stores the result and gives it to listeners, so a
 * listener receives whole snapshots and not differences.
 */
#include "core/docstore/watch/query_watch.h"

#include <QPointer>

namespace core {

QueryWatch::QueryWatch(QString key, Query query, Sharing sharing)
    : SnapshotWatch(query.context(), std::move(key), query.segments(), sharing)
    , _query(std::move(query))
{ }

SnapshotListener QueryWatch::listen(QObject *context, OnSnapshot onSnapshot, OnError onError)
{
    auto receiver = std::make_unique<QObject>();
    const bool hasContext = context != nullptr;
    QPointer<QObject> guard(context);
    auto deliver = [hasContext, guard, onSnapshot = std::move(onSnapshot)](const QuerySnapshot &s) {
        if (onSnapshot && (!hasContext || guard))
            deliverSafely([&] { onSnapshot(s); });
    };
    // Connected to the receiver and not to context, so cancelling one listener leaves others with
    // the same context connected.
    connect(this, &QueryWatch::snapshotReady, receiver.get(), deliver);
    connectError(receiver.get(), context, std::move(onError));
    return attach(std::move(receiver), [this, deliver] {
        const QuerySnapshot value = *_last;
        deliver(value);
    });
}

void QueryWatch::recompute()
{
    // The query runs before the assignment, so if it throws, the last value stays as it was.
    QuerySnapshot next = _query.snapshotNow();
    _last = std::move(next);
}

void QueryWatch::publish()
{
    // A copy: a listener that cancels may drop the last value while others still read it.
    const QuerySnapshot value = *_last;
    Q_EMIT snapshotReady(value);
}

} // namespace core

#include "moc_query_watch.cpp"
