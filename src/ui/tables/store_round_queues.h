#pragma once

// The next queue number of the day for a table round, from the shop's own store (its orders
// from local midnight). Borrows the repository. Event-loop thread.

#include "base/error.h"
#include "core/tables/table_rounds.h"
#include "data/store/pos_repository.h"

namespace ui {

class StoreRoundQueues final : public core::QueueNumberSource
{
public:
    explicit StoreRoundQueues(data::PosRepository *repo)
        : _repo(repo)
    { }
    QCoro::Task<qint64> nextQueueNo(QString) override
    {
        if (!_repo)
            throw base::Error(QStringLiteral("ບໍ່ມີຄິວ"), QStringLiteral("no store for queues"));
        co_return _repo->nextQueueNo();
    }

private:
    data::PosRepository *_repo;
};

} // namespace ui
