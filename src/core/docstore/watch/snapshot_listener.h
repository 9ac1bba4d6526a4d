#pragma once

// The subscription of one listener to a live snapshot. Destroying it (or cancel()) stops the
// deliveries; when a watch loses its last listener it drops its change feed and its last
// value. Keep it as a member of the object whose callbacks it runs. Move-only; UI thread.

#include <QObject>

#include <memory>

namespace core {

class SnapshotWatch;

class SnapshotListener
{
public:
    SnapshotListener() = default;
    SnapshotListener(SnapshotListener &&other) noexcept;
    SnapshotListener &operator=(SnapshotListener &&other) noexcept;
    SnapshotListener(const SnapshotListener &) = delete;
    SnapshotListener &operator=(const SnapshotListener &) = delete;
    ~SnapshotListener();

    void cancel();
    bool isActive() const { return _watch != nullptr; }

private:
    friend class SnapshotWatch;
    SnapshotListener(std::shared_ptr<SnapshotWatch> watch, std::unique_ptr<QObject> receiver);

    std::shared_ptr<SnapshotWatch> _watch;
    // The context of this listener's connections: deleting it disconnects them.
    std::unique_ptr<QObject> _receiver;
};

} // namespace core
