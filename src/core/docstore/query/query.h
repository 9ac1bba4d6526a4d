#pragma once

// An immutable description of which documents of one collection to read: filters (all must
// hold), orders, a limit and a start-after cursor. Every builder returns a new query. Running
// it lists the collection through the backend of the facade it was made from and applies
// query_rules.h to the result. Value type; UI thread.

#include "base/json.h"
#include "core/docstore/document_snapshot.h"
#include "core/docstore/backend/fs_backend.h"
#include "core/docstore/query/query_rules.h"
#include "core/docstore/query/query_snapshot.h"

#include <QCoro/QCoroTask>

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace core {

class AggregateQuery;
class FsContext;
class QueryWatch;

class Query
{
public:
    enum class Direction { Ascending, Descending };

    // The conditions of one `where` call, added in this order. isEqualTo with a null value
    // matches a stored null; the range bounds are added only when not null.
    struct Where
    {
        std::optional<base::Json> isEqualTo;
        std::optional<base::Json> isLessThanOrEqualTo;
        std::optional<base::Json> isGreaterThan;
        std::optional<base::Json> isGreaterThanOrEqualTo;
    };

    Query where(const QString &field, const Where &conditions) const;
    Query orderBy(const QString &field, Direction direction = Direction::Ascending) const;
    Query limit(int n) const;
    // Results start strictly after this document in query order.
    Query startAfterDocument(const DocumentSnapshot &document) const;

    QCoro::Task<QuerySnapshot> get() const;
    // A live snapshot; equal queries without a cursor share one.
    std::shared_ptr<QueryWatch> snapshots() const;
    AggregateQuery count() const;

    QString path() const { return _segments.join(QLatin1Char('/')); }
    const QStringList &segments() const { return _segments; }
    const std::vector<FsFilter> &filters() const { return _filters; }
    const std::vector<FsOrder> &orders() const { return _orders; }
    std::optional<int> limitValue() const { return _limit; }
    const std::optional<DocumentSnapshot> &startAfter() const { return _startAfter; }

    // The facade's context this query was made from.
    const std::shared_ptr<FsContext> &context() const { return _context; }

    // Runs the query now against the facade's backend; throws StateError without one.
    QuerySnapshot snapshotNow() const;
    // Equal for queries that give equal results (path, filters, orders, limit).
    QString watchKey() const;

protected:
    Query(std::shared_ptr<FsContext> context, QStringList segments)
        : _context(std::move(context))
        , _segments(std::move(segments))
    { }

private:
    std::shared_ptr<FsContext> _context;
    QStringList _segments;
    std::vector<FsFilter> _filters;
    std::vector<FsOrder> _orders;
    std::optional<int> _limit;
    std::optional<DocumentSnapshot> _startAfter;
};

} // namespace core
