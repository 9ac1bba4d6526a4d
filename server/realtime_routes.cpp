/*
 * Serves both halves of a realtime channel on one path. GET opens a stream in the hub and gives
 * the response two callbacks, one that writes frames and one that hands the stream back. POST is a
 * separate request, so the client id in its body is what ties it to the stream it configures: a
 * client opens first, then subscribes.
 */
#include "server/realtime_routes.h"

#include "server/api_error.h"
#include "server/authenticator.h"
#include "server/http_server.h"
#include "server/realtime_hub.h"
#include "server/request_body.h"
#include "server/server_context.h"

namespace server {

namespace {

constexpr size_t kMaxTopics = 1000;
constexpr size_t kMaxTopicLength = 255;

} // namespace

RealtimeRoutes::RealtimeRoutes(ServerContext &ctx) : _ctx(ctx) {}

void RealtimeRoutes::install(HttpServer &http)
{
    using M = HttpServer::Method;
    http.route(M::Get, "/api/realtime", [this](const Request &req, Response &res) {
        RealtimeHub &hub = _ctx.hub;
        auto stream = hub.open(req.remoteAddress);
        if (!stream)
            throw ApiError::tooManyRequests(5, "Too many open event streams.");
        res.status = 200;
        res.contentType = "text/event-stream";
        // A reverse proxy that honours X-Accel-Buffering would otherwise hold small frames back.
        res.headers = {{"Cache-Control", "no-store"}, {"X-Accel-Buffering", "no"}};
        // The captured pointer keeps the stream alive after this handler returns. The && skips the
        // write when nextFrame reports the end.
        res.stream = [&hub, stream](StreamSink &sink) {
            std::string frame;
            return hub.nextFrame(*stream, frame) && sink.write(frame);
        };
        res.streamEnded = [&hub, stream] { hub.release(stream); };
    });

    http.route(M::Post, "/api/realtime", [this](const Request &req, Response &res) {
        const AuthUser user = _ctx.auth.require(req.header("authorization"));
        const base::Json body = requestObject(req.body);
        const base::Json clientId = body.value("clientId", base::Json());
        if (!clientId.is_string() || clientId.get<std::string>().empty())
            throw ApiError::invalidField("clientId", "validation_required", "Cannot be blank.");
        std::vector<std::string> topics;
        const base::Json subs = body.value("subscriptions", base::Json::array());
        // A missing or null list leaves `topics` empty, so subscribing then clears the earlier
        // ones.
        if (!subs.is_array() && !subs.is_null())
            throw ApiError::invalidField("subscriptions", "validation_invalid_value", "Must be a list of topics.");
        if (subs.is_array()) {
            if (subs.size() > kMaxTopics)
                throw ApiError::invalidField("subscriptions", "validation_length_too_long", "Too many topics.");
            // One bad entry throws before the hub is called, so the stream keeps its former
            // topics.
            for (const auto &t : subs) {
                if (!t.is_string() || t.get<std::string>().size() > kMaxTopicLength)
                    throw ApiError::invalidField("subscriptions", "validation_invalid_value",
                                                 "Topics must be texts of at most 255 characters.");
                topics.push_back(t.get<std::string>());
            }
        }
        if (!_ctx.hub.subscribe(clientId.get<std::string>(), user, topics))
            throw ApiError::notFound("Missing or invalid client id.");
        res.setEmpty(204);
    });
}

} // namespace server
