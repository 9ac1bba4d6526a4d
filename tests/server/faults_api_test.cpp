// Fault injection, as the sync tests of the clients use it.

#include "support/async_test.h"
#include "support/server_process.h"

#include <gtest/gtest.h>


namespace {

using base::Json;
using testsupport::ServerAccount;
using testsupport::ServerFault;
using testsupport::ServerProcess;

const QString kOrders = QStringLiteral("/api/collections/orders/records");

class FaultsApi : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        server = std::make_unique<ServerProcess>();
        a = server->createShopOwner();
    }
    static void TearDownTestSuite() { server.reset(); }
    void TearDown() override { server->clearFaults(); }

    static int countOf(const std::string &uid)
    {
        const auto r = server->get(kOrders + "?filter=" + QUrl::toPercentEncoding(QString::fromStdString("order_uid=\"" + uid + "\"")),
                                   a.token);
        return r.json().value_or(Json())["totalItems"].get<int>();
    }

    static inline std::unique_ptr<ServerProcess> server;
    static inline ServerAccount a;
};

TEST_F(FaultsApi, RouteAnswersTheGivenStatusTheGivenNumberOfTimes)
{
    server->addFault(ServerFault{"POST", kOrders, 503, 0, false, 2});
    const Json order{{"order_uid", "F-1"}};
    EXPECT_EQ(server->post(kOrders, order, a.token).status, 503);
    EXPECT_EQ(server->post(kOrders, order, a.token).status, 503);
    EXPECT_EQ(server->get(kOrders, a.token).status, 200); // other methods untouched
    EXPECT_EQ(server->post(kOrders, order, a.token).status, 200);
    EXPECT_EQ(countOf("F-1"), 1); // a refused request stored nothing
}

TEST_F(FaultsApi, DelayedReplyOutlastsTheClientsTimeout)
{
    server->addFault(ServerFault{"POST", kOrders, 0, 1500, false, 1});
    base::HttpRequest req;
    req.method = "POST";
    req.url = server->url(kOrders);
    req.setJson(Json{{"order_uid", "F-2"}});
    req.setHeader("Authorization", a.token.toUtf8());
    req.timeoutMs = 300;
    const auto r = server->send(req);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.timedOut);
    // The server went on with the request after the delay: the write happened.
    EXPECT_TRUE(testsupport::spinUntil([] { return countOf("F-2") == 1; }, 5000));
}

// A rule counts the requests it holds and those it has finished, so a test waits for either
// instead of guessing times; a held request goes on when the test releases it.
TEST_F(FaultsApi, AHeldRequestIsCountedAndGoesOnWhenReleased)
{
    const int id = server->addFault(ServerFault{"POST", kOrders, 0, 600000, false, 1});
    base::HttpRequest req;
    req.method = "POST";
    req.url = server->url(kOrders);
    req.setJson(Json{{"order_uid", "F-4"}});
    req.setHeader("Authorization", a.token.toUtf8());
    req.timeoutMs = 300;
    const auto r = server->send(req);
    EXPECT_TRUE(r.timedOut);
    ASSERT_TRUE(server->waitForFaultTaken(id));
    EXPECT_EQ(server->faultUses(id).finished, 0);
    EXPECT_EQ(countOf("F-4"), 0) << "held, not yet handled";
    server->releaseFaults();
    ASSERT_TRUE(server->waitForFaultFinished(id));
    EXPECT_EQ(countOf("F-4"), 1);
    const ServerProcess::FaultUses uses = server->faultUses(id);
    EXPECT_EQ(uses.taken, 1);
    EXPECT_EQ(uses.finished, 1);
    EXPECT_EQ(server->faultUses(id + 1000).taken, 0) << "an unknown rule has done nothing";

    // A release covers the rules' requests still to come too: one sent after it is not held.
    const int later = server->addFault(ServerFault{"POST", kOrders, 0, 600000, false, 1});
    server->releaseFaults();
    req.setJson(Json{{"order_uid", "F-5"}});
    req.timeoutMs = 20000;
    EXPECT_EQ(server->send(req).status, 200);
    EXPECT_EQ(server->faultUses(later).finished, 1);
}

TEST_F(FaultsApi, DroppedConnectionLosesTheReplyNotTheWrite)
{
    server->addFault(ServerFault{"POST", kOrders, 0, 0, true, -1});
    base::HttpRequest req;
    req.method = "POST";
    req.url = server->url(kOrders);
    req.setJson(Json{{"order_uid", "F-3"}});
    req.setHeader("Authorization", a.token.toUtf8());
    const auto r = server->send(req);
    EXPECT_EQ(r.status, 0) << r.body.toStdString();
    server->clearFaults();
    EXPECT_EQ(countOf("F-3"), 1);
    // Sending it again, as a client does after a lost reply, meets the stored record.
    const auto again = server->send(req);
    EXPECT_EQ(again.status, 400);
    EXPECT_TRUE(again.body.contains("validation_not_unique"));
}

TEST_F(FaultsApi, MalformedRulesAreRefused)
{
    for (const Json &rule : {Json{{"path", kOrders.toStdString()}}, Json{{"path", "x"}, {"status", 500}},
                             Json{{"status", 42}}, Json{{"status", 500}, {"times", 0}}, Json{{"status", "500"}}}) {
        SCOPED_TRACE(rule.dump());
        EXPECT_EQ(server->post("/api/vexlo/faults", rule).status, 400);
    }
}

TEST(FaultsOff, FaultRoutesExistOnlyWhenEnabled)
{
    ServerProcess::Options o;
    o.enableFaults = false;
    ServerProcess plain(o);
    EXPECT_EQ(plain.post("/api/vexlo/faults", Json{{"status", 500}}).status, 404);
    EXPECT_EQ(plain.post("/api/vexlo/faults/close-streams", Json::object()).status, 404);
}

} // namespace
