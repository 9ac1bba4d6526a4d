#pragma once

// One subscription to the changes of one collection, made by FsBackend::changes. It emits
// `changed` whenever a document of that collection may have changed (a local write or a
// pulled change); the event says nothing more, listeners read again. Destroying the feed
// ends the subscription. Owned by the live snapshot that asked for it; UI thread.

#include <QObject>

namespace core {

class FsChangeFeed : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Called by the backend for each change of the collection.
    void notify() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();
};

} // namespace core
