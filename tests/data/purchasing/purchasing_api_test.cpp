// The purchasing client: loading page by page with the cached copy, and commands kept on the
// device until the server has answered them for good.

#include "base/clock.h"
#include "base/prefs.h"
#include "data/purchasing/purchasing_api.h"
#include "support/async_test.h"
#include "support/server_process.h"
#include "support/stub_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>

namespace {

using base::Json;
using data::PurchasingApi;
using data::PurchasingRejected;

// The failure text of a task.
template<typename T>
QString failureOf(QCoro::Task<T> task)
{
    // The task's value is dropped and success gives an empty text. An exception other than
    // `base::Error` passes through to the test.
    try {
        testsupport::run(std::move(task));
    } catch (const base::Error &e) {
        return e.message();
    }
    return {};
}

// Preferences whose file cannot be written.
class UnwritablePrefs : public base::MemoryPrefs
{
public:
    // Only the checked write fails, so a command can be refused storage just where the client asks
    // whether it was stored.
    bool setValueChecked(const QString &, Json) override { return false; }
};

// Runs the client against a stub whose page replies a test can swap and whose command route always
// answers with an HTML error. The counters show how many requests really left the client.
class PurchasingLoad : public testing::Test
{
protected:
    void SetUp() override
    {
        // The body is asked for at each request, so a test may replace `pageBody` after the server
        // has started.
        stub.get("/api/purchasing", [this](const httplib::Request &req, httplib::Response &res) {
            ++gets;
            const int page = std::stoi(req.get_param_value("page"));
            lastAuthorization = req.get_header_value("Authorization");
            lastShop = req.get_header_value("X-Vexlo-Shop");
            res.set_content(pageBody(page), "application/json");
        });
        stub.post("/api/purchasing/commands", [this](const httplib::Request &, httplib::Response &res) {
            ++posts;
            // A gateway error leaves open whether the command was carried out, so the client may
            // not treat it as an answer.
            res.status = 502;
            res.set_content("<html><body>Bad Gateway</body></html>", "text/html");
        });
        stub.start();
    }
    // Each call makes a new client over the same prefs, so cached pages and a pending command
    // carry over from one to the next. The token is handed over as a function, which can also
    // report that there is no session.
    std::unique_ptr<PurchasingApi> api(std::optional<QString> token = QStringLiteral("tok"))
    {
        return std::make_unique<PurchasingApi>(QString::fromStdString(stub.baseUrl()), QStringLiteral("s1"),
                                               [token] { return token; }, prefs, clock);
    }

    testsupport::StubServer stub;
    // The two pages disagree about `enabled`, so a test can tell which one the client believes.
    std::function<std::string(int)> pageBody = [](int page) {
        return page == 1 ? R"({"items":[{"id":"a"},{"id":"b"}],"more":true,"enabled":false})"
                         : R"({"items":[{"id":"c"}],"more":false,"enabled":true})";
    };
    // Atomic because the stub's handlers run on the server's threads while the test reads the
    // counts.
    std::atomic<int> gets = 0;
    std::atomic<int> posts = 0;
    std::string lastAuthorization, lastShop;
    base::MemoryPrefs prefs;
    base::ManualClock clock{1735689600000};
};

TEST_F(PurchasingLoad, PagesMakeOneListAndTheLastPageSaysWhetherTheModuleIsOpen)
{
    auto client = api();
    const Json result = testsupport::run(client->load());
    EXPECT_EQ(result["items"], Json::array({Json{{"id", "a"}}, Json{{"id", "b"}}, Json{{"id", "c"}}}));
    EXPECT_TRUE(result["enabled"].get<bool>());
    EXPECT_EQ(result["loadedMs"], 1735689600000);
    EXPECT_EQ(client->cached(), result);
    EXPECT_EQ(lastAuthorization, "tok"); // the raw token, no scheme word
    EXPECT_EQ(lastShop, "s1");
    // The key holds both the server's address and the shop, so another shop or server gets its own
    // cache.
    EXPECT_EQ(client->key(), QString::fromStdString("purchasing.v1." + stub.baseUrl() + ".s1"));
}

TEST_F(PurchasingLoad, FiveHundredPagesThatAllSayMoreFailAndKeepTheCache)
{
    auto client = api();
    // Fills the cache with the two good pages, so there is something to keep when the next load
    // fails.
    testsupport::run(client->load());
    const std::optional<Json> before = client->cached();
    pageBody = [](int) { return std::string(R"({"items":[],"more":true,"enabled":true})"); };
    // Reset so that the 500 below counts the second load alone; the client gives up after that
    // page instead of asking for a 501st.
    gets = 0;
    EXPECT_EQ(failureOf(client->load()), QStringLiteral("ຂໍ້ມູນຫຼາຍເກີນ — ຕ້ອງໃຊ້ການກອງລາຍງານ"));
    EXPECT_EQ(gets, 500);
    EXPECT_EQ(client->cached(), before);
}

TEST_F(PurchasingLoad, UnreadableRepliesFailAsSuchAndKeepTheCommand)
{
    // Valid JSON, but an array where the client needs an object.
    pageBody = [](int) { return std::string("[1,2]"); };
    auto client = api();
    EXPECT_EQ(failureOf(client->load()), QStringLiteral("ຄຳຕອບເຊີເວີບໍ່ຖືກຕ້ອງ"));
    EXPECT_FALSE(client->cached());
    // An error page with HTML is not a refusal: the command stays for a retry.
    EXPECT_EQ(failureOf(client->submit(QStringLiteral("po.approve"), Json{{"id", "x"}, {"revision", 1}})),
              QStringLiteral("ຄຳຕອບເຊີເວີບໍ່ຖືກຕ້ອງ"));
    EXPECT_TRUE(client->hasPending());
    // The failed submit has ended, so what blocks the next one is the command still pending and
    // not a request under way.
    EXPECT_FALSE(client->busy());
    EXPECT_EQ(failureOf(client->submit(QStringLiteral("po.approve"), Json::object())),
              QStringLiteral("ມີລາຍການລໍຢືນຢັນ — ກົດກວດຄືນກ່ອນ"));
    // The second submit was turned away before any request was made.
    EXPECT_EQ(posts, 1);
}

TEST_F(PurchasingLoad, WithoutASessionNothingLeavesTheDevice)
{
    // No token and an empty token both count as signed out.
    for (const std::optional<QString> &token : {std::optional<QString>(), std::optional<QString>(QString())}) {
        // New prefs for each round, because the command left pending by the first would block the
        // submit of the second.
        base::MemoryPrefs fresh;
        PurchasingApi client(QString::fromStdString(stub.baseUrl()), QStringLiteral("s1"), [token] { return token; },
                             fresh, clock);
        EXPECT_EQ(failureOf(client.load()), QStringLiteral("ກະລຸນາເຂົ້າລະບົບ"));
        EXPECT_EQ(failureOf(client.submit(QStringLiteral("po.approve"), Json::object())), QStringLiteral("ກະລຸນາເຂົ້າລະບົບ"));
        // The command is stored before the session is checked, so it is kept even though it could
        // not be sent.
        EXPECT_TRUE(client.hasPending());
        EXPECT_EQ(failureOf(client.retry()), QStringLiteral("ກະລຸນາເຂົ້າລະບົບ"));
    }
    EXPECT_EQ(gets, 0);
    EXPECT_EQ(posts, 0);
}

TEST_F(PurchasingLoad, ACommandThatCannotBeStoredIsNotSent)
{
    UnwritablePrefs broken;
    PurchasingApi client(QString::fromStdString(stub.baseUrl()), QStringLiteral("s1"),
                         [] { return std::optional<QString>(QStringLiteral("tok")); }, broken, clock);
    EXPECT_EQ(failureOf(client.submit(QStringLiteral("po.approve"), Json::object())),
              QStringLiteral("ບັນທຶກຄຳສັ່ງໃນເຄື່ອງບໍ່ໄດ້"));
    // Storing comes before sending, and when it fails the command is given up entirely: nothing is
    // pending and nothing was posted.
    EXPECT_FALSE(client.hasPending());
    EXPECT_EQ(posts, 0);
}

// Against the stand-in server.
class PurchasingCommands : public testing::Test
{
protected:
    // One server process and one shop serve the whole suite, so suppliers stay from test to test
    // and each test uses a name of its own. Prefs are new for each test, and faults are cleared
    // after each.
    static void SetUpTestSuite()
    {
        server = std::make_unique<testsupport::ServerProcess>();
        owner = server->createShopOwner();
    }
    static void TearDownTestSuite() { server.reset(); }
    void TearDown() override { server->clearFaults(); }

    std::unique_ptr<PurchasingApi> api(int timeoutMs = PurchasingApi::kTimeoutMs)
    {
        const QString token = owner.token;
        return std::make_unique<PurchasingApi>(server->baseUrl(), owner.shopId, [token] { return std::optional(token); },
                                               prefs, clock, timeoutMs);
    }
    std::vector<Json> suppliersNamed(const std::string &name)
    {
        std::vector<Json> out;
        // Loads through a separate client, which works even while a command is pending because
        // that is kept under its own key, ending in ".pending".
        const Json loaded = testsupport::run(api()->load());
        for (const Json &r : loaded["items"])
            if (r["kind"] == "supplier" && r["name"] == name)
                out.push_back(r);
        return out;
    }

    static inline std::unique_ptr<testsupport::ServerProcess> server;
    static inline testsupport::ServerAccount owner;
    base::MemoryPrefs prefs;
    base::ManualClock clock;
};

TEST_F(PurchasingCommands, DefiniteRefusalsDropTheCommandWithTheServersMessage)
{
    auto client = api();
    try {
        testsupport::run(client->submit(QStringLiteral("supplier.create"), Json{{"creditDays", 0}}));
        FAIL() << "refused";
    } catch (const PurchasingRejected &e) {
        EXPECT_EQ(e.status(), 400);
        EXPECT_EQ(e.message(), QStringLiteral("ຂໍ້ມູນບໍ່ຖືກຕ້ອງ: name"));
    }
    // The server gave a definite answer, so the command is dropped; otherwise the next submit on
    // this client would be turned away.
    EXPECT_FALSE(client->hasPending());

    testsupport::run(client->submit(QStringLiteral("supplier.create"), Json{{"name", "Rev"}, {"creditDays", 0}}));
    const std::string id = suppliersNamed("Rev").at(0)["id"];
    // A new supplier has revision 1 and this update moves it on, so the next command, again naming
    // revision 1, is stale and gets 409.
    testsupport::run(client->submit(QStringLiteral("supplier.update"),
                                    Json{{"id", id}, {"revision", 1}, {"name", "Rev"}, {"creditDays", 3}}));
    // A stale revision would be refused at every retry: it is dropped too.
    try {
        testsupport::run(client->submit(QStringLiteral("supplier.update"),
                                        Json{{"id", id}, {"revision", 1}, {"name", "Rev"}, {"creditDays", 9}}));
        FAIL() << "stale";
    } catch (const PurchasingRejected &e) {
        EXPECT_EQ(e.status(), 409);
    }
    EXPECT_FALSE(client->hasPending());
    // Still the 3 of the accepted update; the 9 of the stale one was not applied.
    EXPECT_EQ(suppliersNamed("Rev").at(0)["creditDays"], 3);
}

TEST_F(PurchasingCommands, AnUnansweredCommandIsAppliedOnceByTheRetry)
{
    server->addFault(testsupport::ServerFault{"POST", QStringLiteral("/api/purchasing/commands"), 0, 1500, false, 1});
    // The client waits at most 300 ms, so it gives up while the fault still holds the request back
    // and cannot know whether the command was applied.
    auto client = api(300);
    const QString failure = failureOf(client->submit(QStringLiteral("supplier.create"), Json{{"name", "Slow"}, {"creditDays", 0}}));
    EXPECT_FALSE(failure.isEmpty());
    EXPECT_TRUE(client->hasPending());
    // Read now, because the entry is gone once the retry succeeds.
    const QString pending = prefs.getString(client->key() + QStringLiteral(".pending"));
    // The server carries the late request out meanwhile.
    ASSERT_TRUE(testsupport::spinUntil([&] { return suppliersNamed("Slow").size() == 1; }, 5000));
    testsupport::run(client->retry());
    EXPECT_FALSE(client->hasPending());
    // Still one supplier: the stored command carries a `requestId`, and sending it again does not
    // create a second one.
    EXPECT_EQ(suppliersNamed("Slow").size(), 1u);
    EXPECT_TRUE(pending.contains(QStringLiteral("requestId")));
}

} // namespace
