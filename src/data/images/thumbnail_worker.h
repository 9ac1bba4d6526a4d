#pragma once

// Makes list thumbnails of inline product pictures off the event loop, so a product list
// with many photos stays responsive while they are decoded and re-encoded. Owned by the screen
// or app that lists products; its destructor waits for the thumbnails in progress.

#include <QCoro/QCoroTask>

#include <QString>
#include <QThreadPool>

namespace data {

class ThumbnailWorker
{
public:
    explicit ThumbnailWorker(int maxThreads = 2);
    ~ThumbnailWorker();

    // makeThumb(ref) computed on the worker's threads; resumes on the caller's thread.
    QCoro::Task<QString> thumbnail(QString ref);

private:
    QThreadPool _pool;
};

} // namespace data
