// Report queries of a repository: the store's totals over the shop's orders in a range.

#include "core/common/report_range.h"
#include "data/store/pos_repository.h"
#include "data/store/pos_repository_shared.h"

namespace data {

using base::Json;

Json PosRepository::summary(const core::ReportRange &range)
{
    return _shared.store->summary(_shopId, range.fromMs(), range.toMs());
}

std::vector<Json> PosRepository::salesByCashier(const core::ReportRange &range)
{
    return _shared.store->salesByCashier(_shopId, range.fromMs(), range.toMs());
}

std::vector<Json> PosRepository::itemsByCashier(const core::ReportRange &range)
{
    return _shared.store->itemsByCashier(_shopId, range.fromMs(), range.toMs());
}

std::vector<Json> PosRepository::orderProductValues(const core::ReportRange &range)
{
    return _shared.store->orderProductValues(_shopId, range.fromMs(), range.toMs());
}

} // namespace data
