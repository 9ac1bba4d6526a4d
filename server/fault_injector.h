#pragma once

// Faults a test asks for, so clients can be tested against a server that fails on purpose:
// answer a route with a given status, hold a reply past the client's time-out, or carry out a
// write and then drop the connection before any reply (the client cannot tell whether the
// write happened). Rules apply in the order added; the first whose method and path match a
// request is used, `times` times (or until cleared). Exists only when the server was started
// with --enable-faults. Each rule counts the requests it was applied to and those it has
// finished (handled after any hold, the reply about to go), so a test can wait for a held
// request to arrive and for its end instead of guessing times; release() ends the holds of
// every rule added so far at once, those of requests still to come included. Thread-safe.

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace server {

struct FaultRule
{
    int id = 0;         // given by add()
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
    struct Uses
    {
        int taken = 0;    // requests the rule was applied to
        int finished = 0; // of those, handled to their end
    };

    int add(FaultRule rule);
    void clear();
    // The rule for this request, counting it as used.
    std::optional<FaultRule> take(const std::string &method, const std::string &path);
    // A request `take` gave rule `id` has been handled.
    void finished(int id);
    // What rule `id` did so far; kept after the rule is used up or cleared.
    Uses uses(int id);
    // Holds a request for the rule's delay, cut short by release() and shutdown().
    void hold(const FaultRule &rule);
    void release();
    void shutdown();

private:
    std::mutex _lock;
    std::condition_variable _wake;
    std::vector<FaultRule> _rules;
    std::map<int, Uses> _uses;
    int _added = 0;
    int _releasedUpTo = 0; // rules up to this id hold nothing any more
    bool _stopping = false;
};

} // namespace server
