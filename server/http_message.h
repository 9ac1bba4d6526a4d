#pragma once

// The server's own view of one HTTP exchange, so that route files never include the HTTP
// library (it is slow to compile and stays in http_server.cpp).

#include "base/json.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace server {

// With a charset the HTTP library leaves JSON uncompressed: clients on the same machine or
// shop network gain nothing from it, and compressing every small reply cost the server
// more than its database did.
inline constexpr const char *kJsonType = "application/json; charset=utf-8";

struct Request
{
    std::string method;
    std::string remoteAddress;                 // the peer's IP address, as text
    std::string path;                          // decoded
    std::vector<std::string> pathParams;       // the route pattern's captures
    std::multimap<std::string, std::string> query;
    std::map<std::string, std::string> headers; // names lower-cased; the first value of each
    std::string body;

    // First value of a query parameter, or `def`.
    std::string param(const std::string &name, const std::string &def = {}) const
    {
        auto it = query.find(name);
        return it == query.end() ? def : it->second;
    }
    bool hasParam(const std::string &name) const { return query.count(name) > 0; }
    // `name` in lower case.
    std::string header(const std::string &name) const
    {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

// Where a streamed body goes; write() is false once the peer is gone.
class StreamSink
{
public:
    virtual ~StreamSink() = default;
    virtual bool write(const std::string &bytes) = 0;
};

struct Response
{
    int status = 200;
    std::string body;
    std::string contentType = kJsonType;
    std::vector<std::pair<std::string, std::string>> headers;
    // A streamed body (event streams): called again and again on the request's worker thread
    // until it returns false, which ends the body; `streamEnded` runs once afterwards.
    std::function<bool(StreamSink &)> stream;
    std::function<void()> streamEnded;

    // Text that is not UTF-8 (echoed from a request) is written with replacement characters.
    void setJson(int code, const base::Json &value)
    {
        status = code;
        body = value.dump(-1, ' ', false, base::Json::error_handler_t::replace);
        contentType = kJsonType;
    }
    void setEmpty(int code)
    {
        status = code;
        body.clear();
    }
};

} // namespace server
