/*
 * Puts the fault injector and the closing of realtime streams under HTTP routes. A posted rule is
 * converted from JSON and checked as a whole before it is added, and the id in the reply is the
 * one the count route takes. The handlers use _ctx.faults without a check, so an injector must
 * exist by the time they run.
 */
#include "server/fault_routes.h"

#include "server/api_error.h"
#include "server/fault_injector.h"
#include "server/http_server.h"
#include "server/realtime_hub.h"
#include "server/request_body.h"
#include "server/server_context.h"

namespace server {

namespace {

FaultRule ruleOf(const base::Json &body)
{
    FaultRule r;
    try {
        // value() falls back only when the key is absent; a present value of the wrong type, such
        // as text for status, throws and becomes the 400 below.
        r.method = body.value("method", std::string());
        r.path = body.value("path", std::string());
        r.status = body.value("status", 0);
        r.delayMs = body.value("delayMs", 0);
        r.drop = body.value("drop", false);
        r.times = body.value("times", -1);
        r.body = body.value("body", std::string());
        r.contentType = body.value("contentType", std::string());
    } catch (const base::Json::exception &) {
        throw ApiError::badRequest("Malformed fault rule.");
    }
    // Status 0 means none, so it bypasses the range. times must be -1 or at least 1: take counts
    // down only above 0, so 0 would apply without end. A rule with no status, delay or drop would
    // do nothing, and a body needs a status to go with. Line breaks are refused in the content
    // type because they would end its header line.
    if ((!r.path.empty() && r.path.front() != '/') || (r.status != 0 && (r.status < 100 || r.status > 599))
        || r.delayMs < 0 || r.delayMs > 600000 || r.times == 0 || r.times < -1
        || (r.status == 0 && r.delayMs == 0 && !r.drop) || (!r.body.empty() && r.status == 0)
        || r.contentType.find_first_of("\r\n") != std::string::npos)
        throw ApiError::badRequest("Malformed fault rule.");
    return r;
}

} // namespace

FaultRoutes::FaultRoutes(ServerContext &ctx) : _ctx(ctx) {}

void FaultRoutes::install(HttpServer &http)
{
    using M = HttpServer::Method;
    const std::string prefix = kPrefix;
    http.route(M::Post, prefix, [this](const Request &req, Response &res) {
        res.setJson(200, base::Json{{"id", _ctx.faults->add(ruleOf(requestObject(req.body)))}});
    });
    http.route(M::Delete, prefix, [this](const Request &, Response &res) {
        // A request already in hold has its own copy of the rule, so clearing does not cut its
        // wait short; release does.
        _ctx.faults->clear();
        res.setEmpty(204);
    });
    http.route(M::Post, prefix + "/release", [this](const Request &, Response &res) {
        _ctx.faults->release();
        res.setEmpty(204);
    });
    // At most nine digits keeps std::stoi within a 32-bit int. An id that was never used answers 0
    // and 0, not an error.
    http.route(M::Get, prefix + "/([0-9]{1,9})", [this](const Request &req, Response &res) {
        const FaultInjector::Uses uses = _ctx.faults->uses(std::stoi(req.pathParams.at(0)));
        res.setJson(200, base::Json{{"taken", uses.taken}, {"finished", uses.finished}});
    });
    http.route(M::Post, prefix + "/close-streams", [this](const Request &, Response &res) {
        // Acts on the hub at once and leaves the fault rules as they are.
        res.setJson(200, base::Json{{"closed", _ctx.hub.closeAll()}});
    });
}

} // namespace server
