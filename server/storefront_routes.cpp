/*
 * Reads and claims storefront links in a SQLite table owned by Impl. Both handlers resolve the
 * caller from the authorization header, then hold Impl's mutex while they use its query helpers;
 * the helpers take no lock themselves and rely on the caller for it. A claim checks the right and
 * the slug's form before locking, so a malformed slug never reaches the table. Both answers go
 * through the same reply function, and links() walks the same table for all shops.
 */
#include "server/storefront_routes.h"

#include "base/sqlite.h"
#include "server/access_rules.h"
#include "server/api_error.h"
#include "server/authenticator.h"
#include "server/http_server.h"
#include "server/public_address.h"
#include "server/random_text.h"
#include "server/request_body.h"
#include "server/server_context.h"

#include <QDir>

#include <mutex>
#include <regex>

namespace server {

namespace {

constexpr size_t kSlugBodyLimit = 4 * 1024;

// regex_match needs the whole text to fit: "my-shop" passes, while "ab" (too short) and "My-Shop"
// (capitals) fail. An empty text fails too, which the claim handler relies on for a missing slug.
bool slugIsWellFormed(const std::string &slug)
{
    static const std::regex pattern("^[a-z0-9-]{3,30}$");
    return std::regex_match(slug, pattern);
}

} // namespace

struct StorefrontRoutes::Impl
{
    explicit Impl(const QString &dataDir)
        : db(QDir(dataDir).filePath(QStringLiteral("storefront.db")))
    {
        // IF NOT EXISTS keeps the links of earlier runs. The primary key allows one row per shop,
        // and UNIQUE on slug backs up the holder check of the claim handler.
        db.exec("PRAGMA journal_mode=WAL;"
                "CREATE TABLE IF NOT EXISTS sf_links ("
                " shop TEXT PRIMARY KEY, slug TEXT UNIQUE, qr_code TEXT NOT NULL)");
    }

    struct Link
    {
        std::string slug;
        std::string qrCode;
    };

    std::optional<Link> linkOf(const std::string &shop)
    {
        auto &q = db.cached("SELECT slug, qr_code FROM sf_links WHERE shop = ?");
        q.bindAll(shop);
        std::optional<Link> out;
        if (q.step())
            out = Link{q.textStd(0), q.textStd(1)};
        // The texts are copied into `out` before the reset, which frees the cached statement for
        // its next use and ends its read.
        q.reset();
        return out;
    }

    std::optional<std::string> holderOf(const std::string &slug)
    {
        auto &q = db.cached("SELECT shop FROM sf_links WHERE slug = ?");
        q.bindAll(slug);
        std::optional<std::string> out;
        if (q.step())
            out = q.textStd(0);
        q.reset();
        return out;
    }

    // URLs are built per request from the address given and are not stored, so only the slug and
    // the QR code persist. The QR path holds no slug, which is why a rename leaves it intact.
    static base::Json reply(const std::optional<Link> &link, const std::string &address)
    {
        if (!link)
            return base::Json{{"slug", ""}, {"url", ""}, {"qrUrl", ""}};
        return base::Json{{"slug", link->slug},
                          {"url", address + "/s/" + link->slug},
                          {"qrUrl", address + "/q/" + link->qrCode}};
    }

    std::mutex lock;
    base::Database db;
};

StorefrontRoutes::StorefrontRoutes(ServerContext &ctx) : _ctx(ctx), _impl(std::make_unique<Impl>(ctx.dataDir)) {}

StorefrontRoutes::~StorefrontRoutes() = default;

void StorefrontRoutes::install(HttpServer &http)
{
    using M = HttpServer::Method;
    http.route(M::Get, "/api/storefront", [this](const Request &req, Response &res) {
        const AuthUser user = _ctx.auth.require(req.header("authorization"));
        std::lock_guard guard(_impl->lock);
        res.setJson(200, Impl::reply(_impl->linkOf(user.shopId), publicAddress(req)));
    });
    http.route(M::Post, "/api/storefront/slug", [this](const Request &req, Response &res) {
        const AuthUser user = _ctx.auth.require(req.header("authorization"));
        requireRight(_ctx.store, user, "settings.shop");
        const base::Json body = requestObject(req.body);
        const base::Json *slugValue = body.contains("slug") ? &body["slug"] : nullptr;
        // A missing slug or one of another type becomes an empty text, so it gets the same 400 as
        // a badly formed one.
        const std::string slug = slugValue && slugValue->is_string() ? slugValue->get<std::string>() : std::string();
        if (!slugIsWellFormed(slug))
            throw ApiError(400, "ລິ້ງຕ້ອງມີ 3–30 ຕົວ: a-z, 0-9 ຫຼື -");
        // Held from the holder check to the write: otherwise two shops could both find a slug free
        // and both try to take it.
        std::lock_guard guard(_impl->lock);
        const auto holder = _impl->holderOf(slug);
        // A shop sending the slug it already holds passes here and simply rewrites its own row.
        if (holder && *holder != user.shopId)
            throw ApiError(409, "ລິ້ງນີ້ມີຮ້ານອື່ນໃຊ້ແລ້ວ — ລອງຊື່ອື່ນ");
        std::optional<Impl::Link> link = _impl->linkOf(user.shopId);
        if (link) {
            // Only the slug column changes; the reply then pairs the new slug with the QR code
            // read above.
            _impl->db.cached("UPDATE sf_links SET slug = ? WHERE shop = ?").bindAll(slug, user.shopId).run();
            link->slug = slug;
        } else {
            link = Impl::Link{slug, randomText(12)};
            _impl->db.cached("INSERT INTO sf_links (shop, slug, qr_code) VALUES (?, ?, ?)")
                    .bindAll(user.shopId, slug, link->qrCode)
                    .run();
        }
        res.setJson(200, Impl::reply(link, publicAddress(req)));
    }, kSlugBodyLimit);
}

base::Json StorefrontRoutes::links() const
{
    std::lock_guard guard(_impl->lock);
    // Starts as an explicit array so that an empty table gives [] and not null.
    base::Json items = base::Json::array();
    auto &q = _impl->db.cached("SELECT shop, slug FROM sf_links ORDER BY shop");
    while (q.step())
        items.push_back(base::Json{{"shop", q.textStd(0)}, {"slug", q.textStd(1)}});
    q.reset();
    return items;
}

} // namespace server
