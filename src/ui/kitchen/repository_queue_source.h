#pragma once

// The next queue number of the day from a shop's repository (its local store's orders from
// local midnight). Borrows the repository, which outlives every display. Event-loop thread.

#include "core/kitchen/order_queue.h"

namespace data {
class PosRepository;
}

namespace ui {

class RepositoryQueueSource final : public core::QueueNumberSource
{
public:
    explicit RepositoryQueueSource(data::PosRepository &repo)
        : _repo(repo)
    { }
    QCoro::Task<qint64> nextDailyQueueNo(QString shopId) override;

private:
    data::PosRepository &_repo;
};

} // namespace ui
