/*
 * Lets one device of a shop win the right to record a storefront order as its sale. The single
 * POST route takes the shop from the token and the order id from the path, then does its reading,
 * deciding and writing inside one store transaction. The lookups run in a fixed order: the order
 * itself, an earlier claim, the order's own recorded mark, and last the write of a new claim.
 * Refusals leave the transaction as an ApiError.
 */
#include "server/online_claim_routes.h"

#include "base/json.h"
#include "server/api_error.h"
#include "server/authenticator.h"
#include "server/collections.h"
#include "server/http_server.h"
#include "server/record_store.h"
#include "server/request_body.h"
#include "server/server_context.h"
#include "server/write_rules.h"

#include <QDateTime>

namespace server {

namespace {

constexpr size_t kClaimBodyLimit = 4 * 1024;
// Counted in bytes, not letters: a Lao letter takes three bytes in UTF-8, so 33 of them fit and 34
// do not.
constexpr size_t kClaimDeviceMax = 100;

// A value that is no string reads as empty, so a numeric `device` is refused just like a missing
// one.
std::string claimTextOf(const base::Json &map, const char *key)
{
    const auto it = map.find(key);
    return it != map.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool claimDeleted(const base::Json &record)
{
    const auto it = record.find("deleted");
    return it != record.end() && *it == base::Json(true);
}

} // namespace

OnlineClaimRoutes::OnlineClaimRoutes(ServerContext &ctx) : _ctx(ctx) {}

const char *OnlineClaimRoutes::takenMessage()
{
    return "ອໍເດີນີ້ລົງບິນຂາຍແລ້ວຢູ່ເຄື່ອງອື່ນ";
}

void OnlineClaimRoutes::install(HttpServer &http)
{
    http.route(HttpServer::Method::Post, R"(/api/storefront/order-claims/([^/]+))",
            [this](const Request &req, Response &res) {
        const AuthUser user = _ctx.auth.require(req.header("authorization"));
        const std::string &id = req.pathParams.at(0);
        const base::Json body = requestObject(req.body);
        const std::string device = claimTextOf(body, "device");
        if (device.empty() || device.size() > kClaimDeviceMax)
            throw ApiError(400, "ຂໍ້ມູນບໍ່ຖືກຕ້ອງ: device");
        const CollectionSpec &docs = *findCollection("docs");
        const RecordStore::BatchOutcome done =
                _ctx.store.transact(user.shopId, {}, [&](RecordStore::Batch &batch) {
                    const base::Json won{{"claimed", true}, {"device", device}};
                    const std::optional<base::Json> order =
                            batch.findUnique(docs, user.shopId + "/online_orders/" + id);
                    if (!order || claimDeleted(*order))
                        throw ApiError(404, "ບໍ່ພົບອໍເດີ");
                    const std::string uid = user.shopId + "/online_order_claims/" + id;
                    // Looked up before `posRecorded`, so the winner asking again still hears that
                    // it won after the order has been marked recorded.
                    if (const std::optional<base::Json> claim = batch.findUnique(docs, uid)) {
                        if (claimTextOf(recordPayloadOf(*claim), "device") == device)
                            return won;
                        throw ApiError(409, takenMessage());
                    }
                    // Recorded before any claim was made: its stock was taken already.
                    if (recordPayloadOf(*order).value("posRecorded", base::Json(false)) == base::Json(true))
                        throw ApiError(409, takenMessage());
                    const base::Json payload{{"device", device}, {"by", user.uid},
                            {"ms", QDateTime::currentMSecsSinceEpoch()}};
                    base::Json fields = base::Json::object();
                    fields["doc_uid"] = uid;
                    fields["col"] = "online_order_claims";
                    fields["doc_id"] = id;
                    fields["payload"] = payload.dump();
                    fields["deleted"] = false;
                    // Reached when no claim was found in this same batch. The uid is built from
                    // shop and order alone, so two devices aim at the same record.
                    batch.create(docs, std::move(fields));
                    return won;
                });
        res.setJson(200, done.outcome);
    }, kClaimBodyLimit);
}

} // namespace server
