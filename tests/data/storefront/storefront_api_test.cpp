// The storefront client against the stand-in shop server (links, refusals, time-outs, one shop
// never seeing another's link) and against a stub that records what arrives (methods, paths,
// encoded ids, bodies) or answers what the stand-in never would.

#include "data/storefront/storefront_api.h"

#include "data/storefront/storefront_failure.h"
#include "support/async_test.h"
#include "support/server_process.h"
#include "support/stub_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QNetworkAccessManager>

#include <mutex>

namespace {

using base::Json;
using data::StorefrontApi;
using data::StorefrontError;

// Tests the storefront client from two sides. A server process shows the rules of a shop's link
// and the failures a user can meet, such as no session, no reply or a proxy's page. A recording
// stub shows the exact request sent for an operation and how odd replies are read. Both sides
// judge failures by the error's code and message, where code 0 stands for no HTTP reply at all.
// The token getter made here supplies the session for the clients.
StorefrontApi::TokenGetter tokenOf(const QString &token)
{
    return [token] { return std::optional<QString>(token); };
}

// Runs the task and returns the error it failed with; fails the test when it succeeded.

TEST(StorefrontApiServer, ClaimsALinkAndKeepsItsQrLink)
{
    testsupport::ServerProcess server;
    const auto owner = server.createShopOwner();
    const auto other = server.createShopOwner();
    QNetworkAccessManager nam;
    StorefrontApi api(server.baseUrl(), tokenOf(owner.token), nam);
    StorefrontApi otherApi(server.baseUrl(), tokenOf(other.token), nam);

    // A shop that has not claimed a link yet gets empty texts and no error.
    const auto fresh = testsupport::run(api.info());
    EXPECT_EQ(fresh.slug, QString());
    EXPECT_EQ(fresh.url, QString());
    EXPECT_EQ(fresh.qrUrl, QString());

    const auto first = testsupport::run(api.claimSlug(QStringLiteral("my-shop1")));
    EXPECT_EQ(first.slug, QStringLiteral("my-shop1"));
    EXPECT_TRUE(first.url.endsWith(QStringLiteral("/s/my-shop1"))) << first.url.toStdString();
    EXPECT_FALSE(first.qrUrl.isEmpty());

    const auto renamed = testsupport::run(api.claimSlug(QStringLiteral("my-shop2")));
    EXPECT_TRUE(renamed.url.endsWith(QStringLiteral("/s/my-shop2")));
    // The QR link stays the same when the shop renames its link, while the ordinary URL follows
    // the new name.
    EXPECT_EQ(renamed.qrUrl, first.qrUrl);
    EXPECT_EQ(testsupport::run(api.info()).slug, QStringLiteral("my-shop2"));

    // The other shop sees nothing of it, cannot take it, and gets a link of its own.
    EXPECT_EQ(testsupport::run(otherApi.info()).slug, QString());
    const StorefrontError taken = storefronttest::failureOf(otherApi.claimSlug(QStringLiteral("my-shop2")));
    EXPECT_EQ(taken.code(), 409);
    EXPECT_EQ(taken.message(), QStringLiteral("ລິ້ງນີ້ມີຮ້ານອື່ນໃຊ້ແລ້ວ — ລອງຊື່ອື່ນ"));
    // The four break one rule each: capital letters, only 2 characters, an underscore, and 31
    // characters where 30 is the limit.
    for (const char *bad : {"My-Shop", "ab", "my_shop", "a234567890123456789012345678901"}) {
        SCOPED_TRACE(bad);
        const StorefrontError malformed = storefronttest::failureOf(otherApi.claimSlug(QString::fromUtf8(bad)));
        EXPECT_EQ(malformed.code(), 400);
        EXPECT_EQ(malformed.message(), QStringLiteral("ລິ້ງຕ້ອງມີ 3–30 ຕົວ: a-z, 0-9 ຫຼື -"));
    }
    // The first shop gave up "my-shop1" by renaming, so the name is free for another shop at once.
    // The QR link does not go with it: the new holder gets a different one.
    const auto own = testsupport::run(otherApi.claimSlug(QStringLiteral("my-shop1")));
    EXPECT_NE(own.qrUrl, first.qrUrl);
    EXPECT_EQ(testsupport::run(api.info()).slug, QStringLiteral("my-shop2"));
}

TEST(StorefrontApiServer, FailsWithoutASessionBeforeSendingAnything)
{
    testsupport::ServerProcess server;
    QNetworkAccessManager nam;
    // A fault that the first request to reach the server would use up.
    server.addFault({.method = "GET", .path = QStringLiteral("/api/storefront"), .status = 503, .times = 1});
    // A getter without a token and one with an empty token are both treated as having no session.
    for (const auto &getter : {StorefrontApi::TokenGetter([] { return std::optional<QString>(); }),
                 tokenOf(QString())}) {
        StorefrontApi api(server.baseUrl(), getter, nam);
        const StorefrontError e = storefronttest::failureOf(api.info());
        EXPECT_EQ(e.code(), 401);
        EXPECT_EQ(e.message(), QStringLiteral("ກະລຸນາເຂົ້າລະບົບ"));
    }
    // The fault is good for one request only. That it is still there to answer 503 proves that
    // neither client call above reached the server; the next request then gets the server's own
    // answer.
    EXPECT_EQ(server.get(QStringLiteral("/api/storefront")).status, 503);
    // And the server itself refuses a request without a token in JSON.
    const auto plain = server.get(QStringLiteral("/api/storefront"));
    EXPECT_EQ(plain.status, 401);
    EXPECT_TRUE(plain.json().has_value());
}

TEST(StorefrontApiServer, ReportsNoReplyAndPagesThatAreNotJson)
{
    testsupport::ServerProcess server;
    const auto owner = server.createShopOwner();
    QNetworkAccessManager nam;
    // The client gives up after 300 ms, well before the delayed reply below, which takes 1500 ms.
    StorefrontApi api(server.baseUrl(), tokenOf(owner.token), nam, 300);

    server.addFault({.method = "GET", .path = QStringLiteral("/api/storefront"), .delayMs = 1500, .times = 1});
    const StorefrontError late = storefronttest::failureOf(api.info());
    EXPECT_EQ(late.code(), 0);
    EXPECT_EQ(late.message(), QStringLiteral("ເຊື່ອມຕໍ່ເຊີເວີບໍ່ໄດ້ — ກວດເນັດ"));

    server.addFault({.method = "GET",
            .path = QStringLiteral("/api/storefront"),
            .status = 502,
            .times = 1,
            .body = "<html><body>Bad Gateway</body></html>",
            .contentType = "text/html"});
    // The HTTP status is kept as the code, but the page itself is not shown: since it is not JSON,
    // the message is the client's own text about an invalid reply.
    const StorefrontError proxy = storefronttest::failureOf(api.info());
    EXPECT_EQ(proxy.code(), 502);
    EXPECT_EQ(proxy.message(), QStringLiteral("ຄຳຕອບເຊີເວີບໍ່ຖືກຕ້ອງ"));

    // This relies on nothing listening on port 1 of the local machine. A connection that cannot be
    // made reports the same code 0 as a reply that comes too late.
    StorefrontApi nowhere(QStringLiteral("http://127.0.0.1:1"), tokenOf(owner.token), nam);
    EXPECT_EQ(storefronttest::failureOf(nowhere.info()).code(), 0);
}

// What reached the stub: one entry per request.
struct Arrival
{
    std::string method;
    std::string target; // as sent, still percent-encoded
    std::string body;
    std::string auth;
    std::string contentType;
};

// Gives each test a stub that records every GET and POST and answers with whatever answer() set
// last. The handlers run on the server's threads while the test runs on its own, so the recorded
// requests and the reply are touched only under _lock.
class StorefrontApiStub : public testing::Test
{
protected:
    void SetUp() override
    {
        auto record = [this](const httplib::Request &req, httplib::Response &res) {
            {
                // The inner block ends this lock before the next one is taken. The mutex is not
                // recursive, so locking it twice on the same thread would hang or worse.
                std::lock_guard guard(_lock);
                _arrivals.push_back({req.method, req.target, req.body, req.get_header_value("Authorization"),
                        req.get_header_value("Content-Type")});
            }
            std::lock_guard guard(_lock);
            res.status = _status;
            res.set_content(_reply, _replyType);
        };
        _stub.get(".*", record);
        _stub.post(".*", record);
        // The routes are registered before the start, and the base URL is read only after it, when
        // the stub is listening.
        _stub.start();
        _client = std::make_unique<StorefrontApi>(QString::fromStdString(_stub.baseUrl()),
                tokenOf(QStringLiteral("tok.en")), _nam);
    }

    // Must be called before the request it is meant for. The reply then stays in force for later
    // requests until it is set again.
    void answer(int status, std::string body, std::string type = "application/json")
    {
        std::lock_guard guard(_lock);
        _status = status;
        _reply = std::move(body);
        _replyType = std::move(type);
    }
    // Returns a copy, so the caller can read it without the lock while further requests are
    // recorded. Before the first request it is an empty record, and comparisons fail instead of
    // reading past the list.
    Arrival last()
    {
        std::lock_guard guard(_lock);
        return _arrivals.empty() ? Arrival{} : _arrivals.back();
    }

    testsupport::StubServer _stub;
    // Declared ahead of _client, which is built with it, so that the client is destroyed first.
    QNetworkAccessManager _nam;
    std::unique_ptr<StorefrontApi> _client;
    StorefrontApi &api() { return *_client; }

private:
    std::mutex _lock;
    std::vector<Arrival> _arrivals;
    int _status = 200;
    std::string _reply = "{}";
    std::string _replyType = "application/json";
};

TEST_F(StorefrontApiStub, SendsEachOperationWithItsMethodPathAndBody)
{
    struct Case
    {
        const char *name;
        // Wrapped in a function because a task starts running as soon as it is created. The
        // request must not go out before the loop has set the stub's reply.
        std::function<QCoro::Task<Json>()> call;
        const char *method;
        const char *target;
        const char *body; // compact JSON, "" for none
    };
    // The slash and the hash must arrive as %2F and %23. Left as they are, the slash would split
    // the id into two path segments and the hash would cut off the rest as a fragment.
    const QString id = QStringLiteral("a/b#c");
    // Bodies are compared as text, so the order of the keys counts as well as their values.
    // Options that are not given are left out of the body altogether. PATCH and DELETE both go out
    // as POST, and a POST without a body carries the JSON text null.
    const Case cases[] = {
            {"order", [&] { return api().order(id); }, "GET", "/api/storefront/orders/a%2Fb%23c", ""},
            {"act alone", [&] { return api().act(id, QStringLiteral("confirm")); }, "POST",
                    "/api/storefront/orders/a%2Fb%23c", R"({"action":"confirm"})"},
            {"act with options",
                    [&] {
                        return api().act(QStringLiteral("o1"), QStringLiteral("ship"),
                                {.reason = QStringLiteral("ok"), .revision = 4, .tracking = QStringLiteral("T9")});
                    },
                    "POST", "/api/storefront/orders/o1",
                    R"({"action":"ship","revision":4,"tracking":"T9","reason":"ok"})"},
            {"bulk without reason",
                    [&] { return api().bulk({QStringLiteral("o1"), QStringLiteral("o2")}, QStringLiteral("trust"), {}); },
                    "POST", "/api/storefront/orders-bulk", R"({"ids":["o1","o2"],"action":"trust"})"},
            {"bulk with reason",
                    [&] { return api().bulk({QStringLiteral("o1")}, QStringLiteral("reject"), QStringLiteral("spam")); },
                    "POST", "/api/storefront/orders-bulk", R"({"ids":["o1"],"action":"reject","reason":"spam"})"},
            {"create assist", [&] { return api().createAssist(Json{{"shipFee", 0}, {"items", Json::array()}}); },
                    "POST", "/api/storefront/orders-assist", R"({"shipFee":0,"items":[]})"},
            {"assist catalog", [&] { return api().assistCatalog(); }, "GET", "/api/storefront/orders-assist", ""},
            {"edit shipping",
                    [&] { return api().editShipping(id, Json{{"code", "hal"}}, Json{{"name", "Keo"}}, 3); }, "POST",
                    "/api/storefront/orders/a%2Fb%23c",
                    R"({"action":"edit","revision":3,"customer":{"name":"Keo"},"courier":{"code":"hal"}})"},
            {"patch goes as post", [&] { return api().send(QStringLiteral("PATCH"), QStringLiteral("/api/x"), Json{{"k", 1}}); },
                    "POST", "/api/x", R"({"k":1})"},
            {"post without body", [&] { return api().send(QStringLiteral("DELETE"), QStringLiteral("/api/x")); }, "POST",
                    "/api/x", "null"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The fixed reply lets one check cover every operation: the parsed object must come back
        // to the caller.
        answer(200, R"({"id":"o1","status":"new"})");
        const Json reply = testsupport::run(c.call());
        EXPECT_EQ(reply["status"], "new");
        const Arrival a = last();
        EXPECT_EQ(a.method, c.method);
        EXPECT_EQ(a.target, c.target);
        EXPECT_EQ(a.body, c.body);
        EXPECT_EQ(a.auth, "tok.en");
        EXPECT_EQ(a.contentType, "application/json");
    }
}

// Only status 200 together with a JSON object counts as success. Even a 201 with a well-formed
// object is reported as a failure.
TEST_F(StorefrontApiStub, RefusesEveryReplyButAJsonObjectWithStatus200)
{
    struct Case
    {
        const char *name;
        int status;
        const char *body;
        const char *type;
        int code;
        const char *message;
    };
    // The message comes from the reply when it has one, and a number is turned into text, 12 into
    // "12". A null or missing message gives a general text, and a body that is not a JSON object
    // gives the text about an invalid reply. For the last two cases the error's code is 200, so
    // the code alone does not tell a failure from a success.
    const Case cases[] = {
            {"201 with a message", 201, R"({"message":"ສ້າງແລ້ວ"})", "application/json", 201, "ສ້າງແລ້ວ"},
            {"201 without one", 201, R"({"id":"x"})", "application/json", 201, "ບໍ່ສຳເລັດ"},
            {"a number as message", 400, R"({"message":12})", "application/json", 400, "12"},
            {"null message", 409, R"({"message":null})", "application/json", 409, "ບໍ່ສຳເລັດ"},
            {"an HTML page", 502, "<html>Bad Gateway</html>", "text/html", 502, "ຄຳຕອບເຊີເວີບໍ່ຖືກຕ້ອງ"},
            {"a list", 200, "[1,2]", "application/json", 200, "ຄຳຕອບເຊີເວີບໍ່ຖືກຕ້ອງ"},
            {"not UTF-8", 200, "{\"slug\":\"\xff\"}", "application/json", 200, "ຄຳຕອບເຊີເວີບໍ່ຖືກຕ້ອງ"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        answer(c.status, c.body, c.type);
        const StorefrontError e = storefronttest::failureOf(api().info());
        EXPECT_EQ(e.code(), c.code);
        EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
    }
}

TEST_F(StorefrontApiStub, ReadsMissingLinkKeysAsEmptyTexts)
{
    // One key is null and the other two are absent, and all three read as empty texts.
    answer(200, R"({"slug":null,"other":1})");
    const auto info = testsupport::run(api().info());
    EXPECT_EQ(info.slug, QString());
    EXPECT_EQ(info.url, QString());
    EXPECT_EQ(info.qrUrl, QString());
    const Arrival a = last();
    EXPECT_EQ(a.method, "GET");
    // The content type is sent with a GET too, although it has no body.
    EXPECT_EQ(a.contentType, "application/json");

    answer(200, R"({"slug":"s","url":5,"qrUrl":"q"})");
    const auto odd = testsupport::run(api().claimSlug(QStringLiteral("s")));
    // A value of another type is turned into text and not refused, so the number 5 becomes "5".
    EXPECT_EQ(odd.url, QStringLiteral("5"));
    EXPECT_EQ(last().body, R"({"slug":"s"})");
}

} // namespace
