#include "server/http_server.h"

#include "base/log.h"
#include "server/api_error.h"
#include "server/connection_drop.h"
#include "server/fault_injector.h"

#include <httplib.h>

#include <atomic>
#include <charconv>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace server {

namespace {

// Workers are made when a task finds none idle, up to the limit; tasks beyond it wait.
class GrowingPool final : public httplib::TaskQueue
{
public:
    explicit GrowingPool(size_t maxThreads) : _max(maxThreads) {}
    ~GrowingPool() override { shutdown(); }

    void enqueue(std::function<void()> fn) override
    {
        std::lock_guard guard(_lock);
        _jobs.push_back(std::move(fn));
        // A job is a connection served until it closes. Idle workers take a job and leave
        // the idle count in one step, so more queued jobs than idle workers means one would
        // wait for a kept-alive connection to end: a new worker takes it instead.
        if (_jobs.size() > _idle && _threads.size() < _max)
            _threads.emplace_back([this] { work(); });
        _wake.notify_one();
    }

    void shutdown() override
    {
        std::vector<std::thread> threads;
        {
            std::lock_guard guard(_lock);
            if (_stopping && _threads.empty())
                return;
            _stopping = true;
            threads.swap(_threads);
        }
        _wake.notify_all();
        for (auto &t : threads)
            t.join();
    }

private:
    void work()
    {
        std::unique_lock guard(_lock);
        while (true) {
            ++_idle;
            _wake.wait(guard, [this] { return _stopping || !_jobs.empty(); });
            --_idle;
            if (_jobs.empty())
                return; // stopping, nothing left
            auto fn = std::move(_jobs.front());
            _jobs.pop_front();
            guard.unlock();
            fn();
            guard.lock();
        }
    }

    std::mutex _lock;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _jobs;
    std::vector<std::thread> _threads;
    size_t _idle = 0;
    size_t _max;
    bool _stopping = false;
};

std::string lower(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

class SinkAdapter final : public StreamSink
{
public:
    explicit SinkAdapter(httplib::DataSink &sink) : _sink(sink) {}
    bool write(const std::string &bytes) override
    {
        if (_failed)
            return false;
        if (!_sink.write(bytes.data(), bytes.size()))
            _failed = true;
        return !_failed;
    }
    bool failed() const { return _failed; }

private:
    httplib::DataSink &_sink;
    bool _failed = false;
};

} // namespace

constexpr int kListenQueue = 256;

struct HttpServer::Impl
{
    httplib::Server server;
    std::thread thread;
    FaultInjector *faults = nullptr;
    std::string exempt;
    size_t maxThreads;
    socket_t listenSocket = INVALID_SOCKET;

    // `body` is the request's body as read, nullopt when it was longer than its route allows.
    void dispatch(const Handler &handler, const httplib::Request &in, std::optional<std::string> body,
                  httplib::Response &out);
};

namespace {

constexpr size_t kLibraryBodyCap = 64 * 1024 * 1024;

// Reads a body in pieces up to `limit` bytes; beyond it the rest is read and dropped (so the
// connection stays usable) and the result is nullopt. A body cut short by the peer reads as
// what arrived: the JSON reader refuses it.
std::optional<std::string> readBody(const httplib::ContentReader &reader, size_t limit)
{
    std::string body;
    bool tooLarge = false;
    reader([&](const char *data, size_t n) {
        if (tooLarge)
            return true;
        if (body.size() + n > limit) {
            tooLarge = true;
            std::string().swap(body);
            return true;
        }
        body.append(data, n);
        return true;
    });
    if (tooLarge)
        return std::nullopt;
    return body;
}

} // namespace

void HttpServer::Impl::dispatch(const Handler &handler, const httplib::Request &in, std::optional<std::string> body,
                                httplib::Response &out)
{
    Request req;
    req.method = in.method;
    req.remoteAddress = in.remote_addr;
    req.path = in.path;
    for (size_t i = 1; i < in.matches.size(); ++i)
        req.pathParams.push_back(in.matches[i].str());
    for (const auto &[k, v] : in.params)
        req.query.emplace(k, v);
    for (const auto &[k, v] : in.headers)
        req.headers.emplace(lower(k), v); // emplace keeps the first of repeated headers
    if (body)
        req.body = std::move(*body);

    Response res;
    std::optional<FaultRule> fault;
    if (faults && req.path.compare(0, exempt.size(), exempt) != 0)
        fault = faults->take(req.method, req.path);
    try {
        if (fault && fault->delayMs > 0)
            faults->hold(*fault);
        if (fault && fault->status > 0 && !fault->body.empty()) {
            res.status = fault->status;
            res.body = fault->body;
            res.contentType = fault->contentType.empty() ? std::string("text/plain") : fault->contentType;
        } else if (fault && fault->status > 0) {
            throw ApiError(fault->status, "Injected fault.");
        } else if (!body) {
            throw ApiError(413, "The request body is too large.");
        } else {
            handler(req, res);
        }
    } catch (const ApiError &e) {
        res = Response();
        res.setJson(e.status(), e.toJson());
        if (e.retryAfterSeconds() > 0)
            res.headers.emplace_back("Retry-After", std::to_string(e.retryAfterSeconds()));
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("vexlo-server: %1 %2 failed: %3")
                              .arg(QString::fromStdString(req.method), QString::fromStdString(req.path),
                                   QString::fromUtf8(e.what())));
        res = Response();
        res.setJson(500, ApiError(500, "Something went wrong while processing your request.").toJson());
    }
    if (fault)
        faults->finished(fault->id);
    if (fault && fault->drop && dropConnection(in.local_port, in.remote_port))
        return; // nothing more can reach the client

    out.status = res.status;
    for (const auto &[k, v] : res.headers)
        out.set_header(k, v);
    if (res.stream) {
        auto stream = res.stream;
        auto ended = res.streamEnded;
        out.set_chunked_content_provider(
                res.contentType,
                [stream](size_t, httplib::DataSink &sink) {
                    SinkAdapter adapter(sink);
                    if (!stream(adapter)) {
                        if (!adapter.failed())
                            sink.done();
                        return !adapter.failed();
                    }
                    return !adapter.failed();
                },
                [ended](bool) {
                    if (ended)
                        ended();
                });
    } else if (!res.body.empty()) {
        out.set_content(res.body, res.contentType);
    }
}

HttpServer::HttpServer(int maxThreads) : _impl(std::make_unique<Impl>())
{
    _impl->maxThreads = size_t(std::max(8, maxThreads));
    auto &s = _impl->server;
    const size_t max = _impl->maxThreads;
    s.new_task_queue = [max] { return new GrowingPool(max); };
    s.set_tcp_nodelay(true); // replies go out whole at once, not after a delayed ACK
    // The library's options, and the listening socket noted so its queue can be lengthened.
    s.set_socket_options([impl = _impl.get()](socket_t sock) {
        httplib::default_socket_options(sock);
        impl->listenSocket = sock;
    });
    s.set_keep_alive_max_count(1000);
    s.set_keep_alive_timeout(5);
    // The library's own cap, for bodies no route reads in pieces; a longer body is skipped.
    s.set_payload_max_length(kLibraryBodyCap);
    // The last guard: the library would put an escaping exception's text into a header.
    s.set_exception_handler([](const httplib::Request &, httplib::Response &res, std::exception_ptr) {
        base::logLine(QStringLiteral("vexlo-server: a request failed outside its route"));
        res.status = 500;
        res.set_content(ApiError(500, "Something went wrong while processing your request.").toJson().dump(),
                        kJsonType);
    });
    // Routes the server does not have, and errors raised inside the library (a malformed
    // request, a too large body), still answer in the record API's shape.
    s.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request &, httplib::Response &res) {
        if (!res.body.empty() || res.content_provider_)
            return httplib::Server::HandlerResponse::Unhandled;
        const std::string message = res.status == 404 ? "The requested resource wasn't found." : "Request failed.";
        res.set_content(ApiError(res.status, message).toJson().dump(), kJsonType);
        return httplib::Server::HandlerResponse::Handled;
    }));
}

HttpServer::~HttpServer()
{
    stop();
}

void HttpServer::route(Method method, const std::string &pattern, Handler handler, size_t maxBody)
{
    auto plain = [impl = _impl.get(), handler](const httplib::Request &in, httplib::Response &out) {
        impl->dispatch(handler, in, in.body, out);
    };
    auto reading = [impl = _impl.get(), handler, maxBody](const httplib::Request &in, httplib::Response &out,
                                                          const httplib::ContentReader &reader) {
        // A body declared longer than the library's own cap is refused: the library skips it
        // and the reader would hand over nothing, which reads as an empty body. (Shorter ones
        // over the route's limit are read and dropped by readBody, keeping the connection.)
        const std::string declared = in.get_header_value("Content-Length");
        size_t length = 0;
        const auto [end, ec] = std::from_chars(declared.data(), declared.data() + declared.size(), length);
        if (!declared.empty()
            && (ec != std::errc() || end != declared.data() + declared.size() || length > kLibraryBodyCap)) {
            impl->dispatch(handler, in, std::nullopt, out);
            return;
        }
        // A multipart body (a file upload) is none of this API's: it is read through and
        // dropped, so the connection stays usable, and refused in the API's error shape.
        if (in.is_multipart_form_data()) {
            reader([](const httplib::MultipartFormData &) { return true; }, [](const char *, size_t) { return true; });
            const Handler refuse = [](const Request &, Response &) {
                throw ApiError(415, "Multipart bodies are not supported; send JSON.");
            };
            impl->dispatch(refuse, in, std::string(), out);
            return;
        }
        impl->dispatch(handler, in, readBody(reader, maxBody), out);
    };
    auto &s = _impl->server;
    switch (method) {
    case Method::Get:
        s.Get(pattern, plain);
        break;
    case Method::Post:
        // A request without a body never reaches a content reader: the plain form serves it.
        s.Post(pattern, httplib::Server::HandlerWithContentReader(reading));
        s.Post(pattern, plain);
        break;
    case Method::Patch:
        s.Patch(pattern, httplib::Server::HandlerWithContentReader(reading));
        s.Patch(pattern, plain);
        break;
    case Method::Delete:
        s.Delete(pattern, plain);
        break;
    }
}

void HttpServer::setFaults(FaultInjector *faults, std::string exempt)
{
    _impl->faults = faults;
    _impl->exempt = std::move(exempt);
}

int HttpServer::bind(const std::string &host, int port)
{
    const int bound = port == 0 ? _impl->server.bind_to_any_port(host)
                                : (_impl->server.bind_to_port(host, port) ? port : -1);
    // The library listens with a queue of 5: a burst of gates or devices connecting at once
    // would find it full and see connections dropped unanswered. Listening again on the
    // bound socket only lengthens its queue.
    if (bound > 0 && _impl->listenSocket != INVALID_SOCKET)
        ::listen(_impl->listenSocket, kListenQueue);
    return bound;
}

void HttpServer::start()
{
    auto finished = std::make_shared<std::atomic<bool>>(false);
    _impl->thread = std::thread([impl = _impl.get(), finished] {
        impl->server.listen_after_bind();
        *finished = true;
    });
    while (!_impl->server.is_running() && !*finished)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void HttpServer::stop()
{
    if (_impl->thread.joinable()) {
        _impl->server.stop();
        _impl->thread.join();
    }
}

} // namespace server
