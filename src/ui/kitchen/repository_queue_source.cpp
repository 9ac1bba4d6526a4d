/*
 * Asks the repository of the given shop for its next queue number.
 */
#include "ui/kitchen/repository_queue_source.h"

#include "data/store/pos_repository.h"

namespace ui {

QCoro::Task<qint64> RepositoryQueueSource::nextDailyQueueNo(QString shopId)
{
    co_return _repo.forShop(shopId).nextQueueNo();
}

} // namespace ui
