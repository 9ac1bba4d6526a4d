#pragma once

// The realtime channel's state: open event streams, what each has subscribed to, and the
// frames waiting to be written to it. A stream opens anonymous (GET /api/realtime); its
// first frame is PB_CONNECT with its client id; a subscription with a token binds it to that
// account's shop, and from then on it hears every create, update and delete of that shop
// whose collection matches one of its topics ("orders", "orders/*" or "orders/<id>"); the
// event is named by the topic. Nothing of another shop ever reaches it.
// Frames are queued in commit order by the store's listener and written by the stream's own
// worker thread (nextFrame). A stream that falls too far behind is closed rather than
// buffered without bound; its client reconnects and pulls. Every open stream holds a worker
// thread, so streams are limited per address and in all, leaving the other workers to
// ordinary requests; streams that have not subscribed, which anyone can open without a
// token, are limited per address to kMaxUnsubscribedPerAddress, and a stream that has not
// subscribed within kSubscribeWithinMs is ended. A stream ends when its account is deleted or its role changes (its
// client reconnects and subscribes again, with a token that is checked again). Thread-safe.

#include "server/auth_user.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace server {

struct ChangeEvent;

class RealtimeHub
{
public:
    class Stream;

    explicit RealtimeHub(std::chrono::milliseconds keepAlive, size_t maxQueuedFrames = 20000, size_t maxStreams = 256,
                         size_t maxPerAddress = 64);
    ~RealtimeHub();

    // A new stream from `address`; its PB_CONNECT frame is already queued. Null when the
    // address or the server has as many streams open as allowed.
    std::shared_ptr<Stream> open(const std::string &address = {});
    static constexpr size_t kMaxUnsubscribedPerAddress = 8;
    static constexpr std::chrono::milliseconds kSubscribeWithinMs{10000};
    void release(const std::shared_ptr<Stream> &stream);

    // Replaces the stream's topics and binds it to `user`'s shop. False for an unknown or
    // closed client id.
    bool subscribe(const std::string &clientId, const AuthUser &user, const std::vector<std::string> &topics);
    void publish(const ChangeEvent &event);
    // Ends the streams subscribed by account `uid`; with `role`, only those subscribed
    // under another role. Returns how many.
    int closeAccount(const std::string &uid, const std::optional<std::string> &role = std::nullopt);

    // Blocks until a frame is due: an event, or a keep-alive comment after an idle spell.
    // False when the stream must end (closed, too slow, or the server stopping).
    bool nextFrame(Stream &stream, std::string &frame);

    // Ends every open stream (the streams' clients see the connection end). Returns how many.
    int closeAll();
    // closeAll, and refuses new streams from now on.
    void shutdown();
    int openCount() const;

private:
    mutable std::mutex _lock;
    std::map<std::string, std::shared_ptr<Stream>> _streams;
    std::chrono::milliseconds _keepAlive;
    size_t _maxQueued;
    size_t _maxStreams;
    size_t _maxPerAddress;
    bool _shutdown = false;
};

class RealtimeHub::Stream
{
public:
    const std::string &clientId() const { return _clientId; }

private:
    friend class RealtimeHub;
    std::string _clientId;
    std::string _address;
    std::string _shop; // empty until subscribed
    std::string _uid;  // the subscribing account
    std::string _role; // its role when it subscribed
    std::vector<std::string> _topics;
    std::chrono::steady_clock::time_point _opened = std::chrono::steady_clock::now();
    std::deque<std::string> _frames;
    std::condition_variable _wake;
    bool _closed = false;
};

} // namespace server
