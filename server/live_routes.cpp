/*
 * Runs a shop's live sales: a session lists coded items, claims on those codes are held or queued,
 * and freed units pass to the queue. Each route authenticates the caller, then works through Impl,
 * which keeps sessions as JSON docs and claims as rows in one SQLite file. Changes to an existing
 * live go through the onLive lambda, which takes the live's lock, then the database lock, loads
 * the Live and commits the work as one transaction. Stock left is not stored but counted from the
 * claims. A change that frees units must run serveWaiting() in the same transaction, because
 * addClaim() gives a free unit to a newcomer without looking at the queue.
 */
#include "server/live_routes.h"

#include "base/clock.h"
#include "base/json_parse.h"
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

#include <charconv>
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
// Replaces the 64 KiB default on the routes that carry an item list: 262144 bytes over 200 items
// leaves about 1300 bytes for each item.
constexpr size_t kLiveBodyLimit = 256 * 1024;
// A unit's price and deposit: with at most 10^6 units of 200 codes, a buyer's total stays
// far inside 64 bits.
constexpr qint64 kMaxLivePrice = 1000000000;

// A JSON number that is whole (an integer, or a real without a fraction); nullopt otherwise.
std::optional<qint64> liveWhole(const Json &v)
{
    if (v.is_number_integer())
        return v.get<qint64>();
    // Accepts 3.0 as 3 and refuses 2.5. The bound of 9e15 lies below 2^53, so every whole double
    // that passes converts to an integer exactly, and infinities and NaN are turned away before
    // the cast.
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::isfinite(d) && std::trunc(d) == d && std::abs(d) < 9e15)
            return qint64(d);
    }
    return std::nullopt;
}

// Treats a missing key, a JSON null and a map that is not an object alike, as nullptr. The pointer
// refers into `map` and is good only while that value lives unchanged.
const Json *liveField(const Json &map, const char *key)
{
    if (!map.is_object())
        return nullptr;
    auto it = map.find(key);
    return it == map.end() || it->is_null() ? nullptr : &*it;
}

// A value of another type reads as empty text instead of throwing, so moveEmbeddedClaims() gets
// through stored claims with odd fields.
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
    // For "  Noy " the first kept character is at 2 and the last at 4, so this takes 4 - 2 + 1 = 3
    // characters. The early return matters because with nothing to keep both searches give npos.
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

ApiError liveRefusal(int status, std::string message)
{
    return ApiError(status, std::move(message));
}

// The body's "action" when it is `first` or `second`; 400 otherwise.
std::string liveAction(const Json &body, const char *first, const char *second)
{
    const std::string action = bodyText(body, "action");
    if (action != first && action != second)
        throw liveRefusal(400, "ບໍ່ຮູ້ຈັກຄຳສັ່ງນີ້");
    // Only the two given words get this far, so a caller may test for one and treat its else
    // branch as the other.
    return action;
}

// Takes A12 and A12-XL, refuses a12, 1A and A-. The longest match is 6 + 1 + 6 = 13 characters,
// which is the limit checkedItems() passes when it reads the code. The pattern is static so that
// it is compiled once.
bool liveCodeIsWellFormed(const std::string &code)
{
    static const std::regex pattern("^[A-Z][A-Z0-9]{0,5}(-[A-Z0-9]{1,6})?$");
    return std::regex_match(code, pattern);
}

// The items of a create or an update, checked; codes issued (A1, A2, …) where none was sent.
Json checkedItems(const Json *items, qint64 minQty)
{
    // `minQty` is 1 when a live is created and 0 when it is updated, so an item can be taken down
    // to no stock while its claims stay.
    if (!items || !items->is_array() || items->empty() || items->size() > kMaxItems)
        throw liveRefusal(400, "ໃສ່ສິນຄ້າ 1–200 ລາຍການ");
    std::set<std::string> codes;
    Json out = Json::array();
    for (const Json &in : *items) {
        if (!in.is_object())
            throw liveRefusal(400, "ລາຍການສິນຄ້າບໍ່ຖືກຕ້ອງ");
        const std::string productId = bodyText(in, "productId");
        if (productId.empty())
            throw liveRefusal(400, "ລາຍການສິນຄ້າບໍ່ຖືກຕ້ອງ");
        // The item is rebuilt field by field, so unknown keys from the request never reach the
        // stored doc, and qty, price, code, name and label are present on every stored item. Later
        // code reads these without checking; variant alone may be absent.
        Json item = Json::object();
        item["productId"] = productId;
        if (const Json *variant = liveField(in, "variant")) {
            const auto v = liveWhole(*variant);
            if (!v || *v < 0)
                throw liveRefusal(400, "ລາຍການສິນຄ້າບໍ່ຖືກຕ້ອງ");
            item["variant"] = *v;
        }
        // A missing qty is refused, while a missing price below counts as 0.
        const Json *qtyValue = liveField(in, "qty");
        const auto qty = qtyValue ? liveWhole(*qtyValue) : std::nullopt;
        if (!qty || *qty < minQty || *qty > 1000000)
            throw liveRefusal(400, minQty > 0 ? "ຈຳນວນຕ້ອງແຕ່ 1 ຂຶ້ນໄປ" : "ຈຳນວນຕ້ອງບໍ່ຕິດລົບ");
        item["qty"] = *qty;
        const Json *priceValue = liveField(in, "price");
        const auto price = priceValue ? liveWhole(*priceValue) : std::optional<qint64>(0);
        if (!price || *price < 0 || *price > kMaxLivePrice)
            throw liveRefusal(400, "ລາຄາ ແລະ ມັດຈຳ ຕ້ອງບໍ່ຕິດລົບ");
        item["price"] = *price;
        const std::string code = bodyText(in, "code", 13);
        // An empty code is let through here and stored as empty; the second pass fills it in.
        if (!code.empty()) {
            if (!liveCodeIsWellFormed(code))
                throw liveRefusal(400, "ລະຫັດ " + code + " ບໍ່ຖືກຮູບແບບ (ເຊັ່ນ A12 ຫຼື A12-XL)");
            if (!codes.insert(code).second)
                throw liveRefusal(400, "ລະຫັດ " + code + " ຊ້ຳກັນ");
        }
        item["code"] = code;
        item["name"] = bodyText(in, "name");
        item["label"] = bodyText(in, "label");
        out.push_back(std::move(item));
    }
    // Codes are issued only after all sent ones are known, so an issued code cannot collide with
    // one further down the list. For the codes "", "A1", "" the first blank skips A1 and becomes
    // A2, and the last becomes A3.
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

// One claim as stored (a row of live_claims) and as replies show it.
struct LiveClaim
{
    // The status moves from wait to held, from held to ordered or expired, and from held or wait
    // to cancelled. Only held and ordered claims use up a unit.
    std::string id, code, status, source, name, phone;
    // `seq` numbers the claims within one live and is their place in time. `heldUntil` is in
    // milliseconds and is 0 for a claim that was never held or was cancelled by its id.
    // `extensions` counts how often the hold was prolonged.
    qint64 seq = 0, heldUntil = 0, createdMs = 0, extensions = 0;

    // Leaves `extensions` out of the reply; it is there for the limit check on extending.
    Json toJson() const
    {
        return Json{{"id", id},         {"code", code},          {"seq", seq},   {"status", status},
                    {"source", source}, {"heldUntil", heldUntil}, {"name", name}, {"phone", phone},
                    {"createdMs", createdMs}};
    }
};

// One live's session as stored (a row of lives): {key, title, status, holdHours, deposit,
// allowCod, featured, createdMs, items}. Its claims are rows of their own, read and written
// one by one, so a claim costs the same in a live of ten claims as in one of ten thousand.
class Live
{
public:
    // The doc must carry all the fields listed above: the const accessors use operator[], which on
    // a const Json does not create a missing key and has no defined result for one.
    explicit Live(Json doc) : _doc(std::move(doc)) {}

    Json &doc() { return _doc; }
    const Json &doc() const { return _doc; }
    std::string key() const { return _doc["key"].get<std::string>(); }
    bool isOpen() const { return _doc["status"] == "open"; }
    // A holdHours of 12 gives 12 * 3600000 = 43200000 ms.
    qint64 holdMs() const { return _doc["holdHours"].get<qint64>() * kHourMs; }

    // The pointer refers into this live's own doc, so it must not be kept across a change of the
    // item list.
    const Json *item(const std::string &code) const
    {
        for (const Json &i : _doc["items"])
            if (i["code"] == code)
                return &i;
        return nullptr;
    }

    // The items are left out because the callers add them in their own form: detail() with stock
    // figures, the list of recent lives as a bare count.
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

private:
    Json _doc;
};

// How many of a live's claims hold or took units, and wait, per code.
struct LiveCounts
{
    // `taken` adds up held and ordered claims. A code without claims has no entry, and readers
    // take that as 0.
    std::map<std::string, qint64> taken, waiting;

    qint64 left(const Json &item) const
    {
        const auto it = taken.find(item["code"].get<std::string>());
        // An update may lower qty below what is already taken: with qty 5 and 7 taken this is -2,
        // which is reported as 0 left. The claims themselves stay, and nothing is free until
        // enough of them are given up.
        const qint64 free = item["qty"].get<qint64>() - (it == taken.end() ? 0 : it->second);
        return free < 0 ? 0 : free;
    }
};

std::string liveBodyText(const Json &body, const char *key, size_t maxBytes = kShortTextLimit)
{
    return bodyText(body, key, maxBytes);
}

} // namespace

// Invariant 4: a live's claims change only under that live's lock (liveLock()), so two
// lives never wait for each other; the database connection has a lock of its own, held for
// single statements and short transactions only.
struct LiveRoutes::Impl
{
    explicit Impl(const QString &dataDir)
        : db(QDir(dataDir).filePath(QStringLiteral("live.db")))
    {
        // In live_claims the key (live_key, seq) without a rowid stores one live's claims together
        // in the order they came. The second index ends in seq after live, code and status, so the
        // waiting claims of a code can be read oldest first without sorting.
        db.exec("PRAGMA journal_mode=WAL;"
                "CREATE TABLE IF NOT EXISTS lives ("
                " key TEXT PRIMARY KEY, shop TEXT NOT NULL, status TEXT NOT NULL,"
                " created_ms INTEGER NOT NULL, doc TEXT NOT NULL);"
                "CREATE INDEX IF NOT EXISTS lives_shop ON lives (shop, created_ms);"
                "CREATE TABLE IF NOT EXISTS live_claims ("
                " live_key TEXT NOT NULL, seq INTEGER NOT NULL, id TEXT NOT NULL, code TEXT NOT NULL,"
                " status TEXT NOT NULL, source TEXT NOT NULL, held_until INTEGER NOT NULL,"
                " name TEXT NOT NULL, phone TEXT NOT NULL, created_ms INTEGER NOT NULL,"
                " extensions INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (live_key, seq)) WITHOUT ROWID;"
                "CREATE INDEX IF NOT EXISTS live_claims_code ON live_claims (live_key, code, status, seq)");
        // Runs after the tables exist, since it writes rows to live_claims.
        moveEmbeddedClaims();
    }

    // Lives written before claims had rows of their own carry them in `cfs`: moved out once.
    void moveEmbeddedClaims()
    {
        // The docs are gathered before the first write, so the SELECT is finished and reset when
        // its own table is updated.
        std::vector<std::pair<std::string, Json>> docs;
        // Matches only docs whose cfs array starts with an object. A moved doc has lost that key
        // and is not picked up at the next start.
        auto &q = db.cached("SELECT key, doc FROM lives WHERE doc LIKE '%\"cfs\":[{%'");
        while (q.step())
            if (auto doc = base::tryParseBoundedJson(q.textStd(1)); doc && doc->is_object())
                docs.emplace_back(q.textStd(0), std::move(*doc));
        q.reset();
        if (docs.empty())
            return;
        // The new claim rows and the shortened docs are committed together. Committed apart, an
        // interruption could leave a doc without its claims.
        base::Transaction tx(db);
        for (auto &[key, doc] : docs) {
            const auto cfs = doc.find("cfs");
            if (cfs != doc.end() && cfs->is_array())
                for (const Json &c : *cfs) {
                    LiveClaim claim;
                    claim.id = liveText(c, "id");
                    claim.code = liveText(c, "code");
                    claim.status = liveText(c, "status");
                    claim.source = liveText(c, "source");
                    claim.name = liveText(c, "name");
                    claim.phone = liveText(c, "phone");
                    claim.seq = liveWhole(c.value("seq", Json())).value_or(0);
                    claim.heldUntil = liveWhole(c.value("heldUntil", Json())).value_or(0);
                    claim.createdMs = liveWhole(c.value("createdMs", Json())).value_or(0);
                    insertClaim(key, claim);
                }
            // The stored counter goes too, because nextSeq() works the number out from the claim
            // rows.
            doc.erase("cfs");
            doc.erase("nextSeq");
            db.cached("UPDATE lives SET doc = ? WHERE key = ?").bindAll(doc.dump(), key).run();
        }
        tx.commit();
    }

    // --- under dbLock ---

    std::optional<Live> firstLive(base::Statement &q)
    {
        // The caller binds the parameters. The reset ends the read, since an SQLite statement left
        // in mid-step keeps its read transaction open and the cached statement is used again.
        std::optional<Live> out;
        if (q.step())
            out.emplace(Json::parse(q.textStd(0)));
        q.reset();
        return out;
    }
    // The shop is part of the condition, so the key of another shop's live is simply not found.
    std::optional<Live> load(const std::string &shop, const std::string &key)
    {
        return firstLive(db.cached("SELECT doc FROM lives WHERE key = ? AND shop = ?").bindAll(key, shop));
    }
    void save(const std::string &shop, const Live &live)
    {
        // The status and created_ms columns repeat what the doc says so that openLive() and
        // recent() can select and sort on them. A change to the doc's status must therefore be
        // stored through here, or openLive() would go on finding a closed live.
        const Json &d = live.doc();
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
        // The key breaks ties, so lives created in the same millisecond keep a stable order.
        auto &q = db.cached("SELECT doc FROM lives WHERE shop = ? ORDER BY created_ms DESC, key LIMIT ?");
        q.bindAll(shop, kRecentLives);
        std::vector<Live> out;
        while (q.step())
            out.emplace_back(Json::parse(q.textStd(0)));
        q.reset();
        return out;
    }

    // Reads columns by position: the SELECTs in claims() and claim() must list them in exactly
    // this order.
    static LiveClaim claimOf(base::Statement &q)
    {
        LiveClaim c;
        c.seq = q.int64(0);
        c.id = q.textStd(1);
        c.code = q.textStd(2);
        c.status = q.textStd(3);
        c.source = q.textStd(4);
        c.heldUntil = q.int64(5);
        c.name = q.textStd(6);
        c.phone = q.textStd(7);
        c.createdMs = q.int64(8);
        c.extensions = q.int64(9);
        return c;
    }
    std::vector<LiveClaim> claims(const std::string &key)
    {
        auto &q = db.cached("SELECT seq, id, code, status, source, held_until, name, phone, created_ms, extensions "
                            "FROM live_claims WHERE live_key = ? ORDER BY seq");
        q.bindAll(key);
        std::vector<LiveClaim> out;
        while (q.step())
            out.push_back(claimOf(q));
        q.reset();
        return out;
    }
    std::optional<LiveClaim> claim(const std::string &key, qint64 seq)
    {
        auto &q = db.cached("SELECT seq, id, code, status, source, held_until, name, phone, created_ms, extensions "
                            "FROM live_claims WHERE live_key = ? AND seq = ?");
        q.bindAll(key, seq);
        std::optional<LiveClaim> out;
        if (q.step())
            out = claimOf(q);
        q.reset();
        return out;
    }
    // A claim with the same live and seq is replaced, so a new claim needs a fresh number from
    // nextSeq() first.
    void insertClaim(const std::string &key, const LiveClaim &c)
    {
        db.cached("INSERT OR REPLACE INTO live_claims (live_key, seq, id, code, status, source, held_until, name, "
                  "phone, created_ms, extensions) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                .bindAll(key, c.seq, c.id, c.code, c.status, c.source, c.heldUntil, c.name, c.phone, c.createdMs,
                         c.extensions)
                .run();
    }
    // Writes all three values, so a caller that changes one must pass the current values of the
    // others.
    void setClaim(const std::string &key, qint64 seq, const std::string &status, qint64 heldUntil,
                  qint64 extensions)
    {
        db.cached("UPDATE live_claims SET status = ?, held_until = ?, extensions = ? WHERE live_key = ? AND seq = ?")
                .bindAll(status, heldUntil, extensions, key, seq)
                .run();
    }
    // Cancelled and expired claims are not counted, and that alone is what frees their units; no
    // stock figure has to be corrected.
    LiveCounts counts(const std::string &key)
    {
        LiveCounts out;
        auto &q = db.cached("SELECT code, status, count(*) FROM live_claims WHERE live_key = ? "
                            "AND status IN ('held', 'ordered', 'wait') GROUP BY code, status");
        q.bindAll(key);
        // Held and ordered come back as separate groups of one code, hence the +=: 3 held and 2
        // ordered give 5 taken.
        while (q.step())
            (q.textStd(1) == "wait" ? out.waiting : out.taken)[q.textStd(0)] += q.int64(2);
        q.reset();
        return out;
    }
    // Cancelling and expiring only change a claim's status, so the highest seq stays in the table
    // and numbers are not given twice. The insert must follow under the same locks, or two claims
    // could get the same number.
    qint64 nextSeq(const std::string &key)
    {
        auto &q = db.cached("SELECT COALESCE(MAX(seq), 0) + 1 FROM live_claims WHERE live_key = ?");
        q.bindAll(key);
        const qint64 n = q.step() ? q.int64(0) : 1;
        q.reset();
        return n;
    }

    // Invariant 2: free units go to waiting claims in the order they came.
    void serveWaiting(const Live &live, qint64 nowMs)
    {
        const std::string key = live.key();
        // Counted once for all items. That holds because codes are unique within a live, so
        // promoting claims of one code does not change what is free for another.
        const LiveCounts n = counts(key);
        for (const Json &item : live.doc()["items"]) {
            qint64 free = n.left(item);
            if (free <= 0)
                continue;
            // With qty 5 and 3 taken, free is 2 and the two waiting claims with the lowest seq are
            // picked. They are collected first because the update changes status, a column of the
            // index this query can walk.
            std::vector<qint64> seqs;
            auto &q = db.cached("SELECT seq FROM live_claims WHERE live_key = ? AND code = ? AND status = 'wait' "
                                "ORDER BY seq LIMIT ?");
            q.bindAll(key, item["code"].get<std::string>(), free);
            while (q.step())
                seqs.push_back(q.int64(0));
            q.reset();
            for (qint64 seq : seqs)
                db.cached("UPDATE live_claims SET status = 'held', held_until = ? WHERE live_key = ? AND seq = ?")
                        .bindAll(nowMs + live.holdMs(), key, seq)
                        .run();
        }
    }

    // A new claim: held when a unit is free, else waiting; returns it.
    LiveClaim addClaim(const Live &live, const std::string &code, const std::string &name, const std::string &phone,
                       const char *source, qint64 nowMs)
    {
        const Json *it = live.item(code);
        if (!it)
            throw liveRefusal(404, "ບໍ່ພົບລະຫັດ " + code + " ໃນໄລບ໌ນີ້");
        const std::string key = live.key();
        // Looks only at the units left, not at the queue. A newcomer cannot overtake waiting
        // claims as long as serveWaiting() has run after each release, since then units are left
        // only when nobody waits for that code.
        const bool free = counts(key).left(*it) > 0;
        LiveClaim c;
        c.seq = nextSeq(key);
        // The route for a single claim splits this id at its last dash to get the live and the seq
        // back, so the two must change together.
        c.id = key + "-" + std::to_string(c.seq);
        c.code = code;
        c.status = free ? "held" : "wait";
        c.source = source;
        c.heldUntil = free ? nowMs + live.holdMs() : 0;
        c.name = name;
        c.phone = phone;
        c.createdMs = nowMs;
        insertClaim(key, c);
        return c;
    }

    // Counts the claim itself, so the first in the queue gets 1. It must already be inserted as
    // waiting.
    qint64 queuePlace(const std::string &key, const LiveClaim &claimed)
    {
        auto &q = db.cached("SELECT count(*) FROM live_claims WHERE live_key = ? AND code = ? AND status = 'wait' "
                            "AND seq <= ?");
        q.bindAll(key, claimed.code, claimed.seq);
        const qint64 n = q.step() ? q.int64(0) : 0;
        q.reset();
        return n;
    }

    Json detail(const Live &live, const std::string &address)
    {
        const std::string base = address + "/live/" + live.key();
        // Stock and claims are read by separate statements, so the caller must hold the database
        // lock throughout for the figures to agree with each other.
        const LiveCounts n = counts(live.key());
        Json items = Json::array();
        // Prices by code, for the buyers' totals below. A held claim whose code has left the item
        // list finds no price and adds 0.
        std::map<std::string, qint64> prices;
        for (const Json &i : live.doc()["items"]) {
            Json out = i;
            if (out["name"] == "")
                out.erase("name");
            if (out["label"] == "")
                out.erase("label");
            const std::string code = i["code"].get<std::string>();
            out["left"] = n.left(i);
            const auto waiting = n.waiting.find(code);
            out["wait"] = waiting == n.waiting.end() ? 0 : waiting->second;
            prices[code] = i["price"].get<qint64>();
            items.push_back(std::move(out));
        }
        // Buyers in the order of their first claim, one per name and phone.
        Json buyers = Json::array();
        // Maps a buyer to a position in `buyers` rather than to a reference, because push_back may
        // move the array's elements.
        std::map<std::pair<std::string, std::string>, size_t> index;
        Json cfs = Json::array();
        for (const LiveClaim &c : claims(live.key())) {
            const auto who = std::make_pair(c.name, c.phone);
            auto found = index.find(who);
            if (found == index.end()) {
                // The size is read before the push, so it is the position the new buyer is about
                // to take.
                found = index.emplace(who, buyers.size()).first;
                buyers.push_back(Json{{"buyer", c.id},
                                      {"name", who.first},
                                      {"phone", who.second},
                                      {"held", 0},
                                      {"wait", 0},
                                      {"ordered", 0},
                                      {"expired", 0},
                                      {"codes", Json::array()},
                                      {"total", 0},
                                      {"url", base + "/pay/" + c.id}});
            }
            Json &b = buyers[found->second];
            // The counters are named after the statuses, so a claim adds to the counter of its own
            // status. There is none for cancelled, and a buyer with only cancelled claims is still
            // listed, with all counters at 0.
            if (b.contains(c.status))
                b[c.status] = b[c.status].get<qint64>() + 1;
            // Only held claims are still to be paid: two held at 50000 and one ordered give a
            // total of 100000.
            if (c.status == "held") {
                b["codes"].push_back(c.code);
                b["total"] = b["total"].get<qint64>() + prices[c.code];
            }
            Json out = c.toJson();
            out.erase("createdMs");
            cfs.push_back(std::move(out));
        }
        return Json{{"session", live.session()},
                    {"items", std::move(items)},
                    {"cfs", std::move(cfs)},
                    {"buyers", std::move(buyers)},
                    {"liveUrl", base},
                    {"overlayUrl", base + "/overlay"}};
    }

    // The lock of one live's claims (invariant 4); made on first use, kept while the server runs.
    std::shared_ptr<std::mutex> liveLock(const std::string &key)
    {
        std::lock_guard guard(locksLock);
        std::shared_ptr<std::mutex> &m = liveLocks[key];
        if (!m)
            m = std::make_shared<std::mutex>();
        return m;
    }

    // Guards the connection and its cached statements, whose bindings and cursor are shared by all
    // worker threads. It is not recursive: the Impl methods expect it held and do not take it
    // themselves.
    std::mutex dbLock;
    base::Database db;
    // Guards only the map below and is held just for the lookup.
    std::mutex locksLock;
    std::map<std::string, std::shared_ptr<std::mutex>> liveLocks;
};

LiveRoutes::LiveRoutes(ServerContext &ctx)
    : _ctx(ctx)
    , _impl(std::make_unique<Impl>(ctx.dataDir))
    , _claimRate(ctx.clock, kClaimsPerWindow, kClaimWindowMs)
{}

// Defined here because unique_ptr needs the complete Impl to destroy it.
LiveRoutes::~LiveRoutes() = default;

// The handlers keep `this` and a pointer to the clock, so this object and its context must outlive
// the serving of requests.
void LiveRoutes::install(HttpServer &http)
{
    using M = HttpServer::Method;
    const base::Clock *clock = &_ctx.clock;

    http.route(M::Get, "/api/live", [this](const Request &req, Response &res) {
        const AuthUser user = _ctx.auth.require(req.header("authorization"));
        std::lock_guard guard(_impl->dbLock);
        auto open = _impl->openLive(user.shopId);
        Json recent = Json::array();
        for (Live &live : _impl->recent(user.shopId)) {
            Json s = live.session();
            // The list shows only how many items a live has; the full items come with the open
            // live's detail.
            s["items"] = live.doc()["items"].size();
            recent.push_back(std::move(s));
        }
        // Without an open live "open" is null.
        res.setJson(200, Json{{"open", open ? _impl->detail(*open, publicAddress(req)) : Json()}, {"recent", recent}});
    });

    http.route(M::Post, "/api/live/sessions", [this, clock](const Request &req, Response &res) {
        const AuthUser user = _ctx.auth.require(req.header("authorization"));
        requireRight(_ctx.store, user, "settings.shop");
        const Json body = requestObject(req.body);
        // The body is checked in full before the lock is taken, so a bad request does not hold up
        // others.
        const Json items = checkedItems(bodyField(body, "items"), 1);
        const auto holdHours = bodyWhole(body, "holdHours");
        if (!holdHours || (*holdHours != 12 && *holdHours != 24 && *holdHours != 48))
            throw liveRefusal(400, "ເວລາຈ່າຍຕ້ອງເປັນ 12, 24 ຫຼື 48 ຊົ່ວໂມງ");
        const auto deposit = bodyWhole(body, "deposit").value_or(0);
        if (deposit < 0 || deposit > kMaxLivePrice)
            throw liveRefusal(400, "ລາຄາ ແລະ ມັດຈຳ ຕ້ອງບໍ່ຕິດລົບ");
        const bool cod = bodyFlag(body, "allowCod");
        const std::string title = liveTrimmed(liveBodyText(body, "title"));
        // One open live per shop: the check and the insert go together under the database lock.
        std::lock_guard guard(_impl->dbLock);
        if (_impl->openLive(user.shopId))
            throw liveRefusal(409, "ມີໄລບ໌ເປີດຢູ່ແລ້ວ — ປິດໄລບ໌ເກົ່າກ່ອນ");
        Live live(Json{{"key", randomText(10)},
                       {"title", title},
                       {"status", "open"},
                       {"holdHours", *holdHours},
                       {"deposit", deposit},
                       {"allowCod", cod},
                       {"featured", ""},
                       {"createdMs", clock->nowMs()},
                       {"items", items}});
        // The items went through checkedItems() and the remaining fields are set just above, so
        // the stored doc has every field that Live reads.
        _impl->save(user.shopId, live);
        res.setJson(200, _impl->detail(live, publicAddress(req)));
    }, kLiveBodyLimit);

    http.route(M::Get, R"(/api/live/sessions/([^/]+))", [this](const Request &req, Response &res) {
        const AuthUser user = _ctx.auth.require(req.header("authorization"));
        std::lock_guard guard(_impl->dbLock);
        const auto live = _impl->load(user.shopId, req.pathParams.at(0));
        if (!live)
            throw liveRefusal(404, "ບໍ່ພົບໄລບ໌ນີ້");
        res.setJson(200, _impl->detail(*live, publicAddress(req)));
    });

    // Runs `work` on the shop's live `key` under that live's lock, inside one transaction.
    auto onLive = [this](const std::string &shop, const std::string &key, const auto &work) {
        // The lock order is the live first, then the database, and it must stay so everywhere:
        // code that holds dbLock and then asks for a live's lock could deadlock with this. For the
        // same reason `work` must not call onLive again.
        const std::shared_ptr<std::mutex> liveLock = _impl->liveLock(key);
        std::lock_guard one(*liveLock);
        std::lock_guard guard(_impl->dbLock);
        auto live = _impl->load(shop, key);
        if (!live)
            throw liveRefusal(404, "ບໍ່ພົບໄລບ໌ນີ້");
        base::Transaction tx(_impl->db);
        // A refusal thrown by `work` skips the commit, so a request that is refused half way does
        // not commit part of its changes.
        Json out = work(*live);
        tx.commit();
        return out;
    };

    http.route(M::Post, R"(/api/live/sessions/([^/]+))", [this, clock, onLive](const Request &req, Response &res) {
        const AuthUser user = _ctx.auth.require(req.header("authorization"));
        requireRight(_ctx.store, user, "settings.shop");
        const Json body = requestObject(req.body);
        const std::string action = liveAction(body, "update", "close");
        const bool newItems = bodyField(body, "items") != nullptr;
        const Json items = newItems ? checkedItems(bodyField(body, "items"), 0) : Json();
        const Json *featured = bodyField(body, "featured");
        res.setJson(200, onLive(user.shopId, req.pathParams.at(0), [&](Live &live) {
            // Checked under the locks, since another request may have closed the live after this
            // one arrived.
            if (!live.isOpen())
                throw liveRefusal(409, "ໄລບ໌ນີ້ປິດແລ້ວ");
            // Closing cancels the queue, so there is nobody left to serve, while claims already
            // held keep their units and their time.
            if (action == "close") {
                live.doc()["status"] = "closed";
                _impl->db.cached("UPDATE live_claims SET status = 'cancelled' WHERE live_key = ? AND status = 'wait'")
                        .bindAll(live.key())
                        .run();
            } else {
                // The new items go in first, so a featured code sent in the same request is
                // checked against the new list.
                if (newItems)
                    live.doc()["items"] = items;
                if (featured) {
                    // A featured value that is not text becomes "?", which is no valid code and so
                    // ends in the refusal below. Empty text clears the featured item.
                    const std::string code = featured->is_string() ? featured->get<std::string>() : std::string("?");
                    if (!code.empty() && !live.item(code))
                        throw liveRefusal(400, "ບໍ່ພົບລະຫັດ " + code + " ໃນໄລບ໌ນີ້");
                    live.doc()["featured"] = code;
                }
                const std::string shown = live.doc()["featured"].get<std::string>();
                if (!shown.empty() && !live.item(shown))
                    live.doc()["featured"] = ""; // its item left the list
            }
            _impl->save(user.shopId, live);
            // An update may raise a quantity, and the added units belong to the waiting claims
            // before anyone new.
            if (action != "close")
                _impl->serveWaiting(live, clock->nowMs());
            return _impl->detail(live, publicAddress(req));
        }));
    }, kLiveBodyLimit);

    // Shared by the staff route and the page test route, which differ only in `source`. It runs
    // under the live's locks, so the stock check, the number and the insert cannot interleave with
    // another claim.
    auto claim = [this, clock, onLive](const AuthUser &user, const std::string &key, const Json &body,
                                       const char *source) {
        const std::string code = liveBodyText(body, "code");
        // Trimmed because detail() tells buyers apart by exact name and phone: "Noy" and "Noy "
        // would otherwise be two buyers.
        const std::string name = liveTrimmed(liveBodyText(body, "name"));
        const std::string phone = liveTrimmed(liveBodyText(body, "phone"));
        return onLive(user.shopId, key, [&](Live &live) {
            if (!live.isOpen())
                throw liveRefusal(409, "ໄລບ໌ນີ້ປິດແລ້ວ");
            if (!live.item(code))
                throw liveRefusal(404, "ບໍ່ພົບລະຫັດ " + code + " ໃນໄລບ໌ນີ້");
            if (name.empty())
                throw liveRefusal(400, "ກະລຸນາໃສ່ຊື່ລູກຄ້າ");
            // Comes after the checks, so claims refused for a closed live, an unknown code or a
            // missing name do not count towards the shop's rate.
            _claimRate.take(user.shopId);
            const LiveClaim c = _impl->addClaim(live, code, name, phone, source, clock->nowMs());
            Json reply{{"id", c.id}, {"status", c.status}};
            if (c.status == "held")
                reply["heldUntil"] = c.heldUntil;
            else
                reply["queue"] = _impl->queuePlace(live.key(), c);
            return reply;
        });
    };

    http.route(M::Post, R"(/api/live/sessions/([^/]+)/cf)", [this, claim](const Request &req, Response &res) {
        const AuthUser user = _ctx.auth.require(req.header("authorization"));
        res.setJson(200, claim(user, req.pathParams.at(0), requestObject(req.body), "staff"));
    });

    http.route(M::Post, R"(/api/live/cfs/([^/]+))", [this, clock, onLive](const Request &req, Response &res) {
        const AuthUser user = _ctx.auth.require(req.header("authorization"));
        const Json body = requestObject(req.body);
        const std::string action = liveAction(body, "extend", "cancel");
        const qint64 hours = bodyWhole(body, "hours", 1, kMaxExtendHours).value_or(24);
        // The claim id is the live's key, "-" and the claim's seq.
        const std::string &id = req.pathParams.at(0);
        // The last dash is used, so a dash inside the key would do no harm. For "abc-12" the key
        // is "abc" and seq is 12.
        const auto dash = id.rfind('-');
        qint64 seq = 0;
        if (dash != std::string::npos) {
            const char *first = id.data() + dash + 1;
            const auto [end, ec] = std::from_chars(first, id.data() + id.size(), seq);
            // Digits must reach the end of the id: "abc-12x" and a number too large for 64 bits
            // both give 0, which is no valid seq and is answered 404 below.
            if (ec != std::errc() || end != id.data() + id.size())
                seq = 0;
        }
        if (seq <= 0)
            throw liveRefusal(404, "ບໍ່ພົບການຈອງນີ້");
        res.setJson(200, onLive(user.shopId, id.substr(0, dash), [&](Live &live) {
            std::optional<LiveClaim> c = _impl->claim(live.key(), seq);
            // Comparing the whole id turns away other spellings of the same number: "abc-012" also
            // parses to 12 but is not the stored id.
            if (!c || c->id != id)
                throw liveRefusal(404, "ບໍ່ພົບການຈອງນີ້");
            if (!live.isOpen())
                throw liveRefusal(409, "ໄລບ໌ນີ້ປິດແລ້ວ");
            if (action == "extend") {
                if (c->status != "held")
                    throw liveRefusal(409, "ຕໍ່ເວລາໄດ້ສະເພາະລາຍການທີ່ຈອງໄດ້");
                if (c->extensions >= kMaxExtensions)
                    throw liveRefusal(409, "ຕໍ່ເວລາໄດ້ບໍ່ເກີນ " + std::to_string(kMaxExtensions) + " ຄັ້ງ");
                // The time is added to the present deadline, not to the current moment: 2 hours
                // move it by 7200000 ms.
                c->heldUntil += hours * kHourMs;
                ++c->extensions;
            } else {
                if (c->status != "held" && c->status != "wait")
                    throw liveRefusal(409, "ຍົກເລີກໄດ້ສະເພາະລາຍການທີ່ຈອງ ຫຼື ລໍຄິວ");
                c->status = "cancelled";
                c->heldUntil = 0;
            }
            _impl->setClaim(live.key(), seq, c->status, c->heldUntil, c->extensions);
            // Cancelling a held claim frees its unit for the next in the queue. Cancelling a
            // waiting one frees nothing, and the call then finds no unit to give.
            if (action == "cancel")
                _impl->serveWaiting(live, clock->nowMs());
            return Json{{"cf", c->toJson()}};
        }));
    });

    // The routes below exist only when the context has a fault injector. A route needed in
    // ordinary running must be installed above this return.
    if (!_ctx.faults)
        return;
    // What buyers do on the live page, and holds running out, for tests of every status.
    http.route(M::Post, "/api/live/test/page-cf", [this, claim](const Request &req, Response &res) {
        const AuthUser user = _ctx.auth.require(req.header("authorization"));
        const Json body = requestObject(req.body);
        res.setJson(200, claim(user, liveBodyText(body, "key"), body, "page"));
    });
    http.route(M::Post, "/api/live/test/ordered", [this, onLive](const Request &req, Response &res) {
        const AuthUser user = _ctx.auth.require(req.header("authorization"));
        const Json body = requestObject(req.body);
        const std::string name = liveBodyText(body, "name");
        const std::string phone = liveBodyText(body, "phone");
        res.setJson(200, onLive(user.shopId, liveBodyText(body, "key"), [&](Live &live) {
            // An ordered claim still counts as taken, so no unit becomes free and the queue is not
            // served.
            _impl->db.cached("UPDATE live_claims SET status = 'ordered' WHERE live_key = ? AND status = 'held' "
                             "AND name = ? AND phone = ?")
                    .bindAll(live.key(), name, phone)
                    .run();
            return Json{{"ordered", _impl->db.changes()}};
        }));
    });
    http.route(M::Post, "/api/live/test/expire", [this, clock, onLive](const Request &req, Response &res) {
        const AuthUser user = _ctx.auth.require(req.header("authorization"));
        const Json body = requestObject(req.body);
        res.setJson(200, onLive(user.shopId, liveBodyText(body, "key"), [&](Live &live) {
            _impl->db.cached("UPDATE live_claims SET status = 'expired' WHERE live_key = ? AND status = 'held'")
                    .bindAll(live.key())
                    .run();
            // Read before serveWaiting(), whose own updates would replace the count of the last
            // change.
            const int changed = _impl->db.changes();
            // Expired claims free their units, which go to the queue at once; in a closed live
            // nothing is handed out any more.
            if (live.isOpen())
                _impl->serveWaiting(live, clock->nowMs());
            return Json{{"expired", changed}};
        }));
    });
}

} // namespace server
