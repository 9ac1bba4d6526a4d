#pragma once

// The count of a query: the number of documents the query returns, with its filters,
// cursor and limit applied. Value type; UI thread.

#include "core/docstore/query/aggregate_query_snapshot.h"
#include "core/docstore/query/query.h"

#include <QCoro/QCoroTask>

namespace core {

class AggregateQuery
{
public:
    explicit AggregateQuery(Query query)
        : _query(std::move(query))
    { }
    QCoro::Task<AggregateQuerySnapshot> get() const;
    const Query &query() const { return _query; }

private:
    Query _query;
};

} // namespace core
