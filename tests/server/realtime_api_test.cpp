// The realtime channel over real HTTP: stream, subscription, events, shop boundaries.

#include "event_stream_reader.h"
#include "support/async_test.h"
#include "support/server_process.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QTest>

namespace {

using base::Json;
using servertest::EventStreamReader;
using testsupport::ServerAccount;
using testsupport::ServerProcess;

// Server and both shops are shared by the suite, but streams are opened per test and hear only
// what happens after they subscribe, so records left by earlier tests do no harm.
class RealtimeApi : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ServerProcess::Options o;
        // Short, so that the keep-alive test sees several within its three seconds.
        o.keepAliveMs = 150;
        server = std::make_unique<ServerProcess>(o);
        a = server->createShopOwner();
        b = server->createShopOwner();
    }
    static void TearDownTestSuite() { server.reset(); }

    std::unique_ptr<EventStreamReader> open() { return std::make_unique<EventStreamReader>(nam, server->url("/api/realtime")); }

    // Hands back the reply unchecked, because some tests want the refusal.
    base::HttpReply subscribe(const QString &clientId, const Json &topics, const QString &token)
    {
        return server->post("/api/realtime", Json{{"clientId", clientId.toStdString()}, {"subscriptions", topics}}, token);
    }

    // Returns only after the subscription is answered, so anything a test creates afterwards can
    // be heard. The checks are EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    std::unique_ptr<EventStreamReader> subscribed(const ServerAccount &who, const Json &topics)
    {
        auto s = open();
        const QString id = s->waitForClientId();
        EXPECT_FALSE(id.isEmpty());
        EXPECT_EQ(subscribe(id, topics, who.token).status, 204);
        return s;
    }

    // Gives "topic:action" for each change in order of arrival, such as "orders:create". The
    // connect event has no action and is left out.
    static std::vector<std::string> names(const EventStreamReader &s)
    {
        std::vector<std::string> out;
        for (const auto &e : s.events())
            if (e.name != "PB_CONNECT")
                out.push_back(e.name.toStdString() + ":" + Json::parse(e.data.toStdString())["action"].get<std::string>());
        return out;
    }

    // One for each test. Streams are locals of the test body, so they are gone before the manager
    // they were opened with.
    QNetworkAccessManager nam;
    static inline std::unique_ptr<ServerProcess> server;
    static inline ServerAccount a, b;
};

TEST_F(RealtimeApi, StreamOpensWithItsClientId)
{
    auto s = open();
    const QString id = s->waitForClientId();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(s->events().front().name, "PB_CONNECT");
    // Compares the whole object, so the connect event may hold the client id and nothing else.
    EXPECT_EQ(Json::parse(s->events().front().data.toStdString()), Json({{"clientId", id.toStdString()}}));
    EXPECT_EQ(subscribe(id, Json{"orders", "docs", "stock_moves"}, a.token).status, 204);
}

TEST_F(RealtimeApi, SubscriptionNeedsATokenAndAKnownClient)
{
    auto s = open();
    const QString id = s->waitForClientId();
    EXPECT_EQ(subscribe(id, Json{"orders"}, {}).status, 401);
    EXPECT_EQ(subscribe(id, Json{"orders"}, QStringLiteral("forged")).status, 401);
    EXPECT_EQ(subscribe(QStringLiteral("nosuchclient"), Json{"orders"}, a.token).status, 404);
    // These double braces make a JSON object, not a list as Json{"orders"} does, so this sends
    // topics of the wrong type. The next line leaves out the client id.
    EXPECT_EQ(subscribe(id, Json{{"orders", 1}}, a.token).status, 400);
    EXPECT_EQ(server->post("/api/realtime", Json{{"subscriptions", Json{"orders"}}}, a.token).status, 400);
}

TEST_F(RealtimeApi, ChangesArriveNamedByTopicWithActionAndRecord)
{
    auto s = subscribed(a, Json{"orders", "docs/*"});
    const Json order = server->createRecord("orders", Json{{"order_uid", "RT-1"}}, a.token);
    const QString one = "/api/collections/orders/records/" + QString::fromStdString(order["id"]);
    // Setting a field called deleted is an ordinary update; only the del below gives a delete
    // event.
    server->patch(one, Json{{"deleted", true}}, a.token);
    server->del(one, a.token);
    server->createRecord("docs", Json{{"doc_uid", "x/y/z"}}, a.token);
    server->createRecord("stock_moves", Json{{"movementKey", "k1"}}, a.token); // not subscribed
    // Four events are due. The stock move was created last, so the short spin after this gives it
    // time to show up if it were wrongly sent.
    ASSERT_TRUE(testsupport::spinUntil([&] { return s->changeCount() >= 4; }));
    testsupport::spin(20);
    EXPECT_EQ(names(*s), (std::vector<std::string>{"orders:create", "orders:update", "orders:delete", "docs/*:create"}));
    // Event 0 is the connect event, so the first change is at index 1.
    const Json first = Json::parse(s->events()[1].data.toStdString());
    EXPECT_EQ(first["record"]["id"], order["id"]);
    EXPECT_EQ(first["record"]["order_uid"], "RT-1");
}

// A print job's bytes are for the station, which pulls them: its change event names the job only.
TEST_F(RealtimeApi, APrintJobsEventCarriesNoPayload)
{
    // The member document is there for comparison: its payload must arrive, which shows that only
    // print jobs are cut down.
    auto s = subscribed(a, Json{"docs/*"});
    server->createRecord("docs", Json{{"doc_uid", "s/print_jobs/pj"}, {"col", "print_jobs"}, {"payload", "{\"bytes\":\"aGk=\"}"}}, a.token);
    server->createRecord("docs", Json{{"doc_uid", "s/members/m"}, {"col", "members"}, {"payload", "{\"name\":\"Noy\"}"}}, a.token);
    ASSERT_TRUE(testsupport::spinUntil([&] { return s->changeCount() >= 2; }));
    const Json job = Json::parse(s->events()[1].data.toStdString())["record"];
    const Json member = Json::parse(s->events()[2].data.toStdString())["record"];
    EXPECT_EQ(job["doc_uid"], "s/print_jobs/pj");
    EXPECT_FALSE(job.contains("payload"));
    EXPECT_EQ(member["payload"], "{\"name\":\"Noy\"}");
}

TEST_F(RealtimeApi, RecordTopicHearsThatRecordOnly)
{
    const Json watched = server->createRecord("orders", Json{{"order_uid", "RT-W"}}, a.token);
    const Json other = server->createRecord("orders", Json{{"order_uid", "RT-O"}}, a.token);
    const std::string topic = "orders/" + watched["id"].get<std::string>();
    auto s = subscribed(a, Json{topic});
    // The unwatched record is changed first, so its event, if wrongly sent, would come before the
    // one waited for.
    server->patch("/api/collections/orders/records/" + QString::fromStdString(other["id"]), Json{{"n", 1}}, a.token);
    server->patch("/api/collections/orders/records/" + QString::fromStdString(watched["id"]), Json{{"n", 1}}, a.token);
    ASSERT_TRUE(testsupport::spinUntil([&] { return s->changeCount() >= 1; }));
    testsupport::spin(20);
    EXPECT_EQ(names(*s), (std::vector<std::string>{topic + ":update"}));
}

TEST_F(RealtimeApi, AStreamHearsItsOwnShopOnly)
{
    // Both streams ask for the same topics, so only the shop can make the difference in what they
    // hear.
    auto sa = subscribed(a, Json{"orders", "docs", "stock_moves", "users"});
    auto sb = subscribed(b, Json{"orders", "docs", "stock_moves", "users"});
    auto anonymous = open(); // connected, never subscribed
    ASSERT_FALSE(anonymous->waitForClientId().isEmpty());

    server->createRecord("orders", Json{{"order_uid", "B-1"}}, b.token);
    server->createRecord("docs", Json{{"doc_uid", "B-doc"}}, b.token);
    // Creating staff adds a user, which is the third event b waits for.
    server->createStaff(b);
    server->createRecord("orders", Json{{"order_uid", "A-1"}}, a.token);
    // The record of a is created last, so by the time its event arrives those of b have had their
    // chance to leak into this stream.
    ASSERT_TRUE(testsupport::spinUntil([&] { return sa->changeCount() >= 1 && sb->changeCount() >= 3; }));
    testsupport::spin(30);
    EXPECT_EQ(names(*sa), (std::vector<std::string>{"orders:create"}));
    for (const auto &e : sa->events()) {
        if (e.name != "PB_CONNECT") {
            EXPECT_EQ(Json::parse(e.data.toStdString())["record"]["shop"], a.shopId.toStdString());
        }
    }
    EXPECT_EQ(names(*sb), (std::vector<std::string>{"orders:create", "docs:create", "users:create"}));
    EXPECT_EQ(anonymous->changeCount(), 0);
}

TEST_F(RealtimeApi, IdleStreamsGetKeepAliveComments)
{
    auto s = subscribed(a, Json{"orders"});
    // Two comments rather than one show that they repeat. They are counted apart from changes, so
    // they do not disturb changeCount.
    EXPECT_TRUE(testsupport::spinUntil([&] { return s->comments() >= 2; }, 3000));
    EXPECT_FALSE(s->finished());
}

TEST_F(RealtimeApi, ClosingStreamsEndsThem)
{
    auto s = subscribed(a, Json{"orders"});
    // At least one, not exactly one, because streams of earlier tests may still be open on the
    // server's side.
    EXPECT_GE(server->closeRealtimeStreams(), 1);
    EXPECT_TRUE(testsupport::spinUntil([&] { return s->finished(); }, 3000));
    // A new stream works as before.
    auto again = subscribed(a, Json{"orders"});
    server->createRecord("orders", Json{{"order_uid", "after-close"}}, a.token);
    EXPECT_TRUE(testsupport::spinUntil([&] { return again->changeCount() >= 1; }));
}

// A stream keeps the rights it was subscribed with only while the account keeps them.
TEST_F(RealtimeApi, StreamsOfADeletedOrDemotedAccountEnd)
{
    // One account will lose its role and the other will be deleted. The owner's stream runs beside
    // them to show that ending theirs leaves the rest of the shop alone.
    const ServerAccount staff = server->createStaff(a, QStringLiteral("Manager"));
    const ServerAccount gone = server->createStaff(a, QStringLiteral("Cashier"));
    auto demoted = subscribed(staff, Json{"orders"});
    auto deleted = subscribed(gone, Json{"orders"});
    auto owner = subscribed(a, Json{"orders"});
    const QString users = QStringLiteral("/api/collections/users/records/");
    EXPECT_EQ(server->patch(users + staff.uid, Json{{"name", "Renamed"}}, a.token).status, 200);
    testsupport::spin(20);
    EXPECT_FALSE(demoted->finished()); // same role: no change of rights
    EXPECT_EQ(server->patch(users + staff.uid, Json{{"role", "Cashier"}}, a.token).status, 200);
    EXPECT_EQ(server->del(users + gone.uid, a.token).status, 204);
    EXPECT_TRUE(testsupport::spinUntil([&] { return demoted->finished() && deleted->finished(); }, 3000));
    // Created only after both streams have ended, so the deleted account's count must stay at 0.
    server->createRecord("orders", Json{{"order_uid", "after-demotion"}}, a.token);
    // The owner listens to orders only, so the user changes above cannot satisfy this wait.
    EXPECT_TRUE(testsupport::spinUntil([&] { return owner->changeCount() >= 1; }));
    EXPECT_EQ(deleted->changeCount(), 0);
    EXPECT_FALSE(owner->finished());
}

// Every open stream holds a worker: beyond the limit of one address a new stream is 429,
// and ordinary requests are still answered.
TEST(RealtimeLimits, StreamsBeyondTheLimitAre429)
{
    ServerProcess::Options o;
    o.keepAliveMs = 100; // a stream's writer notices its client gone at the next keep-alive
    o.extraArgs << QStringLiteral("--threads") << QStringLiteral("64"); // 8 streams per address
    ServerProcess server(o);
    const ServerAccount a = server.createShopOwner();
    // Four streams per manager. Qt opens at most six connections to one host, so with a single
    // manager the seventh stream would wait in the client and never reach the server.
    QNetworkAccessManager nams[2];
    std::vector<std::unique_ptr<EventStreamReader>> open;
    for (int i = 0; i < 8; ++i) {
        open.push_back(std::make_unique<EventStreamReader>(nams[i % 2], server.url("/api/realtime")));
        ASSERT_FALSE(open.back()->waitForClientId().isEmpty()) << i;
    }
    // The ninth stream. A plain get is enough because a refusal ends at once, while an accepted
    // stream would stay open.
    const auto refused = server.get("/api/realtime");
    EXPECT_EQ(refused.status, 429);
    EXPECT_FALSE(refused.header("Retry-After").isEmpty());
    EXPECT_EQ(server.get("/api/collections/orders/records?perPage=1", a.token).status, 200);
    // A stream that ends gives its place back, once its writer notices (at the next
    // keep-alive): until then a new stream is refused.
    open.pop_back();
    std::unique_ptr<EventStreamReader> again;
    // Each try opens a new stream in place of the last; a refused one never gets a client id, so
    // the wait goes on. nams[0] holds four of the streams and has room for this one.
    EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                again = std::make_unique<EventStreamReader>(nams[0], server.url("/api/realtime"));
                return !again->waitForClientId().isEmpty();
            },
            30000));
}

// Anyone can open a stream without a token: such streams are few per address, and one that
// never subscribes gives its worker back after a while.
TEST(RealtimeLimits, StreamsThatNeverSubscribeAreFewAndEnd)
{
    // Default threads here, so the overall limit is well above eight and the 429 below can only
    // come from the limit on streams without a subscription.
    ServerProcess::Options o;
    o.keepAliveMs = 100;
    ServerProcess server(o); // 32 streams per address in all
    const ServerAccount a = server.createShopOwner();
    QNetworkAccessManager nams[2]; // a manager keeps at most six connections to one host
    std::vector<std::unique_ptr<EventStreamReader>> open;
    for (int i = 0; i < 8; ++i) {
        open.push_back(std::make_unique<EventStreamReader>(nams[i % 2], server.url("/api/realtime")));
        ASSERT_FALSE(open.back()->waitForClientId().isEmpty()) << i;
    }
    EXPECT_EQ(server.get("/api/realtime").status, 429);
    // A subscribed stream no longer counts among them.
    const QString first = open.front()->waitForClientId();
    // Subscribing the oldest stream leaves seven that count, which makes room for the ninth.
    ASSERT_EQ(server.post("/api/realtime", Json{{"clientId", first.toStdString()}, {"subscriptions", Json{"orders"}}},
                          a.token)
                      .status,
              204);
    // Goes through nams[1], which has four streams so far, so it is not held back in the client.
    auto ninth = std::make_unique<EventStreamReader>(nams[1], server.url("/api/realtime"));
    EXPECT_FALSE(ninth->waitForClientId().isEmpty());
    // The others are ended once their time to subscribe is over; the subscribed one stays.
    EXPECT_TRUE(testsupport::spinUntil([&] { return open.back()->finished() && ninth->finished(); }, 15000));
    // This stream was opened first of all, so it has outlived the time that ended the others; the
    // subscription is what kept it.
    EXPECT_FALSE(open.front()->finished());
}

} // namespace
