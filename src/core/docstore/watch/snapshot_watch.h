#pragma once

// A live snapshot: one change feed of the backend and one recomputation shared by every
// listener of an equal query or document.
//
// Timing, which screens rely on:
//   1. Nothing is computed inside the write or change event that caused it: a change starts
//      a zero-delay timer, so all changes of one event-loop turn give one recomputation.
//   2. The first listener subscribes the feed and gets its first value on the next turn.
//      A later listener of a watch that has a value gets that value on the next turn without
//      a recomputation (unless a newer emission reaches it first).
//   3. Every emission is the whole current value, also when nothing in it changed.
//   4. A failing recomputation reaches every listener as an error; the last value stays and
//      the watch recomputes on the next change.
//   5. With its last listener gone the watch drops its feed and last value and leaves the
//      lookup; listening to it again subscribes afresh.
//
//   no listener --attach--> subscribed (feed, timer pending) --emitNow--> has value
//        ^                                                                    |
//        +---------------------- detach of the last listener -----------------+
//
// Owned jointly (shared_ptr) by the listener handles and whoever holds it from snapshots();
// the lookup of the facade's context holds it weakly, and it holds that context. UI thread only.

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <exception>
#include <functional>
#include <map>
#include <memory>

namespace core {

class FsBackend;
class FsChangeFeed;
class FsContext;
class SnapshotListener;

class SnapshotWatch : public QObject, public std::enable_shared_from_this<SnapshotWatch>
{
    Q_OBJECT
public:
    enum class Sharing { Shared, Unshared };
    using OnError = std::function<void(std::exception_ptr)>;

    ~SnapshotWatch() override;

    const QString &key() const { return _key; }
    int listenerCount() const { return int(_listeners.size()); }
    bool isSubscribed() const { return _feed != nullptr; }
    virtual bool hasValue() const = 0;

    // Subscribes the change feed of the context's backend now (StateError without one). Listening does it when
    // needed; an unshared watch takes its feed when it is made.
    void subscribe();

Q_SIGNALS:
    void snapshotFailed(std::exception_ptr error);

protected:
    SnapshotWatch(std::shared_ptr<FsContext> context, QString key, QStringList sourcePath,
            Sharing sharing);
    // The backend of the context now; StateError without one.
    std::shared_ptr<FsBackend> requireBackend() const;

    // Computes the current value and keeps it as the last value; throws on failure.
    virtual void recompute() = 0;
    // Emits the last value to every listener.
    virtual void publish() = 0;
    virtual void dropValue() = 0;

    // Adds a listener whose connections use `receiver` as context. `replay` hands the last
    // value to this listener alone.
    SnapshotListener attach(std::unique_ptr<QObject> receiver, std::function<void()> replay);
    void connectError(QObject *receiver, QObject *context, OnError onError);
    // Runs a listener's callback; what it throws is logged, never passed on.
    static void deliverSafely(const std::function<void()> &callback);

private:
    friend class SnapshotListener;
    void detach(QObject *receiver);
    void schedule();
    void emitNow();

    std::shared_ptr<FsContext> _context;
    QString _key;
    QStringList _sourcePath;
    Sharing _sharing;
    // Listener receiver -> whether it has had a value since it listened.
    std::map<QObject *, bool> _listeners;
    std::shared_ptr<FsBackend> _feedBackend; // keeps the feed's backend alive (see header)
    std::unique_ptr<FsChangeFeed> _feed;
    QTimer _timer;
};

} // namespace core
