#pragma once

// The report queries of one shop's repository (data/store/pos_repository.h): the store's
// totals over the shop's orders in a range. Owned by its repository, reached as
// `repo.reports()`; event-loop thread only.

#include "base/json.h"
#include "data/store/repository_area.h"

#include <vector>

namespace core {
class ReportRange;
} // namespace core

namespace data {

class RepositoryReports : public RepositoryArea
{
public:
    explicit RepositoryReports(PosRepository &repo)
        : RepositoryArea(repo)
    { }

    base::Json summary(const core::ReportRange &range);
    std::vector<base::Json> salesByCashier(const core::ReportRange &range);
    std::vector<base::Json> itemsByCashier(const core::ReportRange &range);
    std::vector<base::Json> orderProductValues(const core::ReportRange &range);
};

} // namespace data
