#pragma once

// GET "/api/files/{collection}/{recordId}/{name}": a file stored with a record, kept under
// "files/{collection}/{recordId}/" in the data folder. Like the record API's files, they are
// served without a token (image views load them by URL); a record's files go with it.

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
