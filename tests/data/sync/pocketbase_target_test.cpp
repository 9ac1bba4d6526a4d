// The record and stock targets against a scripted peer, for replies the real server never
// gives (201 or 204 to a PATCH, long bodies, an older error shape) and for what exactly goes
// on the wire (filters, query encoding, paths, headers).

#include "base/clock.h"
#include "core/docstore/argument_error.h"
#include "data/sync/inventory_sync_target.h"
#include "data/sync/pocketbase_realtime.h"
#include "local_core/local_db.h"
#include "local_core/store/outbox_store.h"
#include "local_core/sync/sync_failure.h"
#include "support/async_test.h"
#include "support/stub_server.h"
#include "support/temp_dir_test.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <QCryptographicHash>

#include <deque>
#include <mutex>

namespace {

using base::Json;
using local_core::SyncFailure;

// One request as the peer received it, copied into strings so that it stays readable after the
// reply has gone out. A header or query parameter that was not sent is recorded as an empty
// string, which is how the tests check that one is absent.
struct Seen
{
    // The handler fills these by position, so a reordered or inserted member must be matched
    // there. Here target is the raw request target with its percent-encoding, while filter is the
    // query parameter after httplib has decoded it.
    std::string method, path, target, body, filter, ifMatch, auth, contentType, version, key;
};

// Answers every request from a queue of scripted replies (200 with no items when it runs
// dry) and keeps what it was sent.
class ScriptedPeer
{
public:
    ScriptedPeer()
    {
        auto handle = [this](const httplib::Request &req, httplib::Response &res) {
            // httplib runs handlers on its own threads while the test thread calls reply() and
            // seen(), so one lock covers both containers.
            std::lock_guard guard(_lock);
            // Recording comes before the answer is chosen, so once a target call has returned, its
            // requests are already in seen().
            _seen.push_back({req.method, req.path, req.target, req.body, req.get_param_value("filter"),
                    req.get_header_value("If-Match"), req.get_header_value("Authorization"),
                    req.get_header_value("Content-Type"), req.get_header_value("X-Vexlo-Inventory-Version"),
                    req.get_header_value("Idempotency-Key")});
            // To a lookup this reply means that no such record exists, so a test scripts only the
            // lookups that must find something.
            std::pair<int, std::string> reply{200, R"({"items":[]})"};
            if (!_replies.empty()) {
                reply = _replies.front();
                _replies.pop_front();
            }
            res.status = reply.first;
            res.set_content(reply.second, "application/json");
        };
        // Every path and all three methods draw on the same queue. Replies are handed out strictly
        // in order of arrival, so a test must queue them in the order the target sends its
        // requests, lookups included.
        _stub.get("/.*", handle);
        _stub.post("/.*", handle);
        _stub.patch("/.*", handle);
        _stub.start();
    }

    void reply(int status, std::string body)
    {
        std::lock_guard guard(_lock);
        _replies.emplace_back(status, std::move(body));
    }
    // Returns a copy, so the caller can go through it without the lock. A reference into the
    // result of a bare seen() call would dangle, which is why the tests copy single entries out of
    // it.
    std::vector<Seen> seen()
    {
        std::lock_guard guard(_lock);
        return _seen;
    }
    QString url() const { return QString::fromStdString(_stub.baseUrl()); }

private:
    testsupport::StubServer _stub;
    std::mutex _lock;
    std::deque<std::pair<int, std::string>> _replies;
    std::vector<Seen> _seen;
};

// "kind: message" of the SyncFailure the call raised, "done" when it completed.
QString outcome(QCoro::Task<> task)
{
    // Only a SyncFailure becomes text. An exception of an unrelated type passes through and fails
    // the test, so calls expected to end in a plain base::Error are checked with EXPECT_THROW
    // instead.
    try {
        testsupport::run(std::move(task));
    } catch (const SyncFailure &f) {
        return f.text();
    }
    return QStringLiteral("done");
}

// Builds a list reply holding one record. The payload is dumped to text first, so it travels as a
// JSON string inside the JSON, the same form the target sends.
std::string record(const char *id, const char *updated, const Json &payload)
{
    Json r = {{"id", id}, {"updated", updated}, {"payload", payload.dump()}};
    return Json{{"items", Json::array({r})}}.dump();
}

// Parses twice: the body, then the text in its payload field. A payload sent as an object instead
// of text would throw at get<std::string>().
Json payloadSent(const Seen &s)
{
    return Json::parse(Json::parse(s.body)["payload"].get<std::string>());
}

class PocketBaseTargetTest : public testsupport::TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        store = local_core::LocalDb::open(path(QStringLiteral("store.db")), clock, random);
        target = std::make_unique<data::InventorySyncTarget>(QStringLiteral("tok-1"), peer.url(), *store, 2000);
    }

    const Json order = {{"shopId", "s1"}, {"orderId", "POS-1-abc"}, {"queueNo", 3}, {"dateMs", 1700000000000},
            {"status", "paid"}};
    // The delta is a floating-point value and is written as -2.0. StockMovementRepliesAndKey
    // compares the request body as text, so an integer -2 here would no longer match.
    const Json move = {{"shopId", "s1"}, {"productId", "p1"}, {"delta", -2.0}, {"device", "d1"}};
    // Members are destroyed in reverse order: target goes first, then the store it was built on,
    // then the peer, random source and clock they were given. Keep the dependants below what they
    // use.
    base::ManualClock clock;
    base::SeededRandom random{3};
    ScriptedPeer peer;
    std::unique_ptr<local_core::LocalDb> store;
    std::unique_ptr<data::InventorySyncTarget> target;
};

// One scripted reply and the outcome() text it must lead to. A null expected marks a case whose
// text is too long for the table and is built in the loop.
struct ReplyCase
{
    const char *name;
    int status;
    std::string body;
    const char *expected;
};

// Each case sends the same order again and uses exactly one reply. A uniqueness refusal counts as
// done because the record is already there. 401, 429 and 503 leave the job to be retried, while
// other refusals are permanent and carry the status and body.
TEST_F(PocketBaseTargetTest, CreateRepliesMapToTheirOutcome)
{
    // 250 characters exceed what a permanent failure quotes: the expected text keeps the first 200
    // and ends in an ellipsis.
    const std::string longBody(250, 'x');
    const ReplyCase cases[] = {
            {"created", 201, "{}", "done"},
            {"duplicate, current error shape", 400,
                    R"({"status":400,"message":"Failed.","data":{"order_uid":{"code":"validation_not_unique"}}})", "done"},
            {"duplicate, older error shape", 400,
                    R"({"code":400,"message":"Failed.","data":{"order_uid":{"code":"validation_not_unique"}}})", "done"},
            {"duplicate, database wording", 400, R"({"message":"UNIQUE constraint failed"})", "done"},
            {"other refusal", 400, R"({"status":400,"message":"bad"})",
                    R"(permanent: 400: {"status":400,"message":"bad"})"},
            {"long body is cut", 422, longBody, nullptr},
            {"token refused", 401, "{}", "retryable: ບໍ່ມີສິດ (401) — ຕ້ອງລ໊ອກອິນໃໝ່"},
            {"forbidden is this job's own refusal", 403, "{}", "permanent: 403: {}"},
            {"too many", 429, "{}", "retryable: ເຊີເວີຜິດພາດ 429"},
            {"server fault", 503, "{}", "retryable: ເຊີເວີຜິດພາດ 503"},
    };
    for (const ReplyCase &c : cases) {
        SCOPED_TRACE(c.name);
        peer.reply(c.status, c.body);
        const QString expected = c.expected ? QString::fromUtf8(c.expected)
                                            : QStringLiteral("permanent: 422: ") + QString(200, u'x') + QStringLiteral("…");
        EXPECT_EQ(outcome(target->createOrder(order, QString())), expected);
    }
    const Seen first = peer.seen().front();
    EXPECT_EQ(first.method, "POST");
    EXPECT_EQ(first.path, "/api/collections/orders/records");
    EXPECT_EQ(first.auth, "tok-1");
    EXPECT_EQ(first.contentType, "application/json");
    const Json body = Json::parse(first.body);
    // The record id comes from the shop and the order: a second send is refused as not unique.
    const std::string id = data::PocketBaseTarget::derivedId(QStringLiteral("orders/s1/POS-1-abc")).toStdString();
    EXPECT_EQ(id.size(), 15u);
    // The columns repeat some of the order's fields under the server's names, and payload holds
    // the whole order as text. A field without a column, such as status, reaches the server only
    // through payload.
    EXPECT_EQ(body, (Json{{"order_uid", "POS-1-abc"}, {"shop", "s1"}, {"queue_no", 3}, {"date_ms", 1700000000000},
                             {"payload", order.dump()}, {"id", id}}));
}

// A delete makes two requests, a lookup for the record's id and then the PATCH, so each case
// queues two replies. The uniqueness error that createOrder takes as success is a permanent
// failure here.
TEST_F(PocketBaseTargetTest, PatchAcceptsOnly200)
{
    const ReplyCase cases[] = {
            {"ok", 200, "{}", "done"},
            {"created is no answer to a patch", 201, "{}", "permanent: 201: {}"},
            {"no content", 204, "", "permanent: 204: "},
            {"uniqueness is an ordinary refusal here", 400, R"({"code":"validation_not_unique"})",
                    R"(permanent: 400: {"code":"validation_not_unique"})"},
            {"token refused", 401, "{}", "retryable: ບັນທຶກລົ້ມ 401"},
            {"server fault", 500, "{}", "retryable: ບັນທຶກລົ້ມ 500"},
    };
    const Json del = {{"shopId", "s1"}, {"col", "members"}, {"id", "m1"}};
    for (const ReplyCase &c : cases) {
        SCOPED_TRACE(c.name);
        peer.reply(200, record("rec000000000001", "2025-01-01 00:00:00.000Z", Json::object()));
        peer.reply(c.status, c.body);
        EXPECT_EQ(outcome(target->deleteDoc(del, QString())), QString::fromUtf8(c.expected));
    }
    // Entry 0 is the first case's lookup, so entry 1 is its PATCH.
    const Seen patch = peer.seen().at(1);
    EXPECT_EQ(patch.method, "PATCH");
    EXPECT_EQ(patch.path, "/api/collections/docs/records/rec000000000001");
    EXPECT_EQ(patch.body, R"({"deleted":true})");
    // No revision condition is sent: the body only sets deleted and does not depend on what the
    // lookup returned.
    EXPECT_EQ(patch.ifMatch, "");
}

TEST_F(PocketBaseTargetTest, LookupsAndPagesSendEscapedFiltersWholeEncoded)
{
    // A quote must not close the filter's string, a backslash must not escape the closing
    // quote, and "+", "&" or "#" must reach the server as themselves.
    const QString shop = QStringLiteral("s\"1\\+&#ກ");
    // The expected form after decoding: the quote and the backslash each gain a backslash, and the
    // other characters stay as they are.
    const std::string esc = R"(s\"1\\+&#ກ)";
    const Json del = {{"shopId", shop.toStdString()}, {"col", "members"}, {"id", "m\"1"}};
    // The values are passed as parameters, not captured, because a coroutine copies its parameters
    // into its own frame while captures stay in the lambda object.
    testsupport::run([](data::InventorySyncTarget *t, QString shop, Json del) -> QCoro::Task<> {
        co_await t->fetchOrdersSince(std::nullopt, 50, shop);
        // A cursor is "updated|id", cut at the bar. The quote and backslash in the id part must be
        // escaped like those in the shop.
        co_await t->fetchDocsSince(QStringLiteral("2025-01-01 00:00:00.000Z|abc\"\\"), 50, shop);
        // Without a bar the whole cursor is taken as the updated value and the id is empty, so the
        // filter ends in id>"".
        co_await t->fetchStockMovesSince(QStringLiteral("no-bar"), 500, shop);
        co_await t->deleteDoc(std::move(del), QString());
    }(target.get(), shop, del));
    const std::vector<Seen> seen = peer.seen();
    // The queue is empty, so every lookup finds nothing. deleteDoc therefore stops after its
    // lookup, which makes four requests and no PATCH.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].path, "/api/collections/orders/records");
    EXPECT_EQ(seen[0].filter, "shop=\"" + esc + "\"");
    EXPECT_EQ(seen[0].target.substr(0, seen[0].target.find("&filter=")),
            "/api/collections/orders/records?perPage=50&sort=updated%2Cid");
    EXPECT_NE(seen[0].target.find("&skipTotal=1"), std::string::npos);
    EXPECT_EQ(seen[0].auth, "tok-1");
    // The filter matches the sort by updated, then id: later records, or those with the same
    // updated value and a greater id. Comparing updated alone would skip or repeat records that
    // share a timestamp at a page boundary.
    EXPECT_EQ(seen[1].filter,
            "shop=\"" + esc + R"(" && (updated>"2025-01-01 00:00:00.000Z" || (updated="2025-01-01 00:00:00.000Z" && id>"abc\"\\")))");
    EXPECT_EQ(seen[2].path, "/api/collections/stock_moves/records");
    EXPECT_NE(seen[2].target.find("perPage=500"), std::string::npos);
    EXPECT_EQ(seen[2].filter, "shop=\"" + esc + R"(" && (updated>"no-bar" || (updated="no-bar" && id>"")))");
    EXPECT_EQ(seen[3].filter, "doc_uid=\"" + esc + R"(/members/m\"1")");
    EXPECT_NE(seen[3].target.find("perPage=1"), std::string::npos);
}

TEST_F(PocketBaseTargetTest, PulledRecordsDecodeTheirPayloadAndCursor)
{
    // Four payload forms: JSON text, a plain object, text of an array, and text that does not
    // parse. The first two are decoded; the last two become an empty object, and the record still
    // arrives with its cursor. Missing fields take defaults, a date of 0 and no queue number.
    const Json items = Json::array({
            {{"id", "r1"}, {"updated", "u1"}, {"order_uid", "o1"}, {"shop", "s1"}, {"date_ms", 1700000000123.9},
                    {"queue_no", 4}, {"payload", R"({"status":"paid"})"}, {"deleted", true}},
            {{"id", "r2"}, {"updated", "u2"}, {"payload", {{"status", "void"}}}, {"deleted", "yes"}},
            {{"id", "r3"}, {"payload", "[1,2]"}},
            {{"id", "r4"}, {"updated", "u4"}, {"payload", "not json"}},
    });
    peer.reply(200, Json{{"items", items}}.dump());
    const auto orders = testsupport::run(target->fetchOrdersSince(std::nullopt, 50, QStringLiteral("s1")));
    ASSERT_EQ(orders.size(), 4u);
    EXPECT_EQ(orders[0].orderUid, QStringLiteral("o1"));
    // The fraction of 1700000000123.9 is dropped, not rounded up.
    EXPECT_EQ(orders[0].dateMs, 1700000000123);
    EXPECT_EQ(orders[0].queueNo, 4);
    EXPECT_EQ(orders[0].payload, (Json{{"status", "paid"}}));
    EXPECT_TRUE(orders[0].deleted);
    EXPECT_EQ(orders[0].cursor, QStringLiteral("u1|r1"));
    EXPECT_EQ(orders[1].payload, (Json{{"status", "void"}}));
    // The text "yes" does not count as deleted, unlike the boolean true in the first record.
    EXPECT_FALSE(orders[1].deleted);
    EXPECT_EQ(orders[1].dateMs, 0);
    EXPECT_FALSE(orders[1].queueNo);
    EXPECT_EQ(orders[2].payload, Json::object());
    EXPECT_EQ(orders[2].cursor, QStringLiteral("|r3"));
    EXPECT_EQ(orders[3].payload, Json::object());

    peer.reply(200, "<html>");
    EXPECT_THROW(testsupport::run(target->fetchDocsSince(std::nullopt, 50, QStringLiteral("s1"))), base::Error);
    peer.reply(404, "{}");
    // The wrapper drops the fetched records, since outcome() takes a task without a result.
    EXPECT_EQ(outcome([](data::InventorySyncTarget *t) -> QCoro::Task<> {
        co_await t->fetchDocsSince(std::nullopt, 50, QStringLiteral("s1"));
    }(target.get())),
            QStringLiteral("permanent: 404: {}"));
}

TEST_F(PocketBaseTargetTest, OrderUpdateMergesOverTheStoredPayload)
{
    const Json update = {{"shopId", "s1"}, {"orderId", "POS-1-abc"}, {"status", "void"}};
    // Not on the server yet: wait for the create.
    EXPECT_EQ(outcome(target->updateOrder(update, QString())), QStringLiteral("retryable: ບິນຍັງບໍ່ຂຶ້ນຄລາວ — ລໍຄິວສົ່ງກ່ອນ"));
    // For the same missing order an update must wait, but a delete is done at once because there
    // is nothing to remove.
    EXPECT_EQ(outcome(target->deleteOrder(update, QString())), QStringLiteral("done"));
    EXPECT_EQ(peer.seen().size(), 2u); // two lookups, no write

    peer.reply(200, record("rec000000000002", "u1", {{"status", "paid"}, {"total", 5000}}));
    peer.reply(500, "{}");
    EXPECT_EQ(outcome(target->updateOrder(update, QString())), QStringLiteral("retryable: ແກ້ບິນລົ້ມ 500"));
    const Seen patch = peer.seen().back();
    EXPECT_EQ(patch.path, "/api/collections/orders/records/rec000000000002");
    EXPECT_EQ(Json::parse(patch.body).size(), 1u);
    // The update's fields win and the others survive: status goes from paid to void, total stays
    // 5000, and shopId and orderId are added.
    EXPECT_EQ(payloadSent(patch), (Json{{"status", "void"}, {"total", 5000}, {"shopId", "s1"}, {"orderId", "POS-1-abc"}}));

    // A stored payload that is text of something other than a map is not merged over.
    peer.reply(200, Json{{"items", Json::array({{{"id", "r"}, {"payload", "[1]"}}})}}.dump());
    EXPECT_THROW(testsupport::run(target->updateOrder(update, QString())), base::Error);
}

TEST_F(PocketBaseTargetTest, ChangesBetweenReadAndWriteAreNotLost)
{
    // A merge put over a record another device created between our lookup and our create:
    // the create is refused as not unique, the target reads again and merges over it.
    const Json put = {{"shopId", "s1"}, {"col", "members"}, {"id", "m1"}, {"data", {{"a", 1}}},
            {"mergeKeys", {"a", "b"}}};
    // The four replies in order: an empty lookup, the refused create, a second lookup that finds
    // the other device's record, and the accepted PATCH.
    peer.reply(200, R"({"items":[]})");
    peer.reply(400, R"({"status":400,"data":{"doc_uid":{"code":"validation_not_unique"}}})");
    peer.reply(200, record("rec000000000004", "u3", {{"a", 0}, {"b", 2}, {"c", 3}}));
    peer.reply(200, "{}");
    EXPECT_EQ(outcome(target->putDoc(put, QStringLiteral("dev:7:ab"))), QStringLiteral("done"));
    std::vector<Seen> seen = peer.seen();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(payloadSent(seen[1]), (Json{{"a", 1}}));
    // The create names an id of its own, the same for every send of the document.
    EXPECT_EQ(Json::parse(seen[1].body)["id"], data::PocketBaseTarget::derivedId(QStringLiteral("docs/s1/members/m1")).toStdString());
    // Reads carry no idempotency key. The create and the PATCH after it carry the same one, the
    // job's reference.
    EXPECT_EQ(seen[0].key, "");
    EXPECT_EQ(seen[1].key, "dev:7:ab");
    EXPECT_EQ(seen[3].method, "PATCH");
    // The PATCH is conditional on the updated value that the second lookup returned, in quotes, so
    // a record changed since then answers 412 instead of being overwritten.
    EXPECT_EQ(seen[3].ifMatch, "\"u3\"");
    EXPECT_EQ(seen[3].key, "dev:7:ab");
    // The stored payload was a 0, b 2, c 3. Both a and b are merge keys: a takes the new value 1,
    // b is removed because the data has no value for it, and c is untouched because it is not a
    // merge key.
    EXPECT_EQ(Json::parse(seen[3].body),
            (Json{{"doc_uid", "s1/members/m1"}, {"shop", "s1"}, {"col", "members"}, {"doc_id", "m1"},
                    {"payload", R"({"a":1,"c":3})"}, {"deleted", false},
                    {"writes", Json::array({data::PocketBaseTarget::derivedId(QStringLiteral("write/dev:7:ab")).toStdString()})}}));

    // A record that keeps changing gives up for this pass.
    for (int i = 0; i < data::PocketBaseTarget::kWriteAttempts; ++i) {
        // Each attempt uses a lookup and a 412. The queue holds exactly kWriteAttempts such pairs,
        // so a further attempt would get the peer's default 200 instead of the 412 expected below.
        peer.reply(200, record("rec000000000003", "u", {{"a", 1}}));
        peer.reply(412, "{}");
    }
    EXPECT_EQ(outcome(target->putDoc(put, QString())), QStringLiteral("retryable: ບັນທຶກລົ້ມ 412"));
}

TEST_F(PocketBaseTargetTest, UserProfilesPatchOnlyTheirFourFields)
{
    const Json put = {{"shopId", "s1"}, {"col", "root:users"}, {"id", "uid00000000001"},
            {"data", {{"name", "Noy"}, {"email", "n@shop.la"}, {"lastLogin", {{"__ts", 0}}}, {"pin", "1234"}}}};
    peer.reply(200, "{}");
    EXPECT_EQ(outcome(target->putDoc(put, QString())), QStringLiteral("done"));
    // With only email left there is nothing to send, so the call completes without a request. The
    // calls on root:shops below complete the same way, which is why seen holds a single entry at
    // the end.
    Json nothing = put;
    nothing["data"] = {{"email", "n@shop.la"}};
    EXPECT_EQ(outcome(target->putDoc(nothing, QString())), QStringLiteral("done"));
    Json other = put;
    other["col"] = "root:shops";
    EXPECT_EQ(outcome(target->putDoc(other, QString())), QStringLiteral("done"));
    EXPECT_EQ(outcome(target->incDocField(other, QString())), QStringLiteral("done"));
    EXPECT_EQ(outcome(target->deleteDoc(other, QString())), QStringLiteral("done"));

    const std::vector<Seen> seen = peer.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "PATCH");
    EXPECT_EQ(seen[0].path, "/api/collections/users/records/uid00000000001");
    // email and pin are left out, and the {"__ts": 0} wrapper becomes the ISO time of millisecond
    // 0.
    EXPECT_EQ(seen[0].body, R"({"name":"Noy","lastLogin":"1970-01-01T00:00:00.000Z"})");

    EXPECT_EQ(data::PocketBaseTarget::pbValue(Json{{"__ts", 1735689600123}}), Json("2025-01-01T00:00:00.123Z"));
    // Only a numeric __ts is converted; one holding text is returned unchanged.
    EXPECT_EQ(data::PocketBaseTarget::pbValue(Json{{"__ts", "1"}}), (Json{{"__ts", "1"}}));
}

TEST_F(PocketBaseTargetTest, StockMovementRepliesAndKey)
{
    // Stock refusals quote up to 300 characters and add no ellipsis. A body of 300 is kept whole
    // and one of 301 loses its final z, so both null cases expect the same text.
    const std::string b300(300, 'y');
    const ReplyCase cases[] = {
            {"stored", 200, "{}", "done"},
            {"created", 201, "{}", "done"},
            {"already held under its key", 400,
                    R"({"status":400,"data":{"movementKey":{"code":"validation_not_unique"}}})", "done"},
            {"other refusal", 400, R"({"status":400})", R"(permanent: Stock sync 400: {"status":400})"},
            {"300 characters whole", 422, b300, nullptr},
            {"301 characters lose the last", 422, b300 + "z", nullptr},
            {"token refused", 401, "{}", "retryable: Stock sync 401"},
            {"too many", 429, "{}", "retryable: Stock sync 429"},
            {"server fault", 502, "{}", "retryable: Stock sync 502"},
    };
    for (const ReplyCase &c : cases) {
        SCOPED_TRACE(c.name);
        peer.reply(c.status, c.body);
        const QString expected = c.expected ? QString::fromUtf8(c.expected)
                                            : QStringLiteral("permanent: Stock sync 422: ") + QString(300, u'y');
        EXPECT_EQ(outcome(target->applyStockDelta(move, QStringLiteral("s1/p1#7"))), expected);
    }
    const std::vector<Seen> seen = peer.seen();
    // Written out instead of computed with movementKey, so a change in how the key is formed fails
    // here and does not alter both sides of the comparison.
    const std::string key = "8426c42e838e95a20dff5e2d8ea9de4f29dff174fd863d3c6084445c2b47a493";
    EXPECT_EQ(seen[0].path, "/api/collections/stock_moves/records");
    EXPECT_EQ(seen[0].version, "1");
    EXPECT_EQ(seen[0].auth, "tok-1");
    const std::string id = data::PocketBaseTarget::derivedId(QStringLiteral("stock_moves/") + QString::fromStdString(key))
                                   .toStdString();
    // Compared as text, so the order of the fields and the form of the number are fixed too. The
    // record id is derived from the movement key, so a job sent again names the same record.
    EXPECT_EQ(seen[0].body, R"({"id":")" + id + R"(","shop":"s1","product":"p1","delta":-2.0,"device":"d1","movementKey":")"
                                    + key + R"("})");
    EXPECT_EQ(Json::parse(seen[1].body)["movementKey"], key); // the same job sent again: the same key
    // The key is the SHA-256, in hex, of the compact JSON array of device and job reference.
    EXPECT_EQ(data::InventorySyncTarget::movementKey(QStringLiteral("d1"), QStringLiteral("s1/p2#8")),
            QString::fromLatin1(QCryptographicHash::hash(R"(["d1","s1/p2#8"])", QCryptographicHash::Sha256).toHex()));
}

TEST_F(PocketBaseTargetTest, StockMovementWithoutRefIdTakesTheWaitingJobs)
{
    // With an empty reference the target looks for the job in the store's outbox, so one must be
    // waiting there. The key then comes from the store's device id and that job's reference, as if
    // the reference had been passed.
    store->outbox().enqueueStockDelta(QStringLiteral("s1"), QStringLiteral("p1"), -2.0);
    const local_core::OutboxEntry job = store->outbox().outboxTake(1).front();
    EXPECT_EQ(outcome(target->applyStockDelta(job.payload, QString())), QStringLiteral("done"));
    EXPECT_EQ(QString::fromStdString(Json::parse(peer.seen().back().body)["movementKey"].get<std::string>()),
            data::InventorySyncTarget::movementKey(store->deviceId(), job.refId));
    // No such job: an ordinary error, nothing sent.
    EXPECT_THROW(testsupport::run(target->applyStockDelta(move, QString())), base::Error);
    EXPECT_EQ(peer.seen().size(), 1u);
}

TEST_F(PocketBaseTargetTest, RequestsGoToTheServerRootWhateverPathTheAddressHas)
{
    auto t = std::make_unique<data::InventorySyncTarget>(
            QStringLiteral("tok"), peer.url() + QStringLiteral("/pb/base/?x=1#frag"), *store, 2000);
    EXPECT_EQ(outcome(t->createOrder(order, QString())), QStringLiteral("done"));
    // target is the raw request target, so equality shows that the address's path, query and
    // fragment were all dropped.
    EXPECT_EQ(peer.seen().back().target, "/api/collections/orders/records");
}

TEST_F(PocketBaseTargetTest, AddressGuardRefusesCloudHostsOtherSchemesAndPlainHttpAcrossTheInternet)
{
    // In order: cloud hosts, including a deeper subdomain, then a scheme other than HTTP, plain
    // HTTP to a public name, and text that is no address. Both constructors must throw, so a bad
    // address fails before any request is made.
    const char *refused[] = {"https://firestore.googleapis.com", "https://x.firebaseio.com", "https://a.b.google.com",
            "ftp://127.0.0.1:8090", "http://shop.example.com", "not an address"};
    for (const char *url : refused) {
        SCOPED_TRACE(url);
        EXPECT_THROW(data::InventorySyncTarget(QStringLiteral("t"), QString::fromUtf8(url), *store), core::ArgumentError);
        base::ManualClock clock;
        EXPECT_THROW(data::PocketBaseRealtime(QString::fromUtf8(url), [] {}, clock), core::ArgumentError);
    }
    // HTTPS is accepted for a public name, plain HTTP for a loopback or private network address.
    for (const char *url : {"https://shop.example.com", "http://127.0.0.1:8090", "http://192.168.1.20:8090"}) {
        SCOPED_TRACE(url);
        EXPECT_NO_THROW(data::InventorySyncTarget(QStringLiteral("t"), QString::fromUtf8(url), *store));
    }
}

} // namespace
