#pragma once

// Faults a test asks for, so clients can be tested against a server that fails on purpose:
// answer a route with a given status, hold a reply past the client's time-out, or carry out a
// write and then drop the connection before any reply (the client cannot tell whether the
// write happened). Rules apply in the order added; the first whose method and path match a
// request is used, `times` times (or until cleared). Exists only when the server was started
// with --enable-faults. Thread-safe.

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace server {

struct FaultRule
{
    std::string method; // "GET", "POST", ...; empty matches any
    std::string path;   // matches this path and every path below it
    int status = 0;     // answer this status without handling the request
    int delayMs = 0;    // wait this long, then handle the request
    bool drop = false;  // handle the request, then close the connection without a reply
    int times = -1;     // requests it applies to; -1 = until cleared
    // With `status`: this body, of this content type, instead of the error shape (a proxy's
    // HTML page in front of the server).
    std::string body;
    std::string contentType;
};

class FaultInjector
{
public:
    int add(FaultRule rule);
    void clear();
    // The rule for this request, counting it as used.
    std::optional<FaultRule> take(const std::string &method, const std::string &path);
    // Sleeps `ms`, cut short by shutdown().
    void sleep(int ms);
    void shutdown();

private:
    std::mutex _lock;
    std::condition_variable _wake;
    std::vector<FaultRule> _rules;
    int _added = 0;
    bool _stopping = false;
};

} // namespace server
