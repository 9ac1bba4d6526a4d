#pragma once

// The live snapshot of a query (see snapshot_watch.h for the timing rules).

#include "core/docstore/query/query.h"
#include "core/docstore/query/query_snapshot.h"
#include "core/docstore/watch/snapshot_listener.h"
#include "core/docstore/watch/snapshot_watch.h"

#include <functional>
#include <optional>

namespace core {

class QueryWatch : public SnapshotWatch
{
    Q_OBJECT
public:
    using OnSnapshot = std::function<void(const QuerySnapshot &)>;

    QueryWatch(QString key, Query query, Sharing sharing);

    // `onSnapshot` and `onError` run while `context` (when given) exists. Throws StateError
    // when this first listener finds no backend.
    SnapshotListener listen(QObject *context, OnSnapshot onSnapshot, OnError onError = {});

    bool hasValue() const override { return _last.has_value(); }
    const std::optional<QuerySnapshot> &lastValue() const { return _last; }
    const Query &query() const { return _query; }

Q_SIGNALS:
    void snapshotReady(const core::QuerySnapshot &snapshot);

protected:
    void recompute() override;
    void publish() override;
    void dropValue() override { _last.reset(); }

private:
    Query _query;
    std::optional<QuerySnapshot> _last;
};

} // namespace core
