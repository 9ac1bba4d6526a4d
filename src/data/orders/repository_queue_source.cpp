/*
 * Wraps a direct repository call in a task, so the error for a null repository reaches the caller
 * on awaiting it.
 */
#include "data/orders/repository_queue_source.h"

#include "base/error.h"
#include "data/store/pos_repository.h"

namespace data {

QCoro::Task<qint64> RepositoryQueueSource::nextDailyQueueNo(QString shopId)
{
    if (!_repo)
        throw base::Error(QStringLiteral("ບໍ່ມີຄິວ"), QStringLiteral("no store for queues"));
    co_return _repo->forShop(shopId).orders().nextQueueNo();
}

} // namespace data
