#include "server/file_routes.h"

#include "server/api_error.h"
#include "server/authenticator.h"
#include "server/collections.h"
#include "server/http_server.h"
#include "server/record_store.h"
#include "server/server_context.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace server {

namespace {

// Path parts come from the URL: only plain names, so none can climb out of the folder.
bool plainName(const std::string &s)
{
    return !s.empty() && s.size() <= 255 && s.front() != '.'
            && std::all_of(s.begin(), s.end(), [](char c) {
                   return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
                           || c == '-' || c == '.';
               });
}

std::string contentTypeOf(const std::string &name)
{
    const size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](char c) { return char(std::tolower(c)); });
    if (ext == "png")
        return "image/png";
    if (ext == "jpg" || ext == "jpeg")
        return "image/jpeg";
    if (ext == "webp")
        return "image/webp";
    if (ext == "gif")
        return "image/gif";
    if (ext == "svg")
        return "image/svg+xml";
    if (ext == "pdf")
        return "application/pdf";
    return "application/octet-stream";
}

} // namespace

FileRoutes::FileRoutes(ServerContext &ctx) : _ctx(ctx) {}

void FileRoutes::install(HttpServer &http)
{
    http.route(HttpServer::Method::Post, "/api/files/token", [this](const Request &req, Response &res) {
        const AuthUser user = _ctx.auth.require(req.header("authorization"));
        res.setJson(200, base::Json{{"token", _ctx.auth.fileToken(user)}});
    });
    http.route(HttpServer::Method::Get, R"(/api/files/([^/]+)/([^/]+)/([^/]+))",
               [this](const Request &req, Response &res) {
                   const std::string &col = req.pathParams.at(0), &id = req.pathParams.at(1),
                                     &name = req.pathParams.at(2);
                   // Files are as private as their records: a signed-in user of the
                   // record's shop only; another shop's file is missing, as its record is.
                   const AuthUser user = _ctx.auth.requireForFile(req.header("authorization"), req.param("token"));
                   const CollectionSpec *c = findCollection(col);
                   if (!c || !plainName(id) || !plainName(name) || !_ctx.store.get(*c, user.shopId, id))
                       throw ApiError::notFound();
                   QFile f(QDir(_ctx.dataDir).filePath(QStringLiteral("files/%1/%2/%3")
                                                               .arg(QString::fromStdString(col),
                                                                    QString::fromStdString(id),
                                                                    QString::fromStdString(name))));
                   if (!f.open(QIODevice::ReadOnly))
                       throw ApiError::notFound();
                   const QByteArray bytes = f.readAll();
                   res.status = 200;
                   res.body.assign(bytes.constData(), size_t(bytes.size()));
                   res.contentType = contentTypeOf(name);
                   // Browsers take the type as given instead of guessing one from the bytes.
                   res.headers.emplace_back("X-Content-Type-Options", "nosniff");
                   // SVG can carry script; served as an attachment it cannot run in a page of ours.
                   if (res.contentType == "image/svg+xml")
                       res.headers.emplace_back("Content-Disposition", "attachment");
               });
}

} // namespace server
