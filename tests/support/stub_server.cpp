/*
 * Runs an httplib server on a background thread. Handlers are registered before start(), since the
 * serving thread reads them without a lock; start() picks the port and the destructor ends the
 * thread.
 */
#include "support/stub_server.h"

#include <httplib.h>

#include <thread>

namespace testsupport {

struct StubServer::Impl
{
    httplib::Server server;
    std::thread thread;
};

StubServer::StubServer() : _impl(std::make_unique<Impl>()) {}

StubServer::~StubServer()
{
    _impl->server.stop();
    // A stub never started has no thread, and joining it would throw.
    if (_impl->thread.joinable())
        _impl->thread.join();
}

void StubServer::get(const std::string &pattern, Handler h) { _impl->server.Get(pattern, std::move(h)); }
void StubServer::post(const std::string &pattern, Handler h) { _impl->server.Post(pattern, std::move(h)); }
void StubServer::patch(const std::string &pattern, Handler h) { _impl->server.Patch(pattern, std::move(h)); }
void StubServer::del(const std::string &pattern, Handler h) { _impl->server.Delete(pattern, std::move(h)); }

void StubServer::start()
{
    _port = _impl->server.bind_to_any_port("127.0.0.1");
    _impl->thread = std::thread([this] { _impl->server.listen_after_bind(); });
    // stop() has no effect before the loop runs, so returning earlier could leave the destructor
    // stuck in join().
    while (!_impl->server.is_running())
        std::this_thread::yield();
}

} // namespace testsupport
