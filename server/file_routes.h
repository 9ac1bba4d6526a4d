#pragma once

// GET "/api/files/{collection}/{recordId}/{name}": a file stored with a record, kept under
// "files/{collection}/{recordId}/" in the data folder, served to signed-in users of the
// record's shop: the session token in `Authorization`, or a file token from
// POST "/api/files/token" as `?token=` (views that load a picture by its address). No token
// is 401; another shop's file is 404, as its record is. A record's files go with it.

namespace server {

class HttpServer;
struct ServerContext;

class FileRoutes
{
public:
    explicit FileRoutes(ServerContext &ctx);
    void install(HttpServer &http);

private:
    ServerContext &_ctx;
};

} // namespace server
