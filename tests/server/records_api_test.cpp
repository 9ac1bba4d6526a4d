// The record API over real HTTP against the vexlo-server binary.

#include "support/async_test.h"
#include "support/server_process.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QRegularExpression>

#include <set>

namespace {

using base::Json;
using testsupport::ServerAccount;
using testsupport::ServerProcess;

// Starts one server process for the whole suite with two shop owners, `a` and `b`, then sends it
// HTTP requests and checks the status, the body and what is stored afterwards. Records of earlier
// tests are still there when a later one runs, so keys come from uniq() and lists are narrowed by
// a filter. Requests go out with the token of `a` unless a test needs a second shop, which is what
// `b` is for. Two tests restart the server in place and go on with the same accounts, so data and
// tokens must outlive the process.
class RecordsApi : public testing::Test
{
protected:
    // Runs once, before the first test. The accounts are made through the server, so it has to be
    // up first.
    static void SetUpTestSuite()
    {
        server = std::make_unique<ServerProcess>();
        a = server->createShopOwner();
        b = server->createShopOwner();
    }
    // Destroys the process object while the test framework is still running, not during static
    // destruction at exit.
    static void TearDownTestSuite() { server.reset(); }

    // A body that does not parse becomes a null Json, so an empty optional is never dereferenced
    // and expectErrorShape() can fail with the raw text.
    static Json body(const base::HttpReply &r)
    {
        auto j = r.json();
        return j ? *j : Json();
    }
    static QString records(const char *collection) { return QStringLiteral("/api/collections/%1/records").arg(collection); }
    // The query is appended as it stands. Its `&` and `=` must stay separators, so only the values
    // may go through q(), never the whole query.
    static QString list(const char *collection, const QString &query)
    {
        return records(collection) + "?" + query;
    }
    // A filter as a query value: every character that is not plain is percent-encoded.
    static QString q(const QString &filter) { return QString::fromUtf8(QUrl::toPercentEncoding(filter)); }
    // One counter serves all prefixes and tests: uniq("INV-") followed by uniq("d") could give
    // INV-7 and d8. The number alone keeps keys apart within the run.
    static std::string uniq(const char *prefix)
    {
        static int n = 0;
        return std::string(prefix) + std::to_string(++n);
    }
    // The ASSERT leaves only this helper, and the calling test goes on. It must come before the
    // value() calls, which need an object.
    static void expectErrorShape(const base::HttpReply &r, int status)
    {
        EXPECT_EQ(r.status, status);
        const Json j = body(r);
        ASSERT_TRUE(j.is_object()) << r.body.toStdString();
        // The body repeats the HTTP status. A missing field reads as 0 and so fails the
        // comparison.
        EXPECT_EQ(j.value("status", 0), status);
        EXPECT_TRUE(j.value("message", Json()).is_string());
        EXPECT_TRUE(j.value("data", Json()).is_object());
    }

    // The framework builds a new fixture object for each test, so the server and accounts have to
    // be static to be shared.
    static inline std::unique_ptr<ServerProcess> server;
    static inline ServerAccount a, b;
};

// Matches times such as 2025-01-01 10:00:00.123Z. Every part has a fixed width, largest unit
// first, so comparing two of these strings as text also compares them as times; the tests below
// rely on that.
const QRegularExpression kTimeForm(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"));

TEST_F(RecordsApi, CreateAnswersTheStoredRecord)
{
    const auto r = server->post(records("orders"),
                                Json{{"order_uid", uniq("INV-")}, {"shop", a.shopId.toStdString()}, {"queue_no", 7},
                                     {"date_ms", 1735725600123}, {"payload", "{\"total\":15000.0}"}},
                                a.token);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    const Json rec = body(r);
    // No id was sent, so this one is the server's own.
    EXPECT_EQ(rec["id"].get<std::string>().size(), 15u);
    EXPECT_EQ(rec["collectionName"], "orders");
    EXPECT_EQ(rec["shop"], a.shopId.toStdString());
    EXPECT_EQ(rec["queue_no"], 7);
    // The value is larger than 32 bits can hold, so a narrowing anywhere on the way to storage and
    // back would show here.
    EXPECT_EQ(rec["date_ms"], 1735725600123);
    EXPECT_EQ(rec["payload"], "{\"total\":15000.0}"); // text stays text
    EXPECT_TRUE(kTimeForm.match(QString::fromStdString(rec["created"])).hasMatch()) << rec["created"];
    EXPECT_EQ(rec["created"], rec["updated"]);

    // A create that names no shop is the writer's.
    const Json own = server->createRecord("docs", Json{{"doc_uid", uniq("d")}}, a.token);
    EXPECT_EQ(own["shop"], a.shopId.toStdString());
}

TEST_F(RecordsApi, SecondCreateOfAUniqueKeyAnswersNotUnique)
{
    struct Case
    {
        const char *collection;
        const char *field;
    };
    for (const Case &c : {Case{"orders", "order_uid"}, Case{"docs", "doc_uid"}, Case{"stock_moves", "movementKey"}}) {
        SCOPED_TRACE(c.collection);
        // One body serves all three collections, so `delta` goes along to orders and docs as well.
        const Json fields{{c.field, uniq("key-")}, {"delta", -1}};
        base::HttpRequest req;
        req.method = "POST";
        req.url = server->url(records(c.collection));
        req.setJson(fields);
        req.setHeader("Authorization", a.token.toUtf8());
        // Sent for all three collections. The post for `b` below carries no such header and is
        // still expected to succeed; the value 2 is refused in StockMovesNameTheirProtocolVersion.
        req.setHeader("X-Vexlo-Inventory-Version", "1");
        EXPECT_EQ(server->send(req).status, 200);
        // The very same request goes out twice, so the second can only fail because the key is
        // already stored.
        const auto again = server->send(req);
        expectErrorShape(again, 400);
        EXPECT_EQ(body(again)["data"][c.field]["code"], "validation_not_unique");
        // The same key in another shop is another record.
        EXPECT_EQ(server->post(records(c.collection), fields, b.token).status, 200);
    }
}

// An id taken in another shop is refused like any id the server will not take: the answer
// does not say that the id exists elsewhere.
TEST_F(RecordsApi, AnIdOfAnotherShopIsRefusedWithoutSayingSo)
{
    const Json mine = server->createRecord("orders", Json{{"order_uid", uniq("id-")}}, a.token);
    const std::string id = mine["id"];
    // The order_uid is a new one, which leaves the id as the only clash.
    const auto theirs = server->post(records("orders"), Json{{"id", id}, {"order_uid", uniq("id-")}}, b.token);
    expectErrorShape(theirs, 400);
    EXPECT_EQ(body(theirs)["data"]["id"]["code"], "validation_invalid_id");
    // Searches the raw body, so the telling code may not appear under another field or in the
    // message either.
    EXPECT_FALSE(theirs.body.contains("not_unique"));
    // The counterpart: within its own shop the same id is openly reported as taken.
    const auto again = server->post(records("orders"), Json{{"id", id}, {"order_uid", uniq("id-")}}, a.token);
    EXPECT_EQ(body(again)["data"]["id"]["code"], "validation_not_unique");
}

TEST_F(RecordsApi, ViewChangeAndDeleteOneRecord)
{
    const Json rec = server->createRecord("orders", Json{{"order_uid", uniq("INV-")}, {"payload", "{}"}}, a.token);
    const QString one = records("orders") + "/" + QString::fromStdString(rec["id"]);

    auto got = server->get(one, a.token);
    ASSERT_EQ(got.status, 200);
    // Compares the whole record, so a view must give exactly what the create answered, times
    // included.
    EXPECT_EQ(body(got), rec);

    // Writing `created` is not an error: the patch answers 200 and the value is dropped.
    const auto patched = server->patch(one, Json{{"deleted", true}, {"created", "1999-01-01 00:00:00.000Z"}}, a.token);
    ASSERT_EQ(patched.status, 200);
    const Json p = body(patched);
    EXPECT_EQ(p["deleted"], true);
    EXPECT_EQ(p["order_uid"], rec["order_uid"]); // other fields stay
    EXPECT_EQ(p["created"], rec["created"]);     // server-owned times cannot be written
    // Strictly later, even when the create and the patch fall within the same millisecond.
    EXPECT_GT(p["updated"].get<std::string>(), rec["updated"].get<std::string>());

    EXPECT_EQ(server->del(one, a.token).status, 204);
    // Once deleted, the record answers 404 to view, change and a second delete alike, in the same
    // shape as an unknown collection or path.
    expectErrorShape(server->get(one, a.token), 404);
    expectErrorShape(server->patch(one, Json{{"x", 1}}, a.token), 404);
    expectErrorShape(server->del(one, a.token), 404);
    expectErrorShape(server->get(records("nope"), a.token), 404);
    expectErrorShape(server->get("/api/nothing/here", a.token), 404);
}

TEST_F(RecordsApi, ListAnswersPagesInTheRecordApiShape)
{
    const std::string tag = uniq("list-");
    // Created as 3, 1, 2, which is neither rising nor falling in either direction, so a sorted
    // answer cannot come from the order of creation.
    for (int at : {3, 1, 2})
        server->createRecord("orders", Json{{"order_uid", uniq("rank-")}, {"tag", tag}, {"rank", at}}, a.token);
    const QString filter = q(QStringLiteral("tag=\"%1\"").arg(QString::fromStdString(tag)));

    // Three records at two per page give two pages, and the falling sort puts ranks 3 and 2 on the
    // first.
    auto r = server->get(list("orders", "page=1&perPage=2&sort=-rank,-created&filter=" + filter), a.token);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    Json j = body(r);
    EXPECT_EQ(j["page"], 1);
    EXPECT_EQ(j["perPage"], 2);
    EXPECT_EQ(j["totalItems"], 3);
    EXPECT_EQ(j["totalPages"], 2);
    ASSERT_EQ(j["items"].size(), 2u);
    EXPECT_EQ(j["items"][0]["rank"], 3);
    EXPECT_EQ(j["items"][1]["rank"], 2);

    // With skipTotal both counts read -1, yet paging still works: page two holds the one record
    // left, rank 1.
    j = body(server->get(list("orders", "page=2&perPage=2&sort=-rank&skipTotal=1&filter=" + filter), a.token));
    EXPECT_EQ(j["totalItems"], -1);
    EXPECT_EQ(j["totalPages"], -1);
    ASSERT_EQ(j["items"].size(), 1u);
    EXPECT_EQ(j["items"][0]["rank"], 1);
}

TEST_F(RecordsApi, AnotherShopsRecordsNeverShow)
{
    const std::string tag = uniq("iso-");
    server->createRecord("orders", Json{{"order_uid", uniq("A-")}, {"tag", tag}}, a.token);
    const Json theirs = server->createRecord("orders", Json{{"order_uid", uniq("B-")}, {"tag", tag}}, b.token);
    const QString A = a.shopId, B = b.shopId;

    // The first filter is true for every record of any shop, so it would list everything if the
    // shop limit were not applied on top of it. The others aim at the other shop by its id, by
    // exclusion, by record id and by a shared tag.
    const QString filters[] = {
            QStringLiteral("shop = \"%1\" || shop != \"%1\"").arg(A),
            QStringLiteral("shop = \"%1\"").arg(B),
            QStringLiteral("shop != \"%1\"").arg(A),
            QStringLiteral("id = \"%1\"").arg(QString::fromStdString(theirs["id"])),
            QStringLiteral("tag = \"%1\"").arg(QString::fromStdString(tag)),
    };
    for (const QString &f : filters) {
        SCOPED_TRACE(f.toStdString());
        const Json j = body(server->get(list("orders", "perPage=500&filter=" + q(f)), a.token));
        // An error body has no items array, so this keeps a refused filter from passing as a list
        // without foreign records. An empty list is a valid answer here.
        ASSERT_TRUE(j["items"].is_array());
        for (const auto &item : j["items"])
            EXPECT_EQ(item["shop"], A.toStdString());
    }
    // Two stored records carry this tag, one per shop. A total of 1 shows that the count is
    // limited to the shop too, not just the items.
    const Json tagged = body(server->get(list("orders", "filter=" + q(QStringLiteral("tag = \"%1\"").arg(QString::fromStdString(tag)))), a.token));
    EXPECT_EQ(tagged["totalItems"], 1);

    const QString one = records("orders") + "/" + QString::fromStdString(theirs["id"]);
    // The answer is 404 and not 403, the same as for an id that was never given out.
    EXPECT_EQ(server->get(one, a.token).status, 404);
    EXPECT_EQ(server->patch(one, Json{{"deleted", true}}, a.token).status, 404);
    EXPECT_EQ(server->del(one, a.token).status, 404);
    EXPECT_EQ(body(server->get(one, b.token)).value("deleted", false), false);
}

TEST_F(RecordsApi, WritesNamingAnotherShopAreForbidden)
{
    const Json fields{{"order_uid", uniq("X-")}, {"shop", b.shopId.toStdString()}};
    // Unlike a foreign record, which is simply not found, naming a foreign shop in the fields is
    // answered with 403, on create and on change alike.
    expectErrorShape(server->post(records("orders"), fields, a.token), 403);
    const Json mine = server->createRecord("orders", Json{{"order_uid", uniq("M-")}}, a.token);
    const QString one = records("orders") + "/" + QString::fromStdString(mine["id"]);
    expectErrorShape(server->patch(one, Json{{"shop", b.shopId.toStdString()}}, a.token), 403);
    EXPECT_EQ(body(server->get(one, a.token))["shop"], a.shopId.toStdString());
    // Naming one's own shop is fine.
    EXPECT_EQ(server->patch(one, Json{{"shop", a.shopId.toStdString()}, {"n", 1}}, a.token).status, 200);
}

TEST_F(RecordsApi, EveryRecordCallNeedsAValidToken)
{
    const Json mine = server->createRecord("orders", Json{{"order_uid", uniq("T-")}}, a.token);
    const QString one = records("orders") + "/" + QString::fromStdString(mine["id"]);
    // No token, a meaningless one, a valid one with a character added, and the Bearer prefix with
    // nothing after it.
    for (const QString &token : {QString(), QStringLiteral("garbage"), a.token + "x", QStringLiteral("Bearer ")}) {
        SCOPED_TRACE(token.toStdString());
        expectErrorShape(server->get(records("orders"), token), 401);
        expectErrorShape(server->post(records("orders"), Json{{"order_uid", uniq("U-")}}, token), 401);
        expectErrorShape(server->get(one, token), 401);
        expectErrorShape(server->patch(one, Json{{"n", 1}}, token), 401);
        expectErrorShape(server->del(one, token), 401);
        // The audit batch has a route of its own outside the collections, so its token check is
        // tried separately.
        expectErrorShape(server->post("/api/vexlo/audit", Json{{"entries", Json::array()}}, token), 401);
    }
    // The same token is accepted with the prefix; the other tests send it bare.
    EXPECT_EQ(server->get(one, "Bearer " + a.token).status, 200);
}

TEST_F(RecordsApi, MalformedFiltersAndBodiesAre400)
{
    // In turn: a missing operand, an open string, an unbalanced parenthesis each way, operators
    // that do not exist, a trailing && and an unknown @ name.
    for (const char *f : {"shop =", "shop = \"x", "(a = 1", "a = 1)", "a === 1", "a = 1 && ", "a ~~ 1", "a = @now"}) {
        SCOPED_TRACE(f);
        expectErrorShape(server->get(list("orders", "filter=" + q(QString::fromUtf8(f))), a.token), 400);
    }
    // A sort takes field names only, so the semicolon makes this one invalid.
    expectErrorShape(server->get(list("orders", "sort=" + q("updated;drop")), a.token), 400);

    base::HttpRequest req;
    req.method = "POST";
    req.url = server->url(records("orders"));
    // Set as raw bytes, because setJson() starts from a Json value and could not send broken text.
    // The second body, [1,2], does parse but is not an object.
    req.body = "{not json";
    req.contentType = "application/json";
    req.setHeader("Authorization", a.token.toUtf8());
    expectErrorShape(server->send(req), 400);
    req.body = "[1,2]";
    expectErrorShape(server->send(req), 400);
}

TEST_F(RecordsApi, StockMovesNameTheirProtocolVersion)
{
    base::HttpRequest req;
    req.method = "POST";
    req.url = server->url(records("stock_moves"));
    req.setJson(Json{{"product", "p1"}, {"delta", 2.0}, {"device", "d1"}, {"movementKey", uniq("mk")}});
    req.setHeader("Authorization", a.token.toUtf8());
    req.setHeader("X-Vexlo-Inventory-Version", "2");
    expectErrorShape(server->send(req), 400);
}

TEST_F(RecordsApi, AuditLogCannotBeRewritten)
{
    // Adding an entry is allowed, while changing or deleting it is forbidden even to the shop that
    // wrote it.
    const Json entry = server->createRecord("audit_log", Json{{"kind", "stock"}}, a.token);
    const QString one = records("audit_log") + "/" + QString::fromStdString(entry["id"]);
    expectErrorShape(server->patch(one, Json{{"kind", "none"}}, a.token), 403);
    expectErrorShape(server->del(one, a.token), 403);
}

TEST_F(RecordsApi, ConcurrentWritesGetDistinctIncreasingTimes)
{
    // A QNetworkAccessManager opens only a few connections to one host at a time, so four of them
    // let more requests overlap.
    QNetworkAccessManager nams[4];
    std::vector<QCoro::Task<base::HttpReply>> tasks;
    for (int i = 0; i < 60; ++i) {
        base::HttpRequest req;
        req.method = "POST";
        req.url = server->url(records("orders"));
        req.setJson(Json{{"order_uid", uniq("C-")}, {"batch", "concurrent"}});
        req.setHeader("Authorization", a.token.toUtf8());
        // Only collected here and awaited in the loop after, so that the requests are under way
        // together rather than one by one.
        tasks.push_back(base::send(nams[i % 4], req));
    }
    std::set<std::string> times;
    for (auto &t : tasks) {
        const auto r = testsupport::run(std::move(t));
        ASSERT_EQ(r.status, 200);
        times.insert(body(r)["updated"].get<std::string>());
    }
    // The set drops duplicates, so 60 entries mean that no two writes share a time.
    EXPECT_EQ(times.size(), 60u);
    // A cursor walk in (updated, id) order sees them in the order of their times.
    const Json j = body(server->get(list("orders", "perPage=500&sort=updated,id&filter=" + q("batch=\"concurrent\"")), a.token));
    // The empty string sorts before any time, so the first item passes. After that each time must
    // be strictly greater, which means the id is never needed to break a tie.
    std::string prev;
    for (const auto &item : j["items"]) {
        EXPECT_GT(item["updated"].get<std::string>(), prev);
        prev = item["updated"];
    }
}

TEST_F(RecordsApi, DataAndTokensSurviveARestart)
{
    const Json mine = server->createRecord("docs", Json{{"doc_uid", uniq("keep-")}}, a.token);
    server->restart();
    const auto got = server->get(records("docs") + "/" + QString::fromStdString(mine["id"]), a.token);
    ASSERT_EQ(got.status, 200);
    EXPECT_EQ(body(got), mine);
    const Json next = server->createRecord("docs", Json{{"doc_uid", uniq("after-")}}, a.token);
    // Times keep rising across the restart, so a reader that remembers the last `updated` it saw
    // does not miss the new record.
    EXPECT_GT(next["updated"].get<std::string>(), mine["updated"].get<std::string>());
}

// A client's retry after a lost reply names the key of its first send: the server answers
// with the first outcome and applies nothing, also after a crash, and only in that shop.
TEST_F(RecordsApi, RepeatedIdempotencyKeyAnswersTheFirstOutcome)
{
    // Sends one write and leaves out the key or the If-Match header when its argument is empty.
    // The If-Match value is an `updated` time put in double quotes, as an entity tag is.
    auto write = [](QByteArray method, const QString &path, const Json &fields, const ServerAccount &who,
                     const std::string &key, const std::string &ifMatch = {}) {
        base::HttpRequest r;
        r.method = method;
        r.url = server->url(path);
        r.setJson(fields);
        r.setHeader("Authorization", who.token.toUtf8());
        if (!key.empty())
            r.setHeader("Idempotency-Key", QByteArray::fromStdString(key));
        if (!ifMatch.empty())
            r.setHeader("If-Match", QByteArray::fromStdString('"' + ifMatch + '"'));
        return server->send(std::move(r));
    };
    const std::string create = uniq("dev-1:");
    const auto first = write("POST", records("docs"), Json{{"doc_uid", uniq("idem-")}, {"n", 1}}, a, create);
    ASSERT_EQ(first.status, 200) << first.body.toStdString();
    const Json doc = body(first);
    const QString one = records("docs") + "/" + QString::fromStdString(doc["id"]);
    // The retry carries a different doc_uid and still gets the first record back, so it is the key
    // that decides and not the body.
    const auto again = write("POST", records("docs"), Json{{"doc_uid", uniq("idem-")}, {"n", 1}}, a, create);
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(body(again), doc);

    // An increment read at `updated`, stored, then sent again with the value it computed
    // from a second read: the stored value stays the first one.
    const std::string inc = uniq("dev-1:");
    // The client adds 2: it read 1 and stores 3. Its retry reads 3 and computes 5, with an
    // If-Match that is current, so only the key keeps the 2 from being added twice.
    const auto added = write("PATCH", one, Json{{"n", 3}}, a, inc, doc["updated"]);
    ASSERT_EQ(added.status, 200) << added.body.toStdString();
    const Json afterInc = body(added);
    const auto repeat = write("PATCH", one, Json{{"n", 5}}, a, inc, afterInc["updated"]);
    EXPECT_EQ(repeat.status, 200);
    EXPECT_EQ(body(repeat), afterInc);

    // A refused write keeps no key: its retry is applied.
    const std::string refused = uniq("dev-1:");
    // "stale" matches no `updated` time, hence 412. The same key with the right time is then
    // applied and n becomes 9.
    EXPECT_EQ(write("PATCH", one, Json{{"n", 9}}, a, refused, "stale").status, 412);
    EXPECT_EQ(body(write("PATCH", one, Json{{"n", 9}}, a, refused, afterInc["updated"]))["n"], 9);

    server->restart(ServerProcess::Stop::Kill);
    // The key still answers with its first outcome, n = 3, although the record has moved on to 9.
    // The 7 is not stored, as the next read shows.
    EXPECT_EQ(body(write("PATCH", one, Json{{"n", 7}}, a, inc))["n"], 3);
    EXPECT_EQ(body(server->get(one, a.token))["n"], 9);

    // Keys belong to their shop; writes without one are applied every time.
    const auto other = write("POST", records("docs"), Json{{"doc_uid", uniq("idem-")}}, b, create);
    ASSERT_EQ(other.status, 200);
    EXPECT_NE(body(other)["id"], doc["id"]);
    EXPECT_EQ(body(write("PATCH", one, Json{{"n", 10}}, a, {}))["n"], 10);
    EXPECT_EQ(body(write("PATCH", one, Json{{"n", 11}}, a, {}))["n"], 11);
    // An overlong key, here 201 characters, is refused with 400.
    EXPECT_EQ(write("PATCH", one, Json{{"n", 1}}, a, std::string(201, 'k')).status, 400);
}

} // namespace

namespace {

// An audit entry's time is the server's, through both ways of writing one; the time the
// writer claimed is kept beside it.
TEST_F(RecordsApi, AuditEntriesAreTimedByTheServer)
{
    // `before` and `after` bracket the server's time, which relies on the test and the server
    // reading the same clock.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    // The claimed times lie on both sides of now, 1000 far in the past and the batch's far in the
    // future, so neither could pass for the server's own.
    const Json one = server->createRecord("audit_log", Json{{"kind", "stock"}, {"at", 1000}}, a.token);
    const base::HttpReply batch = server->post(
            "/api/vexlo/audit",
            Json{{"entries", Json::array({Json{{"shop", a.shopId.toStdString()}, {"kind", "stock"}, {"at", 4102444800000LL},
                                               {"tag", "audit-time"}}})}},
            a.token);
    ASSERT_EQ(batch.status, 200) << batch.body.toStdString();
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    EXPECT_GE(one["at"].get<qint64>(), before);
    EXPECT_LE(one["at"].get<qint64>(), after);
    EXPECT_EQ(one["device_at"], 1000);
    // The batch entry is looked up by its tag, and its stored times are read from the list.
    const Json listed =
            body(server->get(list("audit_log", "filter=" + q(QStringLiteral("tag=\"audit-time\""))), a.token));
    ASSERT_EQ(listed["items"].size(), 1u);
    EXPECT_LE(listed["items"][0]["at"].get<qint64>(), after) << "not the future the writer claimed";
    EXPECT_EQ(listed["items"][0]["device_at"], 4102444800000LL);
}

// A filter's `~` terms are bounded: past eight the list is refused before any record is read.
TEST_F(RecordsApi, AFilterOfManyLikeTermsIsRefused)
{
    // likeTerms(2) gives note ~ "0" || note ~ "1".
    auto likeTerms = [](int n) {
        QStringList terms;
        for (int i = 0; i < n; ++i)
            terms << QStringLiteral("note ~ \"%1\"").arg(i);
        return terms.join(QStringLiteral(" || "));
    };
    // Eight terms pass and nine fail, which pins the limit from both sides.
    EXPECT_EQ(server->get(list("orders", "filter=" + q(likeTerms(8))), a.token).status, 200);
    const base::HttpReply many = server->get(list("orders", "filter=" + q(likeTerms(9))), a.token);
    expectErrorShape(many, 400);
    EXPECT_EQ(body(many)["data"]["filter"]["code"], "validation_invalid_filter");
}

} // namespace
