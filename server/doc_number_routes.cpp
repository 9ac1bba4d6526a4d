/*
 * Hands out number blocks from one counter record per shop and prefix, taking no lock of its own.
 * A request reads the counter, works out its block and writes the block's end back, and answers
 * only once that write has gone through. A lost race starts over from a fresh read. The helpers
 * are strict with fields of the request but lenient with the stored counter, where an unusable
 * value reads as 0.
 */
#include "server/doc_number_routes.h"

#include "base/json_parse.h"
#include "server/access_rules.h"
#include "server/api_error.h"
#include "server/authenticator.h"
#include "server/collections.h"
#include "server/filter.h"
#include "server/http_server.h"
#include "server/record_store.h"
#include "server/request_body.h"
#include "server/server_context.h"

#include <cmath>

namespace server {

namespace {

// The refusal texts for count spell out 100, so they must change along with this.
constexpr int kMaxDocNumberBlock = 100;
// Below 2^53, so a double holds it exactly; the comparisons through double in the helpers below
// depend on that.
constexpr qint64 kMaxDocNumber = 1000000000000LL;
// Lost races before the allocation gives up (each loss means another block was handed out).
constexpr int kDocNumberWriteAttempts = 64;

const CollectionSpec &docNumberRecords()
{
    // Dereferenced without a check: findCollection returns nullptr for an unknown name, so the
    // collection table must keep its "docs" row.
    return *findCollection("docs");
}

// "ABCDEFGH" passes, while nine letters, "Ab" and "A1" do not. The rule also keeps slashes out of
// the last part of the uid built from the prefix.
bool isDocNumberPrefix(const std::string &prefix)
{
    if (prefix.empty() || prefix.size() > 8)
        return false;
    for (char ch : prefix)
        if (ch < 'A' || ch > 'Z')
            return false;
    return true;
}

// A whole number of 0 or more under `key`, `fallback` when absent; 400 otherwise.
qint64 docNumberWholeOf(const base::Json &body, const char *key, qint64 fallback, qint64 max, const char *message)
{
    const auto it = body.find(key);
    // An explicit null counts as absent.
    if (it == body.end() || it->is_null())
        return fallback;
    // An unsigned value above max falls through and is still refused: up to 2^63 - 1 it fails the
    // upper bound of the signed test, and beyond that it reads there as negative.
    if (it->is_number_unsigned() && it->get<quint64>() <= quint64(max))
        return qint64(it->get<quint64>());
    if (it->is_number_integer() && it->get<qint64>() >= 0 && it->get<qint64>() <= max)
        return it->get<qint64>();
    if (it->is_number_float()) {
        const double v = it->get<double>();
        // Takes a whole number written as a float: 5.0 gives 5, while 5.5 is refused. The range is
        // tested before the cast because converting a double that does not fit the integer type is
        // undefined.
        if (std::isfinite(v) && v >= 0 && v <= double(max) && std::floor(v) == v)
            return qint64(v);
    }
    throw ApiError::badRequest(message);
}

std::string docNumberPrefixOf(const base::Json &body)
{
    const auto it = body.find("prefix");
    if (it == body.end() || !it->is_string() || !isDocNumberPrefix(it->get<std::string>()))
        throw ApiError::badRequest("prefix must be 1 to 8 capital letters A-Z.");
    return it->get<std::string>();
}

// The last number the counter record holds; 0 for one without a readable payload.
qint64 lastDocNumberOf(const base::Json &record)
{
    const base::Json payload = recordPayloadOf(record);
    const auto last = payload.find("last");
    if (last == payload.end() || !last->is_number())
        return 0;
    const double v = last->get<double>();
    // A value that is not finite, not above 0 or past the limit reads as 0, the same as no
    // counter. The upper bound also keeps the caller's `last + 1` from overflowing.
    return std::isfinite(v) && v > 0 && v <= double(kMaxDocNumber) ? qint64(v) : 0;
}

std::optional<base::Json> findDocNumberCounter(RecordStore &store, const std::string &shop, const std::string &uid)
{
    ListQuery q;
    q.collection = &docNumberRecords();
    q.shop = shop;
    // doc_uid is unique within a shop, so one row is enough and no total is needed.
    q.perPage = 1;
    q.skipTotal = true;
    // The prefix passed its check (capital letters only); the JSON text quotes it anyway.
    q.filter = Filter::parse("doc_uid = " + base::Json(uid).dump());
    ListPage page = store.list(q);
    if (page.items.empty())
        return std::nullopt;
    return std::move(page.items.front());
}

} // namespace

DocNumberRoutes::DocNumberRoutes(ServerContext &ctx) : _ctx(ctx) {}

void DocNumberRoutes::install(HttpServer &http)
{
    http.route(HttpServer::Method::Post, "/api/docs/numbers", [this](const Request &req, Response &res) {
        const AuthUser user = _ctx.auth.require(req.header("authorization"));
        const base::Json body = requestObject(req.body);
        const std::string prefix = docNumberPrefixOf(body);
        const qint64 count = docNumberWholeOf(body, "count", 1, kMaxDocNumberBlock, "count must be a whole number from 1 to 100.");
        // docNumberWholeOf lets 0 through, so count needs its own lower bound; an absent count has
        // become 1.
        if (count < 1)
            throw ApiError::badRequest("count must be a whole number from 1 to 100.");
        const qint64 atLeast = docNumberWholeOf(body, "atLeast", 0, kMaxDocNumber,
                                       "atLeast must be a whole number of 0 or more.");
        const std::string uid = user.shopId + "/doc_numbers/" + prefix;

        for (int attempt = 0; attempt < kDocNumberWriteAttempts; ++attempt) {
            // Read afresh on each pass, because a retry with the old `updated` value would lose
            // again.
            const std::optional<base::Json> counter = findDocNumberCounter(_ctx.store, user.shopId, uid);
            const qint64 last = counter ? lastDocNumberOf(*counter) : 0;
            // With last 41, atLeast 0 and count 5 the block is 42 to 46. With atLeast 100 it is
            // 100 to 104, the counter moves to 104, and 42 to 99 are skipped. A new counter starts
            // at 1.
            const qint64 from = std::max(last + 1, atLeast);
            const qint64 to = from + count - 1;
            // Thrown outside the try below, whose catch would take this 400 for a lost race and go
            // round again.
            if (to > kMaxDocNumber)
                throw ApiError::badRequest("The shop has used every number of this prefix.");
            const std::string payload = base::Json{{"last", to}}.dump();
            try {
                if (counter)
                    _ctx.store.update(docNumberRecords(), user.shopId, counter->value("id", std::string()),
                                      base::Json{{"payload", payload}, {"deleted", false}},
                                      counter->value("updated", std::string()));
                else
                    _ctx.store.create(docNumberRecords(), user.shopId,
                                      base::Json{{"doc_uid", uid}, {"col", "doc_numbers"}, {"doc_id", prefix},
                                                 {"payload", payload}});
            } catch (const ApiError &e) {
                // Another block was handed out first (a changed record, or a counter made
                // meanwhile): count again from what it left.
                if (e.status() == 412 || e.status() == 404 || e.status() == 400)
                    continue;
                // Other statuses are not a sign of a race, so they end the request at once.
                throw;
            }
            // The counter has already moved on, so a reply lost on its way leaves a gap in the
            // numbers, not a block given twice.
            res.setJson(200, base::Json{{"prefix", prefix}, {"from", from}, {"to", to}});
            return;
        }
        // Reached only when all 64 passes ended in `continue`, so no block is answered and the
        // client may ask again.
        throw ApiError(503, "Numbers are being handed out to too many devices at once; try again.");
    }, kAccountBodyLimit);
}

} // namespace server
