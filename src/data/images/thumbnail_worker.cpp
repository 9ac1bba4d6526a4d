#include "data/images/thumbnail_worker.h"

#include "data/images/image_pick.h"

#include <QCoro/QCoroFuture>

#include <QtConcurrent/QtConcurrentRun>

namespace data {

ThumbnailWorker::ThumbnailWorker(int maxThreads)
{
    _pool.setMaxThreadCount(std::max(1, maxThreads));
}

ThumbnailWorker::~ThumbnailWorker()
{
    _pool.waitForDone();
}

QCoro::Task<QString> ThumbnailWorker::thumbnail(QString ref)
{
    // No lambda here: GCC 12 releases a coroutine parameter captured by a lambda inside an
    // awaited expression once too often (a use-after-free seen under AddressSanitizer).
    QFuture<QString> future = QtConcurrent::run(&_pool, &data::makeThumb, ref);
    QString thumb = co_await future;
    co_return thumb;
}

} // namespace data
