/*
 * Reads one document from the backend at each recompute, keeps it as the last snapshot and hands
 * it to listeners, both through the signal and through the replay callback given to attach.
 */
#include "core/docstore/watch/document_watch.h"

#include "core/docstore/backend/fs_backend.h"

#include <QPointer>

namespace core {

// The base is initialised before _reference, so the reference is still whole when its context and
// parent path are read.
DocumentWatch::DocumentWatch(QString key, DocumentReference reference)
    : SnapshotWatch(reference.context(), std::move(key), reference.parentSegments(), Sharing::Shared)
    , _reference(std::move(reference))
{ }

SnapshotListener DocumentWatch::listen(QObject *context, OnSnapshot onSnapshot, OnError onError)
{
    auto receiver = std::make_unique<QObject>();
    // Recorded apart, because a cleared guard alone cannot tell a destroyed context from one that
    // was not given.
    const bool hasContext = context != nullptr;
    QPointer<QObject> guard(context);
    auto deliver = [hasContext, guard, onSnapshot = std::move(onSnapshot)](
                           const DocumentSnapshot &s) {
        if (onSnapshot && (!hasContext || guard))
            deliverSafely([&] { onSnapshot(s); });
    };
    connect(this, &DocumentWatch::snapshotReady, receiver.get(), deliver);
    connectError(receiver.get(), context, std::move(onError));
    return attach(std::move(receiver), [this, deliver] {
        const DocumentSnapshot value = *_last;
        deliver(value);
    });
}

void DocumentWatch::recompute()
{
    auto backend = requireBackend();
    std::optional<FsDoc> doc = backend->get(_reference.segments());
    _last = DocumentSnapshot(
            _reference, doc ? std::optional<base::Json>(std::move(doc->data)) : std::nullopt);
}

void DocumentWatch::publish()
{
    // The copy keeps the snapshot valid if a listener cancels during the emit and the last value
    // is reset.
    const DocumentSnapshot value = *_last;
    Q_EMIT snapshotReady(value);
}

} // namespace core

#include "moc_document_watch.cpp"
