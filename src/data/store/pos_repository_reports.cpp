// Report queries of a repository: the store's totals over the shop's orders in a range.

#include "core/common/report_range.h"
#include "data/store/repository_reports.h"
#include "local_core/local_db.h"
#include "local_core/store/reports_store.h"

namespace data {

using base::Json;

// One store serves the repositories of several shops, so shopId() is what narrows the totals to
// this one; the range goes down as its two millisecond bounds.
Json RepositoryReports::summary(const core::ReportRange &range)
{
    return localDb().reports().summary(shopId(), range.fromMs(), range.toMs());
}

std::vector<Json> RepositoryReports::salesByCashier(const core::ReportRange &range)
{
    return localDb().reports().salesByCashier(shopId(), range.fromMs(), range.toMs());
}

std::vector<Json> RepositoryReports::itemsByCashier(const core::ReportRange &range)
{
    return localDb().reports().itemsByCashier(shopId(), range.fromMs(), range.toMs());
}

std::vector<Json> RepositoryReports::orderProductValues(const core::ReportRange &range)
{
    // The rows are handed on as the store gives them; nothing is written here, so no afterWrite()
    // has to follow.
    return localDb().reports().orderProductValues(shopId(), range.fromMs(), range.toMs());
}

} // namespace data
