#pragma once

// A loopback HTTP server for client tests whose peer must misbehave on purpose (bad JSON, a
// slow reply, a given status). Clients whose peer is the shop server are tested against the
// real vexlo-server instead (server_process.h).

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace testsupport {

class StubServer
{
public:
    using Handler = std::function<void(const httplib::Request &, httplib::Response &)>;

    StubServer();
    ~StubServer();

    void get(const std::string &pattern, Handler h);
    void post(const std::string &pattern, Handler h);
    void patch(const std::string &pattern, Handler h);
    void del(const std::string &pattern, Handler h);

    // Binds to a free loopback port and serves on a thread until destroyed.
    void start();
    int port() const { return _port; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(_port); }

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    int _port = 0;
};

// Holds a stub's handlers until the test opens it: a reply "past the client's time-out"
// that no slow machine can send early. Opened when it goes, so declare it after the stub
// (it goes first, letting held handlers end before the stub stops); a handler holds on to
// what it waits on, and gives up after a minute so a test that never opens it still ends.
class Gate
{
public:
    Gate() = default;
    ~Gate() { open(); }
    Gate(const Gate &) = delete;
    Gate &operator=(const Gate &) = delete;

    void open()
    {
        std::lock_guard lock(_state->mutex);
        _state->open = true;
        _state->changed.notify_all();
    }
    // For a handler, taken when it is made: returns once the gate is open.
    std::function<void()> waiter() const
    {
        return [pause = pacer()] { pause(std::chrono::minutes(1)); };
    }
    // For a handler that goes on doing something until the gate opens: waits at most `most`,
    // true once the gate is open.
    std::function<bool(std::chrono::milliseconds most)> pacer() const
    {
        return [state = _state](std::chrono::milliseconds most) {
            std::unique_lock lock(state->mutex);
            return state->changed.wait_for(lock, most, [&] { return state->open; });
        };
    }

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = false;
    };
    std::shared_ptr<State> _state = std::make_shared<State>();
};

} // namespace testsupport
