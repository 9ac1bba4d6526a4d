/*
 * Counts by running the full query, documents included, and taking the size of the snapshot it
 * returns.
 */
#include "core/docstore/query/aggregate_query.h"

#include "core/docstore/query/query_snapshot.h"

namespace core {

namespace {

QCoro::Task<AggregateQuerySnapshot> countQuery(Query query)
{
    co_return AggregateQuerySnapshot(query.snapshotNow().size());
}

} // namespace

QCoro::Task<AggregateQuerySnapshot> AggregateQuery::get() const
{
    return countQuery(_query);
}

} // namespace core
