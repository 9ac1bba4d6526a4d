#pragma once

// A live link to the shop server's change events. It carries no data: an event only tells
// the sync driver that something changed, so that it pulls at once instead of waiting for
// its timer. The server's channel implements it; tests give a fake.

#include <QString>

namespace data {

class RealtimeLink
{
public:
    virtual ~RealtimeLink() = default;

    // Starts the link, or restarts it when the token differs from the one it runs on;
    // a start with the same token while running does nothing.
    virtual void start(const QString &token) = 0;
    // Ends the link; late replies and timers of earlier connections are void.
    virtual void stop() = 0;
    // True from a successful subscription until the connection is lost, replaced or stopped.
    virtual bool connected() const = 0;
};

} // namespace data
