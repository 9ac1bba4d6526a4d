#pragma once

// How a query decides which documents it returns and in which order. The facade applies
// these rules to whatever the backend lists; a backend that answers a planned page itself
// uses the same rules, so a query gives the same documents with and without a plan.
//
//   - A filter matches only documents that hold its field (a present null counts as held).
//   - "==" needs equal values of the same kind; the range operators need both sides of one
//     kind and neither null, so a number never matches a text bound.
//   - Without an explicit order, the first non-"==" filter's field orders ascending.
//   - Documents lacking an order field are left out; ties are broken by document id.

#include "base/json.h"
#include "core/docstore/backend/fs_backend.h"

#include <QString>

#include <optional>
#include <vector>

namespace core {

struct FsOrder
{
    QString field;
    bool descending = false;
};

bool fsHoldsField(const base::Json &data, const QString &field);
bool fsFilterMatches(const base::Json &data, const FsFilter &filter);
// The explicit orders, else one ascending order on the first range filter's field.
std::vector<FsOrder> fsEffectiveOrders(
        const std::vector<FsOrder> &orders, const std::vector<FsFilter> &filters);
// A total order of documents under the effective orders, ties by id.
int fsCompareDocs(const FsDoc &a, const FsDoc &b, const std::vector<FsOrder> &orders);
// Where a document stands against a cursor (value, id) under a single order.
int fsCompareToCursor(const FsDoc &doc, const FsOrder &order, const FsCursor &cursor);

// Filters, drops documents lacking an order field, sorts, keeps what follows `startAfter`
// and cuts to `limit`.
std::vector<FsDoc> fsApplyQuery(std::vector<FsDoc> docs, const std::vector<FsFilter> &filters,
        const std::vector<FsOrder> &effectiveOrders, const std::optional<FsDoc> &startAfter,
        std::optional<int> limit);

} // namespace core
