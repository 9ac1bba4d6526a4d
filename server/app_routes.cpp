/*
 * Serves one file of the data folder as a JSON reply, reading it from disk on each request, so a
 * replaced file shows up without a restart.
 */
#include "server/app_routes.h"

#include "server/api_error.h"
#include "server/http_server.h"
#include "server/server_context.h"

#include <QDir>
#include <QFile>

namespace server {

namespace {

// A manifest is a few lines; anything larger is not one.
constexpr qint64 kMaxManifestBytes = 64 * 1024;

} // namespace

AppRoutes::AppRoutes(ServerContext &ctx) : _ctx(ctx) {}

void AppRoutes::install(HttpServer &http)
{
    http.route(HttpServer::Method::Get, "/app/version.json", [this](const Request &, Response &res) {
        QFile f(QDir(_ctx.dataDir).filePath(QStringLiteral("app/version.json")));
        // A file that cannot be opened and one over 65536 bytes get the same 404. The size is
        // tested before readAll, so an oversized file is not loaded into memory.
        if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxManifestBytes)
            throw ApiError::notFound();
        const QByteArray bytes = f.readAll();
        res.status = 200;
        res.body.assign(bytes.constData(), size_t(bytes.size()));
        res.contentType = "application/json";
        res.headers.emplace_back("Cache-Control", "no-store");
    });
}

} // namespace server
