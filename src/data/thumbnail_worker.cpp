/*
 * Makes thumbnails on a pool of its own, which bounds how many run at once and is drained before
 * the worker goes away.
 */
#include "data/thumbnail_worker.h"

#include "data/image_pick.h"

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
    co_return co_await QtConcurrent::run(&_pool, [ref] { return makeThumb(ref); });
}

} // namespace data
