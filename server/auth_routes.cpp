/*
 * Connects three account endpoints to the account service. Sign-in and password reset pass on the
 * request body as an object, while refresh works from the account behind the Authorization header
 * and does not read the body. The handlers catch nothing, so a refusal thrown further down leaves
 * them as an exception.
 */
#include "server/auth_routes.h"

#include "server/account_service.h"
#include "server/authenticator.h"
#include "server/http_server.h"
#include "server/request_body.h"
#include "server/server_context.h"

namespace server {

AuthRoutes::AuthRoutes(ServerContext &ctx) : _ctx(ctx) {}

void AuthRoutes::install(HttpServer &http)
{
    using M = HttpServer::Method;
    http.route(M::Post, "/api/collections/users/auth-with-password", [this](const Request &req, Response &res) {
        res.setJson(200, _ctx.accounts.signIn(requestObject(req.body), req.remoteAddress));
    }, kAccountBodyLimit);
    http.route(M::Post, "/api/collections/users/auth-refresh", [this](const Request &req, Response &res) {
        const AuthUser user = _ctx.auth.require(req.header("authorization"));
        res.setJson(200, _ctx.accounts.refresh(user));
    }, kAccountBodyLimit);
    http.route(M::Post, "/api/collections/users/request-password-reset", [this](const Request &req, Response &res) {
        _ctx.accounts.requestPasswordReset(requestObject(req.body));
        // The reply is the same empty 204 whenever the call above returns without throwing.
        res.setEmpty(204);
    }, kAccountBodyLimit);
}

} // namespace server
