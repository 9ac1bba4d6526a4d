// The ticket scan client against the stand-in server, and against a stub that misbehaves.

#include "data/tickets/tickets_api.h"

#include "support/async_test.h"
#include "support/server_process.h"
#include "support/stub_server.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <QNetworkAccessManager>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

using base::Json;
using core::ScanVerdict;
using data::TicketsApi;
using data::TicketScanResult;

// Blocks until the scan's task has finished, so the tests read as a plain sequence. An empty
// result means no answer was had, which differs from an answer whose verdict is Invalid. With the
// defaults the call is a check without a fee.
std::optional<TicketScanResult> runScan(TicketsApi &api, const QString &code, const QString &gate,
                                        std::optional<qint64> fee = {}, bool redeem = false)
{
    return testsupport::run(api.scan(code, gate, fee, redeem));
}

// The steps share one ticket kept on the server, so their order matters: a check leaves it valid,
// the first redeem uses it up, and a second redeem meets the used ticket.
TEST(TicketsApiServer, ChecksRedeemsOnceAndSendsNothingWithoutASession)
{
    testsupport::ServerProcess server;
    const auto owner = server.createShopOwner();
    const std::string shop = owner.shopId.toStdString();
    const Json ticket{{"code", "123456789D"}, {"typeId", "t1"}, {"typeName", "ຜູ້ໃຫຍ່"}, {"kind", "entry"},
                      {"price", 20000}, {"issuedMs", 1000}, {"status", "valid"}};
    // The payload goes in as a JSON string, not as a nested object. The code stands in three
    // places, at the end of `doc_uid`, in `doc_id` and inside the payload, and they have to agree.
    server.createRecord("docs",
                        Json{{"doc_uid", shop + "/tickets/123456789D"}, {"col", "tickets"}, {"doc_id", "123456789D"},
                             {"payload", ticket.dump()}},
                        owner.token);
    QNetworkAccessManager nam;
    const QString token = owner.token;
    TicketsApi api(server.baseUrl(), [token] { return std::optional<QString>(token); }, nam);

    const auto checked = runScan(api, QStringLiteral("123456789D"), QStringLiteral("ປະຕູໃຫຍ່"));
    ASSERT_TRUE(checked);
    EXPECT_EQ(checked->verdict, ScanVerdict::Ok);
    ASSERT_TRUE(checked->ticket);
    EXPECT_EQ(checked->ticket->status, QStringLiteral("valid"));

    // A fee of 0 is a fee that was given, unlike the empty optional of the next call. The gate
    // sent here comes back as the ticket's `usedBy`.
    const auto redeemed = runScan(api, QStringLiteral("123456789D"), QStringLiteral("ປະຕູໃຫຍ່"), 0, true);
    ASSERT_TRUE(redeemed);
    EXPECT_EQ(redeemed->verdict, ScanVerdict::Ok);
    ASSERT_TRUE(redeemed->ticket);
    EXPECT_EQ(redeemed->ticket->usedBy, QStringLiteral("ປະຕູໃຫຍ່"));
    // Redeeming again without a gate still gets an answer: the verdict is Used, not an empty
    // result.
    const auto again = runScan(api, QStringLiteral("123456789D"), {}, std::nullopt, true);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->verdict, ScanVerdict::Used);

    const auto unknown = runScan(api, QStringLiteral("0000000022"), {});
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->verdict, ScanVerdict::Unknown);
    EXPECT_FALSE(unknown->ticket);

    // No session, or no server: nothing, and the server never hears of it.
    server.addFault({.method = "POST", .path = "/api/tickets/scan", .status = 500});
    // Three ways to have no session: a provider giving an empty token, one giving no token, and no
    // provider function at all. The client must test the provider before calling it, or the third
    // would throw.
    for (auto provider : {data::TokenProvider([] { return std::optional<QString>(QString()); }),
                          data::TokenProvider([] { return std::optional<QString>(); }), data::TokenProvider()}) {
        TicketsApi signedOut(server.baseUrl(), provider, nam);
        EXPECT_FALSE(runScan(signedOut, QStringLiteral("123456789D"), {}));
    }
    // The token is good here, so the empty base address alone makes the scan return nothing.
    TicketsApi noServer(QString(), [token] { return std::optional<QString>(token); }, nam);
    EXPECT_FALSE(runScan(noServer, QStringLiteral("123456789D"), {}));
}

// A stub that answers the scan with a given status and body, and keeps what it was sent.
class TicketsApiStub : public testing::Test
{
protected:
    void SetUp() override
    {
        // The handler runs on a thread of the HTTP server, not on the test's. It takes its waiter
        // when the route is registered and keeps it for every request.
        _stub.post("/api/tickets/scan", [this, hold = _held.waiter()](const httplib::Request &req, httplib::Response &res) {
            std::string body, type;
            int status = 200;
            bool held = false;
            {
                // The settings are copied out under the lock, which is let go before hold() may
                // block. Waiting with the lock held would stop answer() and lastSent() in the
                // test's thread.
                std::lock_guard g(_lock);
                _sent.push_back(Json::parse(req.body));
                _auth = req.get_header_value("Authorization");
                body = _body;
                type = _type;
                status = _status;
                held = _hold;
            }
            if (held)
                hold();
            res.status = status;
            res.set_content(body, type);
        });
        _stub.start();
    }
    // `held`: the reply waits until the test ends, past any time-out of the client.
    void answer(int status, std::string body, std::string type = "application/json", bool held = false)
    {
        // The handler reads these fields from another thread, hence the lock. The settings stay in
        // force for later scans until the next call, which also ends holding unless it asks for it
        // again.
        std::lock_guard g(_lock);
        _status = status;
        _body = std::move(body);
        _type = std::move(type);
        _hold = held;
    }
    // Makes a new client for each scan. The blank inside the token shows whether the header
    // carries it as it is or in some encoded form.
    std::optional<TicketScanResult> scan(std::optional<qint64> fee = {}, const QString &gate = {}, int timeoutMs = 8000)
    {
        TicketsApi api(QString::fromStdString(_stub.baseUrl()), [] { return std::optional<QString>("tok en"); }, _nam,
                       timeoutMs);
        return runScan(api, QStringLiteral("123456789D"), gate, fee);
    }
    // Gives a copy, so the caller can use it after the lock is released. At least one request must
    // have reached the stub, since back() needs a non-empty list.
    Json lastSent()
    {
        std::lock_guard g(_lock);
        return _sent.back();
    }

    testsupport::StubServer _stub;
    QNetworkAccessManager _nam; // goes first, closing its connections, so the stub stops at once
    std::mutex _lock;
    std::vector<Json> _sent;
    std::string _auth, _body = "{}", _type = "application/json";
    int _status = 200;
    bool _hold = false;
    testsupport::Gate _held; // goes before the stub, letting a held reply end
};

// A body with a verdict is read even under status 409, so a used ticket reaches the caller with
// its details and message instead of looking like a failed call.
TEST_F(TicketsApiStub, AVerdictIsAnAnswerWhateverTheStatus)
{
    const Json used{{"code", "123456789D"}, {"status", "used"}, {"usedMs", 5}};
    answer(409, Json{{"verdict", "used"}, {"ticket", used}, {"message", "ໃຊ້ແລ້ວ"}}.dump());
    auto r = scan();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->verdict, ScanVerdict::Used);
    ASSERT_TRUE(r->ticket);
    EXPECT_EQ(r->ticket->usedMs, 5);
    EXPECT_EQ(r->message, QStringLiteral("ໃຊ້ແລ້ວ"));

    answer(200, Json{{"verdict", "ok"}, {"ticket", Json{{"code", "123456789E"}}}}.dump());
    r = scan();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->verdict, ScanVerdict::Ok);
    EXPECT_FALSE(r->ticket); // a ticket failing its check is left out, the verdict stays

    // An unknown word and a known one in the wrong case both become Invalid. They stay answers,
    // and "OK" is not taken for "ok", so nothing unrecognised lets a ticket through.
    for (const char *odd : {"otherShop", "OK"}) {
        answer(200, Json{{"verdict", odd}}.dump());
        r = scan();
        ASSERT_TRUE(r) << odd;
        EXPECT_EQ(r->verdict, ScanVerdict::Invalid) << odd;
    }
}

// Status 403 counts as an answer without any verdict: Invalid, with the server's message or, where
// it sends none, a built-in one. The other replies in this test give an empty result.
TEST_F(TicketsApiStub, RefusalsAndNonAnswers)
{
    answer(403, "{}");
    auto r = scan();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->verdict, ScanVerdict::Invalid);
    EXPECT_EQ(r->message, QStringLiteral("ບໍ່ມີສິດ"));
    answer(403, Json{{"message", "ບັນຊີຖືກປິດ"}}.dump());
    EXPECT_EQ(scan()->message, QStringLiteral("ບັນຊີຖືກປິດ"));

    answer(500, "<html>oops</html>", "text/html");
    EXPECT_FALSE(scan());
    // Unlike 403, a 401 gives no answer even when it brings a message.
    answer(401, Json{{"message", "no"}}.dump());
    EXPECT_FALSE(scan());
    // Valid JSON under status 200 is still no answer when it is an array, not an object.
    answer(200, "[1,2]");
    EXPECT_FALSE(scan());
    // This body would be accepted if it arrived, so the empty result comes from the 200 ms limit
    // alone.
    answer(200, Json{{"verdict", "ok"}}.dump(), "application/json", true);
    EXPECT_FALSE(scan(std::nullopt, {}, 200)); // past the client's time limit
}

TEST_F(TicketsApiStub, SendsTheRawTokenAndOnlyTheKeysGiven)
{
    answer(200, Json{{"verdict", "ok"}}.dump());
    scan(0, QStringLiteral("ປະຕູ ໜ້າ"));
    Json sent = lastSent();
    // The whole object is compared, so an additional key would fail the test too. The fee of 0
    // must be sent, and the mode is "check" because the helper does not redeem.
    EXPECT_EQ(sent, (Json{{"code", "123456789D"}, {"mode", "check"}, {"gate", "ປະຕູ ໜ້າ"}, {"fee", 0}}));
    EXPECT_EQ(_auth, "tok en");
    // Without a fee and with an empty gate, both keys are left out instead of being sent as null
    // or as an empty string.
    scan();
    sent = lastSent();
    EXPECT_FALSE(sent.contains("fee"));
    EXPECT_FALSE(sent.contains("gate"));
}

} // namespace
