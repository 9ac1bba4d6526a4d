/*
 * Serves the purchasing records over HTTP: a GET that lists them a page at a time and a POST that
 * runs one command. Both handlers first resolve the account, then check their input, and open a
 * store transaction on the account's shop only once that has passed. The POST stores a hash of the
 * command beside its reply under the request id, which is how a repeat is told from a different
 * command reusing the id. Refusals leave as ApiError.
 */
#include "server/purchasing_routes.h"

#include "base/clock.h"
#include "server/access_rules.h"
#include "server/api_error.h"
#include "server/auth_user.h"
#include "server/authenticator.h"
#include "server/http_server.h"
#include "server/purchasing_book.h"
#include "server/record_store.h"
#include "server/request_body.h"
#include "server/server_context.h"

#include <QCryptographicHash>

#include <charconv>

namespace server {

namespace {

using base::Json;

// The account of the request, in its own shop. The shop header is only ever compared with
// the token's shop: a request naming another shop is refused, not served from it.
AuthUser purchasingUser(const ServerContext &ctx, const Request &req)
{
    AuthUser user = ctx.auth.require(req.header("authorization"));
    if (user.shopId.empty())
        throw ApiError(403, "ບັນຊີນີ້ບໍ່ມີຮ້ານ");
    const std::string named = req.header("x-vexlo-shop");
    // A missing or empty header passes, since the shop comes from the account either way.
    if (!named.empty() && named != user.shopId)
        throw ApiError(403, "ຮ້ານບໍ່ກົງກັບບັນຊີທີ່ເຂົ້າລະບົບ");
    // Purchasing, reading included, is the right of its own.
    requireRight(ctx.store, user, "purchasing");
    return user;
}

// The whole text must be one number from 1 up: "2x" stops before the end, "0" is below range and a
// value too big for int sets ec, so each is refused with 400.
int pageOf(const Request &req)
{
    const std::string text = req.param("page");
    int page = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), page);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || page < 1)
        throw ApiError(400, "ເລກໜ້າບໍ່ຖືກຕ້ອງ");
    return page;
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Checks the shape only, 36 characters in groups of 8-4-4-4-12, so the dashes sit at 8, 13, 18 and
// 23. Hex digits of either case pass, and the version digits are not looked at.
bool isUuid(const std::string &s)
{
    if (s.size() != 36)
        return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-' : !isHex(s[i]))
            return false;
    }
    return true;
}

// Action and body are hashed together, so the same body under another action gives another
// fingerprint.
std::string fingerprintOf(const std::string &action, const Json &body)
{
    const std::string text = Json{{"action", action}, {"body", body}}.dump();
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256).toHex().toStdString();
}

} // namespace

PurchasingRoutes::PurchasingRoutes(ServerContext &ctx, bool enabled, int pageSize)
    : _ctx(ctx), _enabled(enabled), _pageSize(pageSize)
{}

// The handlers capture this, so the object and its context must outlive the server's use of these
// routes.
void PurchasingRoutes::install(HttpServer &http)
{
    using M = HttpServer::Method;

    http.route(M::Get, "/api/purchasing", [this](const Request &req, Response &res) {
        const AuthUser user = purchasingUser(_ctx, req);
        const int page = pageOf(req);
        const int size = _pageSize;
        const RecordStore::BatchOutcome listed = _ctx.store.transact(user.shopId, {}, [&](RecordStore::Batch &batch) {
            // The sales the devices pushed since come off the lots before the list is read.
            if (_enabled)
                PurchasingBook::settleSales(batch, _ctx.clock.nowMs());
            Json items = Json::array();
            // Widened to qint64 before multiplying, as a large page times the size could overflow
            // int. With size 50, page 3 skips 100 records, and more is true when the count is
            // above 150.
            for (Json &item : batch.page(purchasingCollection(), qint64(page - 1) * size, size))
                items.push_back(purchasingRecord(std::move(item)));
            return Json{{"items", std::move(items)},
                        {"more", qint64(page) * size < batch.count(purchasingCollection())}};
        });
        Json out = listed.outcome;
        out["enabled"] = _enabled;
        res.setJson(200, out);
    });

    http.route(M::Post, "/api/purchasing/commands", [this](const Request &req, Response &res) {
        const AuthUser user = purchasingUser(_ctx, req);
        if (!_enabled)
            throw ApiError(403, "ໂມດູນທົດລອງຍັງບໍ່ເປີດໃຫ້ຮ້ານນີ້");
        const Json command = requestObject(req.body);
        const auto requestId = command.find("requestId");
        // The type test comes before get, which throws its own error on a value that is not a
        // string.
        if (requestId == command.end() || !requestId->is_string() || !isUuid(requestId->get<std::string>()))
            throw ApiError(400, "requestId ບໍ່ຖືກຕ້ອງ");
        const auto action = command.find("action");
        if (action == command.end() || !action->is_string())
            throw ApiError(400, "ຂໍ້ມູນບໍ່ຖືກຕ້ອງ: action");
        const std::string name = action->get<std::string>();
        if (!PurchasingBook::knows(name))
            throw ApiError(400, "ບໍ່ຮູ້ຈັກຄຳສັ່ງ: " + name);
        const auto body = command.find("body");
        if (body == command.end() || !body->is_object())
            throw ApiError(400, "ຂໍ້ມູນບໍ່ຖືກຕ້ອງ: body");
        const std::string fingerprint = fingerprintOf(name, *body);
        const std::string key = "purchasing/" + requestId->get<std::string>();
        const RecordStore::BatchOutcome done =
                _ctx.store.transact(user.shopId, key, [&](RecordStore::Batch &batch) {
                    // Built inside the transaction because the book reads and writes through this
                    // batch.
                    PurchasingBook book(batch, _ctx.clock.nowMs());
                    return Json{{"fingerprint", fingerprint}, {"reply", book.run(name, *body)}};
                });
        // A first run matches its own fingerprint; a repeated id yields the outcome stored
        // earlier, which matches only if action and body are the same.
        const auto reply = done.outcome.find("reply");
        if (done.outcome.value("fingerprint", std::string()) != fingerprint || reply == done.outcome.end())
            throw ApiError(409, "requestId ນີ້ໃຊ້ກັບຄຳສັ່ງອື່ນແລ້ວ");
        res.setJson(200, *reply);
    }, kRecordBodyLimit);
}

} // namespace server
