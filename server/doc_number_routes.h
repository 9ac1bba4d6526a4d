#pragma once

// POST "/api/docs/numbers" {prefix, count?, atLeast?}: hands the caller's shop a block of
// business-document numbers of one prefix that no other call of the shop is ever given, and
// answers {prefix, from, to} (`to` = `from` + `count` − 1). The shop's counter is its `docs`
// record "<shop>/doc_numbers/<prefix>" (col "doc_numbers", doc id the prefix, payload
// {"last": the last number handed out}), which the devices pull like any document; a block
// starts after it and after `atLeast` − 1, so numbers a device took on its own before it asked
// are passed over. The write is conditional on the read (`updated`) and read again after a
// lost race, so of any number of devices asking at once each gets its own block.
// 400 {message}: a body that is not an object, a prefix that is not 1 to 8 of A-Z, a count
// outside 1..100, an `atLeast` that is not a whole number of 0 or more or is past 10^12; 401
// without a valid token.

namespace server {

class HttpServer;
struct ServerContext;

class DocNumberRoutes
{
public:
    explicit DocNumberRoutes(ServerContext &ctx);
    void install(HttpServer &http);

private:
    ServerContext &_ctx;
};

} // namespace server
