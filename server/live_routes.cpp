#include "server/live_routes.h"

#include "base/clock.h"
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

#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <set>

namespace server {

namespace {

using base::Json;

constexpr qint64 kHourMs = 3600LL * 1000;
constexpr size_t kMaxItems = 200;
constexpr int kRecentLives = 10;
constexpr size_t kLiveBodyLimit = 256 * 1024;

// A JSON number that is whole (an integer, or a real without a fraction); nullopt otherwise.
std::optional<qint64> liveWhole(const Json &v)
{
    if (v.is_number_integer())
        return v.get<qint64>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::isfinite(d) && std::trunc(d) == d && std::abs(d) < 9e15)
            return qint64(d);
    }
    return std::nullopt;
}

const Json *liveField(const Json &map, const char *key)
{
    if (!map.is_object())
        return nullptr;
    auto it = map.find(key);
    return it == map.end() || it->is_null() ? nullptr : &*it;
}

std::string liveText(const Json &map, const char *key)
{
    const Json *v = liveField(map, key);
    return v && v->is_string() ? v->get<std::string>() : std::string();
}

std::string liveTrimmed(std::string s)
{
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

ApiError liveRefusal(int status, std::string message)
{
    return ApiError(status, std::move(message));
}

// The body's "action" when it is `first` or `second`; 400 otherwise.
std::string liveAction(const Json &body, const char *first, const char *second)
{
    const std::string action = liveText(body, "action");
    if (action != first && action != second)
        throw liveRefusal(400, "ບໍ່ຮູ້ຈັກຄຳສັ່ງນີ້");
    return action;
}

bool liveCodeIsWellFormed(const std::string &code)
{
    static const std::regex pattern("^[A-Z][A-Z0-9]{0,5}(-[A-Z0-9]{1,6})?$");
    return std::regex_match(code, pattern);
}

// The items of a create or an update, checked; codes issued (A1, A2, …) where none was sent.
Json checkedItems(const Json *items, qint64 minQty)
{
    if (!items || !items->is_array() || items->empty() || items->size() > kMaxItems)
        throw liveRefusal(400, "ໃສ່ສິນຄ້າ 1–200 ລາຍການ");
    std::set<std::string> codes;
    Json out = Json::array();
    for (const Json &in : *items) {
        if (!in.is_object())
            throw liveRefusal(400, "ລາຍການສິນຄ້າບໍ່ຖືກຕ້ອງ");
        const std::string productId = liveText(in, "productId");
        if (productId.empty())
            throw liveRefusal(400, "ລາຍການສິນຄ້າບໍ່ຖືກຕ້ອງ");
        Json item = Json::object();
        item["productId"] = productId;
        if (const Json *variant = liveField(in, "variant")) {
            const auto v = liveWhole(*variant);
            if (!v || *v < 0)
                throw liveRefusal(400, "ລາຍການສິນຄ້າບໍ່ຖືກຕ້ອງ");
            item["variant"] = *v;
        }
        const Json *qtyValue = liveField(in, "qty");
        const auto qty = qtyValue ? liveWhole(*qtyValue) : std::nullopt;
        if (!qty || *qty < minQty || *qty > 1000000)
            throw liveRefusal(400, minQty > 0 ? "ຈຳນວນຕ້ອງແຕ່ 1 ຂຶ້ນໄປ" : "ຈຳນວນຕ້ອງບໍ່ຕິດລົບ");
        item["qty"] = *qty;
        const Json *priceValue = liveField(in, "price");
        const auto price = priceValue ? liveWhole(*priceValue) : std::optional<qint64>(0);
        if (!price || *price < 0)
            throw liveRefusal(400, "ລາຄາ ແລະ ມັດຈຳ ຕ້ອງບໍ່ຕິດລົບ");
        item["price"] = *price;
        const std::string code = liveText(in, "code");
        if (!code.empty()) {
            if (!liveCodeIsWellFormed(code))
                throw liveRefusal(400, "ລະຫັດ " + code + " ບໍ່ຖືກຮູບແບບ (ເຊັ່ນ A12 ຫຼື A12-XL)");
            if (!codes.insert(code).second)
                throw liveRefusal(400, "ລະຫັດ " + code + " ຊ້ຳກັນ");
        }
        item["code"] = code;
        item["name"] = liveText(in, "name");
        item["label"] = liveText(in, "label");
        out.push_back(std::move(item));
    }
    int next = 1;
    for (Json &item : out) {
        if (!item["code"].get<std::string>().empty())
            continue;
        while (codes.count("A" + std::to_string(next)))
            ++next;
        const std::string code = "A" + std::to_string(next);
        codes.insert(code);
        item["code"] = code;
    }
    return out;
}

// One live as stored: {key, title, status, holdHours, deposit, allowCod, featured, createdMs,
// nextSeq, items, cfs}.
class Live
{
public:
    explicit Live(Json doc) : _doc(std::move(doc)) {}

    Json &doc() { return _doc; }
    std::string key() const { return _doc["key"].get<std::string>(); }
    bool isOpen() const { return _doc["status"] == "open"; }
    qint64 holdMs() const { return _doc["holdHours"].get<qint64>() * kHourMs; }

    const Json *item(const std::string &code) const
    {
        for (const Json &i : _doc["items"])
            if (i["code"] == code)
                return &i;
        return nullptr;
    }
    Json *cf(const std::string &id)
    {
        for (Json &c : _doc["cfs"])
            if (c["id"] == id)
                return &c;
        return nullptr;
    }

    qint64 count(const std::string &code, const char *status) const
    {
        qint64 n = 0;
        for (const Json &c : _doc["cfs"])
            if (c["code"] == code && c["status"] == status)
                ++n;
        return n;
    }
    qint64 left(const Json &item) const
    {
        const std::string code = item["code"].get<std::string>();
        const qint64 free = item["qty"].get<qint64>() - count(code, "held") - count(code, "ordered");
        return free < 0 ? 0 : free;
    }

    // Invariant 2: free units go to waiting claims in the order they came.
    void serveWaiting(qint64 nowMs)
    {
        for (const Json &item : _doc["items"]) {
            qint64 free = left(item);
            for (Json &c : _doc["cfs"]) {
                if (free <= 0)
                    break;
                if (c["code"] == item["code"] && c["status"] == "wait") {
                    c["status"] = "held";
                    c["heldUntil"] = nowMs + holdMs();
                    --free;
                }
            }
        }
    }

    // A new claim: held when a unit is free, else waiting; returns it.
    Json claim(const std::string &code, const std::string &name, const std::string &phone, const char *source,
               qint64 nowMs)
    {
        const Json *it = item(code);
        if (!it)
            throw liveRefusal(404, "ບໍ່ພົບລະຫັດ " + code + " ໃນໄລບ໌ນີ້");
        const bool free = left(*it) > 0;
        const qint64 seq = _doc["nextSeq"].get<qint64>();
        _doc["nextSeq"] = seq + 1;
        Json c{{"id", key() + "-" + std::to_string(seq)},
               {"code", code},
               {"seq", seq},
               {"status", free ? "held" : "wait"},
               {"source", source},
               {"heldUntil", free ? nowMs + holdMs() : 0},
               {"name", name},
               {"phone", phone},
               {"createdMs", nowMs}};
        _doc["cfs"].push_back(c);
        return c;
    }

    qint64 queuePlace(const Json &claimed) const
    {
        qint64 place = 0;
        for (const Json &c : _doc["cfs"]) {
            if (c["code"] == claimed["code"] && c["status"] == "wait")
                ++place;
            if (c["id"] == claimed["id"])
                break;
        }
        return place;
    }

    Json session() const
    {
        return Json{{"key", _doc["key"]},
                    {"title", _doc["title"]},
                    {"status", _doc["status"]},
                    {"holdHours", _doc["holdHours"]},
                    {"deposit", _doc["deposit"]},
                    {"allowCod", _doc["allowCod"]},
                    {"featured", _doc["featured"]},
                    {"createdMs", _doc["createdMs"]}};
    }

    Json detail(const std::string &address) const
    {
        const std::string base = address + "/live/" + key();
        Json items = Json::array();
        std::map<std::string, qint64> prices;
        for (const Json &i : _doc["items"]) {
            Json out = i;
            if (out["name"] == "")
                out.erase("name");
            if (out["label"] == "")
                out.erase("label");
            out["left"] = left(i);
            out["wait"] = count(i["code"].get<std::string>(), "wait");
            prices[i["code"].get<std::string>()] = i["price"].get<qint64>();
            items.push_back(std::move(out));
        }
        // Buyers in the order of their first claim, one per name and phone.
        Json buyers = Json::array();
        std::map<std::pair<std::string, std::string>, size_t> index;
        for (const Json &c : _doc["cfs"]) {
            const auto who = std::make_pair(c["name"].get<std::string>(), c["phone"].get<std::string>());
            auto found = index.find(who);
            if (found == index.end()) {
                const std::string id = c["id"].get<std::string>();
                found = index.emplace(who, buyers.size()).first;
                buyers.push_back(Json{{"buyer", id},
                                      {"name", who.first},
                                      {"phone", who.second},
                                      {"held", 0},
                                      {"wait", 0},
                                      {"ordered", 0},
                                      {"expired", 0},
                                      {"codes", Json::array()},
                                      {"total", 0},
                                      {"url", base + "/pay/" + id}});
            }
            Json &b = buyers[found->second];
            const std::string status = c["status"].get<std::string>();
            if (b.contains(status))
                b[status] = b[status].get<qint64>() + 1;
            if (status == "held") {
                b["codes"].push_back(c["code"]);
                b["total"] = b["total"].get<qint64>() + prices[c["code"].get<std::string>()];
            }
        }
        Json cfs = Json::array();
        for (const Json &c : _doc["cfs"]) {
            Json out = c;
            out.erase("createdMs");
            cfs.push_back(std::move(out));
        }
        return Json{{"session", session()},
                    {"items", std::move(items)},
                    {"cfs", std::move(cfs)},
                    {"buyers", std::move(buyers)},
                    {"liveUrl", base},
                    {"overlayUrl", base + "/overlay"}};
    }

private:
    Json _doc;
};

} // namespace

struct LiveRoutes::Impl
{
    explicit Impl(const QString &dataDir)
        : db(QDir(dataDir).filePath(QStringLiteral("live.db")))
    {
        db.exec("PRAGMA journal_mode=WAL;"
                "CREATE TABLE IF NOT EXISTS lives ("
                " key TEXT PRIMARY KEY, shop TEXT NOT NULL, status TEXT NOT NULL,"
                " created_ms INTEGER NOT NULL, doc TEXT NOT NULL);"
                "CREATE INDEX IF NOT EXISTS lives_shop ON lives (shop, created_ms)");
    }

    // The first live a query of `doc` gives, if any.
    static std::optional<Live> firstLive(base::Statement &q)
    {
        std::optional<Live> out;
        if (q.step())
            out.emplace(Json::parse(q.textStd(0)));
        q.reset();
        return out;
    }
    std::optional<Live> load(const std::string &shop, const std::string &key)
    {
        return firstLive(db.cached("SELECT doc FROM lives WHERE key = ? AND shop = ?").bindAll(key, shop));
    }
    Live require(const std::string &shop, const std::string &key)
    {
        auto live = load(shop, key);
        if (!live)
            throw liveRefusal(404, "ບໍ່ພົບໄລບ໌ນີ້");
        return std::move(*live);
    }
    void save(const std::string &shop, Live &live)
    {
        Json &d = live.doc();
        db.cached("INSERT OR REPLACE INTO lives (key, shop, status, created_ms, doc) VALUES (?, ?, ?, ?, ?)")
                .bindAll(d["key"].get<std::string>(), shop, d["status"].get<std::string>(),
                         d["createdMs"].get<qint64>(), d.dump())
                .run();
    }
    std::optional<Live> openLive(const std::string &shop)
    {
        return firstLive(db.cached("SELECT doc FROM lives WHERE shop = ? AND status = 'open' LIMIT 1").bindAll(shop));
    }
    std::vector<Live> recent(const std::string &shop)
    {
        auto &q = db.cached("SELECT doc FROM lives WHERE shop = ? ORDER BY created_ms DESC, key LIMIT ?");
        q.bindAll(shop, kRecentLives);
        std::vector<Live> out;
        while (q.step())
            out.emplace_back(Json::parse(q.textStd(0)));
        q.reset();
        return out;
    }
    // The live a claim id belongs to: the id is the live's key, "-" and the claim's seq.
    // Loads it into `holder` and returns the claim inside it.
    Json &requireCf(const std::string &shop, const std::string &id, std::optional<Live> &holder)
    {
        const auto dash = id.rfind('-');
        if (dash != std::string::npos)
            holder = load(shop, id.substr(0, dash));
        Json *c = holder ? holder->cf(id) : nullptr;
        if (!c)
            throw liveRefusal(404, "ບໍ່ພົບການຈອງນີ້");
        return *c;
    }

    std::mutex lock;
    base::Database db;
};

LiveRoutes::LiveRoutes(ServerContext &ctx) : _ctx(ctx), _impl(std::make_unique<Impl>(ctx.dataDir)) {}

LiveRoutes::~LiveRoutes() = default;

void LiveRoutes::install(HttpServer &http)
{
    using M = HttpServer::Method;
    const base::Clock *clock = &base::Clock::system();

    http.route(M::Get, "/api/live", [this](const Request &req, Response &res) {
        const AuthUser user = _ctx.auth.require(req.header("authorization"));
        std::lock_guard guard(_impl->lock);
        auto open = _impl->openLive(user.shopId);
        Json recent = Json::array();
        for (Live &live : _impl->recent(user.shopId)) {
            Json s = live.session();
            s["items"] = live.doc()["items"].size();
            recent.push_back(std::move(s));
        }
        res.setJson(200, Json{{"open", open ? open->detail(publicAddress(req)) : Json()}, {"recent", recent}});
    });

    http.route(M::Post, "/api/live/sessions", [this, clock](const Request &req, Response &res) {
        const AuthUser user = _ctx.auth.require(req.header("authorization"));
        requireRight(_ctx.store, user, "settings.shop");
        const Json body = requestObject(req.body);
        const Json items = checkedItems(liveField(body, "items"), 1);
        const Json *hold = liveField(body, "holdHours");
        const auto holdHours = hold ? liveWhole(*hold) : std::nullopt;
        if (!holdHours || (*holdHours != 12 && *holdHours != 24 && *holdHours != 48))
            throw liveRefusal(400, "ເວລາຈ່າຍຕ້ອງເປັນ 12, 24 ຫຼື 48 ຊົ່ວໂມງ");
        const Json *depositValue = liveField(body, "deposit");
        const auto deposit = depositValue ? liveWhole(*depositValue) : std::optional<qint64>(0);
        if (!deposit || *deposit < 0)
            throw liveRefusal(400, "ລາຄາ ແລະ ມັດຈຳ ຕ້ອງບໍ່ຕິດລົບ");
        const Json *cod = liveField(body, "allowCod");
        std::lock_guard guard(_impl->lock);
        if (_impl->openLive(user.shopId))
            throw liveRefusal(409, "ມີໄລບ໌ເປີດຢູ່ແລ້ວ — ປິດໄລບ໌ເກົ່າກ່ອນ");
        Live live(Json{{"key", randomText(10)},
                       {"title", liveTrimmed(liveText(body, "title"))},
                       {"status", "open"},
                       {"holdHours", *holdHours},
                       {"deposit", *deposit},
                       {"allowCod", cod && cod->is_boolean() && cod->get<bool>()},
                       {"featured", ""},
                       {"createdMs", clock->nowMs()},
                       {"nextSeq", 1},
                       {"items", items},
                       {"cfs", Json::array()}});
        _impl->save(user.shopId, live);
        res.setJson(200, live.detail(publicAddress(req)));
    }, kLiveBodyLimit);

    http.route(M::Get, R"(/api/live/sessions/([^/]+))", [this](const Request &req, Response &res) {
        const AuthUser user = _ctx.auth.require(req.header("authorization"));
        std::lock_guard guard(_impl->lock);
        res.setJson(200, _impl->require(user.shopId, req.pathParams.at(0)).detail(publicAddress(req)));
    });

    http.route(M::Post, R"(/api/live/sessions/([^/]+))", [this, clock](const Request &req, Response &res) {
        const AuthUser user = _ctx.auth.require(req.header("authorization"));
        requireRight(_ctx.store, user, "settings.shop");
        const Json body = requestObject(req.body);
        const std::string action = liveAction(body, "update", "close");
        std::lock_guard guard(_impl->lock);
        Live live = _impl->require(user.shopId, req.pathParams.at(0));
        if (!live.isOpen())
            throw liveRefusal(409, "ໄລບ໌ນີ້ປິດແລ້ວ");
        if (action == "close") {
            live.doc()["status"] = "closed";
            for (Json &c : live.doc()["cfs"])
                if (c["status"] == "wait")
                    c["status"] = "cancelled";
        } else {
            if (body.contains("items"))
                live.doc()["items"] = checkedItems(liveField(body, "items"), 0);
            if (const Json *featured = liveField(body, "featured")) {
                const std::string code = featured->is_string() ? featured->get<std::string>() : std::string("?");
                if (!code.empty() && !live.item(code))
                    throw liveRefusal(400, "ບໍ່ພົບລະຫັດ " + code + " ໃນໄລບ໌ນີ້");
                live.doc()["featured"] = code;
            }
            const std::string featured = live.doc()["featured"].get<std::string>();
            if (!featured.empty() && !live.item(featured))
                live.doc()["featured"] = ""; // its item left the list
            live.serveWaiting(clock->nowMs());
        }
        _impl->save(user.shopId, live);
        res.setJson(200, live.detail(publicAddress(req)));
    }, kLiveBodyLimit);

    auto claim = [this, clock](const AuthUser &user, const std::string &key, const Json &body, const char *source) {
        const std::string code = liveText(body, "code");
        const std::string name = liveTrimmed(liveText(body, "name"));
        const std::string phone = liveTrimmed(liveText(body, "phone"));
        std::lock_guard guard(_impl->lock);
        Live live = _impl->require(user.shopId, key);
        if (!live.isOpen())
            throw liveRefusal(409, "ໄລບ໌ນີ້ປິດແລ້ວ");
        if (!live.item(code))
            throw liveRefusal(404, "ບໍ່ພົບລະຫັດ " + code + " ໃນໄລບ໌ນີ້");
        if (name.empty())
            throw liveRefusal(400, "ກະລຸນາໃສ່ຊື່ລູກຄ້າ");
        const Json c = live.claim(code, name, phone, source, clock->nowMs());
        _impl->save(user.shopId, live);
        Json reply{{"id", c["id"]}, {"status", c["status"]}};
        if (c["status"] == "held")
            reply["heldUntil"] = c["heldUntil"];
        else
            reply["queue"] = live.queuePlace(c);
        return reply;
    };

    http.route(M::Post, R"(/api/live/sessions/([^/]+)/cf)", [this, claim](const Request &req, Response &res) {
        const AuthUser user = _ctx.auth.require(req.header("authorization"));
        res.setJson(200, claim(user, req.pathParams.at(0), requestObject(req.body), "staff"));
    });

    http.route(M::Post, R"(/api/live/cfs/([^/]+))", [this, clock](const Request &req, Response &res) {
        const AuthUser user = _ctx.auth.require(req.header("authorization"));
        const Json body = requestObject(req.body);
        const std::string action = liveAction(body, "extend", "cancel");
        std::lock_guard guard(_impl->lock);
        std::optional<Live> holder;
        Json *c = &_impl->requireCf(user.shopId, req.pathParams.at(0), holder);
        if (!holder->isOpen())
            throw liveRefusal(409, "ໄລບ໌ນີ້ປິດແລ້ວ");
        if (action == "extend") {
            if ((*c)["status"] != "held")
                throw liveRefusal(409, "ຕໍ່ເວລາໄດ້ສະເພາະລາຍການທີ່ຈອງໄດ້");
            const Json *hoursValue = liveField(body, "hours");
            auto hours = hoursValue ? liveWhole(*hoursValue) : std::nullopt;
            if (!hours || *hours < 1 || *hours > 168)
                hours = 24;
            (*c)["heldUntil"] = (*c)["heldUntil"].get<qint64>() + *hours * kHourMs;
        } else {
            if ((*c)["status"] != "held" && (*c)["status"] != "wait")
                throw liveRefusal(409, "ຍົກເລີກໄດ້ສະເພາະລາຍການທີ່ຈອງ ຫຼື ລໍຄິວ");
            (*c)["status"] = "cancelled";
            (*c)["heldUntil"] = 0;
            holder->serveWaiting(clock->nowMs());
        }
        const Json out = *c;
        _impl->save(user.shopId, *holder);
        res.setJson(200, Json{{"cf", out}});
    });

    if (!_ctx.faults)
        return;
    // What buyers do on the live page, and holds running out, for tests of every status.
    http.route(M::Post, "/api/live/test/page-cf", [this, claim](const Request &req, Response &res) {
        const AuthUser user = _ctx.auth.require(req.header("authorization"));
        const Json body = requestObject(req.body);
        res.setJson(200, claim(user, liveText(body, "key"), body, "page"));
    });
    http.route(M::Post, "/api/live/test/ordered", [this](const Request &req, Response &res) {
        const AuthUser user = _ctx.auth.require(req.header("authorization"));
        const Json body = requestObject(req.body);
        std::lock_guard guard(_impl->lock);
        Live live = _impl->require(user.shopId, liveText(body, "key"));
        int changed = 0;
        for (Json &c : live.doc()["cfs"])
            if (c["status"] == "held" && c["name"] == liveText(body, "name")
                && c["phone"] == liveText(body, "phone")) {
                c["status"] = "ordered";
                ++changed;
            }
        _impl->save(user.shopId, live);
        res.setJson(200, Json{{"ordered", changed}});
    });
    http.route(M::Post, "/api/live/test/expire", [this, clock](const Request &req, Response &res) {
        const AuthUser user = _ctx.auth.require(req.header("authorization"));
        const Json body = requestObject(req.body);
        std::lock_guard guard(_impl->lock);
        Live live = _impl->require(user.shopId, liveText(body, "key"));
        int changed = 0;
        for (Json &c : live.doc()["cfs"])
            if (c["status"] == "held") {
                c["status"] = "expired";
                ++changed;
            }
        if (live.isOpen())
            live.serveWaiting(clock->nowMs());
        _impl->save(user.shopId, live);
        res.setJson(200, Json{{"expired", changed}});
    });
}

} // namespace server
