// The document-number endpoint: blocks of one shop and prefix never meet, however many ask at
// once; shops and prefixes count apart; a block starts at the asked floor; bad bodies are 400.

#include "support/server_process.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <QUrl>

#include <mutex>
#include <set>
#include <thread>

namespace {

using base::Json;
using testsupport::ServerAccount;
using testsupport::ServerProcess;

// One server and two shops serve the whole suite, so counters carry over from test to test. The
// tests stay apart by using their own prefixes: QUO and DN, INV, and QT. A new test that takes
// numbers from one of these would shift the values expected elsewhere.
class DocNumbersApi : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        server = std::make_unique<ServerProcess>();
        a = server->createShopOwner();
        b = server->createShopOwner();
    }
    // Ends the server with the suite; otherwise the static pointer would keep it until program
    // exit.
    static void TearDownTestSuite() { server.reset(); }

    // Returns the parsed reply, or null if it is not JSON. A wrong status is recorded but does not
    // stop the test.
    static Json ask(const Json &body, const ServerAccount &who, int expectStatus = 200)
    {
        const auto r = server->post(QStringLiteral("/api/docs/numbers"), body, who.token);
        EXPECT_EQ(r.status, expectStatus) << body.dump() << " " << r.body.toStdString();
        auto j = r.json();
        return j ? *j : Json();
    }

    static inline std::unique_ptr<ServerProcess> server;
    static inline ServerAccount a;
    static inline ServerAccount b;
};

TEST_F(DocNumbersApi, BlocksFollowEachOtherPerShopAndPrefix)
{
    // Both ends belong to the block, so ten numbers are 1 to 10 and the next block starts at 11.
    EXPECT_EQ(ask(Json{{"prefix", "QUO"}, {"count", 10}}, a), (Json{{"prefix", "QUO"}, {"from", 1}, {"to", 10}}));
    EXPECT_EQ(ask(Json{{"prefix", "QUO"}, {"count", 5}}, a)["from"], 11);
    EXPECT_EQ(ask(Json{{"prefix", "QUO"}}, b)["from"], 1) << "another shop counts apart";
    EXPECT_EQ(ask(Json{{"prefix", "DN"}, {"count", 2}}, a)["to"], 2) << "another prefix counts apart";
    // The counter stands at 15, so the block starts at the larger of 16 and 40 and ends at 42. The
    // numbers 16 to 39 are skipped for good.
    const Json past = ask(Json{{"prefix", "QUO"}, {"count", 3}, {"atLeast", 40}}, a);
    EXPECT_EQ(past["from"], 40);
    EXPECT_EQ(past["to"], 42);
    EXPECT_EQ(ask(Json{{"prefix", "QUO"}, {"atLeast", 2}}, a)["from"], 43) << "never back below the counter";

    // The counter is a document of the shop, which its devices pull.
    const auto r = server->get(QStringLiteral("/api/collections/docs/records?perPage=50&filter=")
                                       + QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("col = \"doc_numbers\""))),
                               a.token);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    const Json items = (*r.json())["items"];
    // Two counters, QUO and DN; shop b's QUO is not visible to a. This holds only while a has used
    // no other prefix, so tests that take numbers for further prefixes must run after this one.
    ASSERT_EQ(items.size(), 2u);
    // The payload is JSON kept as a string and needs a second parse. A last of 43 also shows that
    // a request without a count takes a single number.
    for (const Json &item : items)
        if (item["doc_id"] == "QUO")
            EXPECT_EQ(Json::parse(item["payload"].get<std::string>())["last"], 43);
}

TEST_F(DocNumbersApi, DevicesAskingAtOnceGetBlocksThatNeverMeet)
{
    // Guards numbers and failed, which the threads share by reference.
    std::mutex lock;
    std::set<qint64> numbers;
    int failed = 0;
    std::vector<std::thread> devices;
    for (int i = 0; i < 24; ++i)
        devices.emplace_back([&] {
            // A client per thread, so the requests travel on separate connections.
            httplib::Client cli("127.0.0.1", server->port());
            cli.set_read_timeout(30);
            const httplib::Headers h{{"Authorization", a.token.toStdString()}};
            const auto r = cli.Post("/api/docs/numbers", h, Json{{"prefix", "INV"}, {"count", 5}}.dump(),
                                    "application/json");
            // Locked only after the reply is in; taking it earlier would send the requests one by
            // one and test nothing.
            std::lock_guard g(lock);
            if (!r || r->status != 200) {
                ++failed;
                return;
            }
            const Json j = Json::parse(r->body);
            // insert reports false for a number already handed out, so an overlap between two
            // blocks counts as a failure.
            for (qint64 n = j["from"].get<qint64>(); n <= j["to"].get<qint64>(); ++n)
                if (!numbers.insert(n).second)
                    ++failed;
        });
    // The join must come before the checks, which read the shared results without the lock.
    for (std::thread &t : devices)
        t.join();
    EXPECT_EQ(failed, 0);
    // 24 devices times 5 numbers make 120. With 120 as the highest, numbering from 1 has left no
    // gap.
    EXPECT_EQ(numbers.size(), 120u);
    EXPECT_EQ(*numbers.rbegin(), 120);
}

TEST_F(DocNumbersApi, RefusesWhatIsNoRequestForNumbers)
{
    // Wrong prefixes are lower case, empty, nine letters long or absent; wrong counts are 0, 101
    // and 2.5; wrong floors are negative or a string; the last body is no object. Being refused,
    // they must leave the INV counter alone.
    for (const Json &body : {Json{{"prefix", "inv"}}, Json{{"prefix", ""}}, Json{{"prefix", "TOOLONGPX"}},
                             Json{{"count", 1}}, Json{{"prefix", "INV"}, {"count", 0}},
                             Json{{"prefix", "INV"}, {"count", 101}}, Json{{"prefix", "INV"}, {"count", 2.5}},
                             Json{{"prefix", "INV"}, {"atLeast", -1}}, Json{{"prefix", "INV"}, {"atLeast", "7"}},
                             Json::array()})
        ask(body, a, 400);
    // The body is valid here, so the 401 comes from the missing token alone.
    const auto r = server->post(QStringLiteral("/api/docs/numbers"), Json{{"prefix", "INV"}}, QString());
    EXPECT_EQ(r.status, 401);
}

// The counters are the server's: no token, the owner's included, writes one through the record
// API, so a device can neither set a counter back nor forge another device's recording claim.
TEST_F(DocNumbersApi, TheServersCountersAreWrittenByItsRoutesAlone)
{
    ask(Json{{"prefix", "QT"}, {"count", 5}}, a);
    const std::string shop = a.uid.toStdString();
    const QString records = QStringLiteral("/api/collections/docs/records");
    for (const char *col : {"doc_numbers", "online_order_claims"}) {
        // The document names the caller's own shop, so the 403 is due to the collection name and
        // not to a foreign shop.
        const Json doc{{"doc_uid", shop + "/" + col + "/ZZ"}, {"shop", shop}, {"col", col},
                       {"doc_id", "ZZ"}, {"payload", Json{{"last", 0}}.dump()}};
        const auto r = server->post(records, doc, a.token);
        EXPECT_EQ(r.status, 403) << col << " " << r.body.toStdString();
    }
    const auto list = server->get(records + QStringLiteral("?perPage=50&filter=")
                                          + QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("doc_id = \"QT\""))),
                                  a.token);
    ASSERT_EQ(list.status, 200) << list.body.toStdString();
    const Json items = (*list.json())["items"];
    ASSERT_EQ(items.size(), 1u);
    // The patch carries only a payload, so the server has to judge by the stored record, not by a
    // col in the request.
    const auto reset = server->patch(records + u'/' + QString::fromStdString(items[0]["id"].get<std::string>()),
                                     Json{{"payload", Json{{"last", 0}}.dump()}}, a.token);
    EXPECT_EQ(reset.status, 403) << "a counter set back by a device: " << reset.body.toStdString();
    // Numbers 1 to 5 were taken above, so 6 follows; a counter set back to 0 would give 1.
    EXPECT_EQ(ask(Json{{"prefix", "QT"}, {"count", 1}}, a).value("from", 0), 6) << "the counter went on";
}

} // namespace
