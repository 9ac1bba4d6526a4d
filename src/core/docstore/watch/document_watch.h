#pragma once

// The live snapshot of one document, fed by the changes of its collection (see
// snapshot_watch.h for the timing rules). A missing document emits a snapshot whose
// exists() is false.

#include "core/docstore/document_reference.h"
#include "core/docstore/document_snapshot.h"
#include "core/docstore/watch/snapshot_listener.h"
#include "core/docstore/watch/snapshot_watch.h"

#include <functional>
#include <optional>

namespace core {

class DocumentWatch : public SnapshotWatch
{
    Q_OBJECT
public:
    using OnSnapshot = std::function<void(const DocumentSnapshot &)>;

    DocumentWatch(QString key, DocumentReference reference);

    SnapshotListener listen(QObject *context, OnSnapshot onSnapshot, OnError onError = {});

    bool hasValue() const override { return _last.has_value(); }
    const std::optional<DocumentSnapshot> &lastValue() const { return _last; }

Q_SIGNALS:
    void snapshotReady(const core::DocumentSnapshot &snapshot);

protected:
    void recompute() override;
    void publish() override;
    void dropValue() override { _last.reset(); }

private:
    DocumentReference _reference;
    std::optional<DocumentSnapshot> _last;
};

} // namespace core
