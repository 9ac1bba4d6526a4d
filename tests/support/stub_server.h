#pragma once

// A loopback HTTP server for client tests whose peer must misbehave on purpose (bad JSON, a
// slow reply, a given status). Clients whose peer is the shop server are tested against the
// real vexlo-server instead (server_process.h).

#include <functional>
#include <memory>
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

} // namespace testsupport
