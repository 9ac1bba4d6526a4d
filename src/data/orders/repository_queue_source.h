#pragma once

// The next queue number of the day from a shop's repository (its local store's orders from
// local midnight). Borrows the repository, which outlives every screen; without one every
// ask fails. Event-loop thread.

#include "core/sale/queue_number_source.h"

namespace data {

class PosRepository;

class RepositoryQueueSource final : public core::QueueNumberSource
{
public:
    explicit RepositoryQueueSource(PosRepository *repo)
        : _repo(repo)
    { }
    QCoro::Task<qint64> nextDailyQueueNo(QString shopId) override;

private:
    PosRepository *_repo;
};

} // namespace data
