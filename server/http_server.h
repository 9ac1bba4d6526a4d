#pragma once

// The HTTP front of the server (cpp-httplib, kept inside http_server.cpp). Routes are regular
// expressions over the path; a handler fills a Response or throws ApiError, which is answered
// in the record API's error shape; any other exception is a 500 whose detail goes to the log
// only. Every open event stream holds a worker thread for as long as it is open, so workers
// are started on demand up to `maxThreads` and idle streams never starve ordinary requests.
// Requests run on worker threads; route(), setFaults() and bind() are called before start().
// A POST or PATCH body is read in pieces up to its route's limit; a longer one is answered
// 413 and the rest of it is read and dropped, so no body costs more memory than its limit.

#include "server/http_message.h"

#include <functional>
#include <memory>
#include <string>

namespace server {

class FaultInjector;

class HttpServer
{
public:
    enum class Method { Get, Post, Patch, Delete };
    using Handler = std::function<void(const Request &, Response &)>;

    explicit HttpServer(int maxThreads = 512);
    ~HttpServer();

    // Bodies of POST and PATCH requests of the route hold at most `maxBody` bytes.
    static constexpr size_t kDefaultMaxBody = 64 * 1024;
    void route(Method method, const std::string &pattern, Handler handler, size_t maxBody = kDefaultMaxBody);
    // Consulted before every routed request whose path does not start with `exempt`.
    void setFaults(FaultInjector *faults, std::string exempt);

    // Binds `host`:`port` (0 picks a free port); returns the port, or -1 when it cannot bind.
    int bind(const std::string &host, int port);
    // Serves on a thread of its own until stop().
    void start();
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace server
