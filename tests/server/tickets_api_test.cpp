// The ticket scan endpoint and the docs writes that may not reopen a finished ticket.

#include "support/server_process.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <set>
#include <thread>

namespace {

using base::Json;
using testsupport::ServerAccount;
using testsupport::ServerProcess;

// Valid codes (check character last), one per case so cases never share a ticket.
const char *const kValid = "123456789D";
// Starts parked, so a check answers "collect" where a redeem still answers "ok".
const char *const kParked = "000000001H";
const char *const kUsed = "0000000022";
const char *const kVoid = "000000003K";
// Never pushed by a test. Its check character is valid, so a scan gets past the code check and
// answers "unknown" instead of 400.
const char *const kMissing = "0000000044";

// Every test here shares one server process and two shops, so tickets outlive the test that pushed
// them. A new test needs a code of its own: once redeemed, a ticket stays used for the rest of the
// suite. Tests mostly push with pushTicket, scan over HTTP, then compare the reply with what
// storedPayload reads back through the record API.
class TicketsApi : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        server = std::make_unique<ServerProcess>();
        // The name matters: a redeem that gives no gate is expected to store "Noy" as usedBy. Shop
        // b is the stranger and needs no details.
        a = server->createShopOwner({}, QStringLiteral("secret123"), Json{{"name", "Noy"}});
        b = server->createShopOwner();
        pushTicket(a, kValid, "valid");
        pushTicket(a, kParked, "parked");
        pushTicket(a, kUsed, "used");
        pushTicket(a, kVoid, "void");
    }
    // The pointer is static, so without this the server would live on until the program exits.
    static void TearDownTestSuite() { server.reset(); }

    // Only code and status vary. There is no usedMs, usedBy or fee here, so when a test finds one
    // of them the redeem must have written it.
    static Json ticket(const std::string &code, const std::string &status)
    {
        return Json{{"code", code}, {"typeId", "t1"}, {"typeName", "ຜູ້ໃຫຍ່"}, {"kind", "entry"},
                    {"price", 20000}, {"issuedMs", 1735689600000}, {"status", status}};
    }
    // A ticket document as a device pushes it.
    static Json pushTicket(const ServerAccount &who, const std::string &code, const std::string &status)
    {
        const std::string shop = who.shopId.toStdString();
        // The payload is a JSON text inside the JSON record, hence dump() here and a second parse
        // in storedPayload. The doc_uid must keep the form shop/tickets/code, which storedPayload
        // searches for.
        return server->createRecord("docs",
                                    Json{{"doc_uid", shop + "/tickets/" + code}, {"shop", shop}, {"col", "tickets"},
                                         {"doc_id", code}, {"payload", ticket(code, status).dump()}},
                                    who.token);
    }
    static Json scan(const Json &body, const ServerAccount &who, int expectStatus = 200)
    {
        const auto r = server->post(QStringLiteral("/api/tickets/scan"), body, who.token);
        // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a
        // value. The body is printed to show why the server refused.
        EXPECT_EQ(r.status, expectStatus) << r.body.toStdString();
        auto j = r.json();
        return j ? *j : Json();
    }
    static Json storedPayload(const ServerAccount &who, const std::string &code)
    {
        // The filter holds quotes, an equals sign and slashes, so it must be percent-encoded
        // before it goes into the query string.
        const QString filter = QString::fromUtf8(QUrl::toPercentEncoding(
                QStringLiteral("doc_uid=\"%1/tickets/%2\"").arg(who.shopId, QString::fromStdString(code))));
        const Json list = *server->get(QStringLiteral("/api/collections/docs/records?filter=") + filter, who.token).json();
        // Reads the first item unconditionally, so call this only for a ticket that exists in the
        // shop of `who`.
        return Json::parse(list["items"][0]["payload"].get<std::string>());
    }

    static inline std::unique_ptr<ServerProcess> server;
    static inline ServerAccount a, b;
};

TEST_F(TicketsApi, CheckAndRedeemGiveTheVerdictOfEachStatus)
{
    struct Case
    {
        const char *code;
        const char *check;
        const char *redeem;
    };
    // Redeem runs after check: the valid and parked tickets are then used.
    for (const Case &c : {Case{kValid, "ok", "ok"}, Case{kParked, "collect", "ok"}, Case{kUsed, "used", "used"},
                          Case{kVoid, "voided", "voided"}, Case{kMissing, "unknown", "unknown"}}) {
        // Each row scans twice, and the order matters. For kValid the check says "ok" and the
        // redeem after it says "ok" too, which shows that a check does not use the ticket up.
        SCOPED_TRACE(c.code);
        const Json checked = scan(Json{{"code", c.code}, {"mode", "check"}}, a);
        EXPECT_EQ(checked.value("verdict", ""), c.check);
        // Used and voided tickets are refused but still returned; only an unknown code comes
        // without a ticket.
        EXPECT_EQ(checked.contains("ticket"), std::string(c.code) != kMissing);
        // Taken between check and redeem, to prove later that a refused redeem left the payload as
        // it was. kMissing has no record to read.
        const Json before = std::string(c.code) != kMissing ? storedPayload(a, c.code) : Json();
        const Json redeemed = scan(Json{{"code", c.code}, {"mode", "redeem"}, {"gate", "ປະຕູ 1"}, {"fee", 3000}}, a);
        EXPECT_EQ(redeemed.value("verdict", ""), c.redeem);
        // Wrapped in std::string so that the text is compared and not two pointers.
        if (std::string(c.redeem) == "ok") {
            const Json t = redeemed["ticket"];
            EXPECT_EQ(t["status"], "used");
            EXPECT_EQ(t["usedBy"], "ປະຕູ 1");
            EXPECT_EQ(t["fee"], 3000);
            EXPECT_GT(t.value("usedMs", 0LL), 0);
            // The whole payload is compared, so the reply must be exactly what was stored, not
            // just agree on the fields above.
            EXPECT_EQ(storedPayload(a, c.code), t);
            EXPECT_EQ(scan(Json{{"code", c.code}, {"mode", "check"}}, a).value("verdict", ""), "used");
        } else if (!before.is_null()) {
            EXPECT_EQ(storedPayload(a, c.code), before); // nothing written
        }
    }
}

TEST_F(TicketsApi, RedeemWithoutGateNamesTheAccountAndKeepsAZeroFeeOut)
{
    // A fresh code, because the redeem below needs a ticket that is still open.
    pushTicket(a, "000000005N", "valid");
    const Json t = scan(Json{{"code", "000000005N"}, {"mode", "redeem"}, {"fee", 0}}, a)["ticket"];
    EXPECT_EQ(t.value("usedBy", ""), "Noy");
    // A fee of 0 is accepted but leaves no field behind, so readers of a ticket must treat a
    // missing fee as none.
    EXPECT_FALSE(t.contains("fee"));
}

TEST_F(TicketsApi, RefusesMalformedRequestsAndStrangers)
{
    const std::string gate61(61, 'g');
    // Each body breaks one rule: wrong check character, lower-case check character, unknown mode,
    // no mode, then a negative, fractional or text fee, and a gate of 61 characters. All are
    // refused before the ticket's status matters, so it is no problem that kValid may already be
    // used.
    for (const Json &body : {Json{{"code", "123456789E"}, {"mode", "check"}}, Json{{"code", "123456789d"}, {"mode", "check"}},
                             Json{{"code", kValid}, {"mode", "admit"}}, Json{{"code", kValid}},
                             Json{{"code", kValid}, {"mode", "redeem"}, {"fee", -1}},
                             Json{{"code", kValid}, {"mode", "redeem"}, {"fee", 1.5}},
                             Json{{"code", kValid}, {"mode", "redeem"}, {"fee", "100"}},
                             Json{{"code", kValid}, {"mode", "redeem"}, {"gate", gate61}}}) {
        SCOPED_TRACE(body.dump());
        // A missing message yields null, which is no string, so the refusal must carry a text.
        EXPECT_TRUE(scan(body, a, 400).value("message", Json()).is_string());
    }
    // The body is valid JSON but a list, so it has no fields to look up. It must end in the same
    // 400. The lambda is called on the spot to build the request.
    const auto notObject = server->send([&] {
        base::HttpRequest r;
        r.method = "POST";
        r.url = server->url(QStringLiteral("/api/tickets/scan"));
        r.setHeader("Authorization", a.token.toUtf8());
        r.setHeader("Content-Type", "application/json");
        r.body = "[1]";
        return r;
    }());
    EXPECT_EQ(notObject.status, 400);
    // Sixty Lao characters are sixty, not their 180 bytes.
    std::string lao60;
    for (int i = 0; i < 60; ++i)
        lao60 += "ກ";
    // scan expects 200 here, so the gate passed the length check. The unknown code keeps the
    // request from touching a ticket.
    EXPECT_EQ(scan(Json{{"code", kMissing}, {"mode", "check"}, {"gate", lao60}}, a).value("verdict", ""), "unknown");
    EXPECT_EQ(server->post(QStringLiteral("/api/tickets/scan"), Json{{"code", kValid}, {"mode", "check"}}).status, 401);
    // The ticket exists in shop a, yet b gets the same answer as for a code that was never issued:
    // the lookup goes by the caller's shop.
    EXPECT_EQ(scan(Json{{"code", kUsed}, {"mode", "check"}}, b).value("verdict", ""), "unknown");
    EXPECT_EQ(scan(Json{{"code", kUsed}, {"mode", "redeem"}}, b).value("verdict", ""), "unknown");
}

TEST_F(TicketsApi, OneOfFiftyGatesRedeemsAndLateValidPushesLeaveItUsed)
{
    const std::string code = "0000000066";
    const Json pushed = pushTicket(a, code, "valid");
    // Patches address the record by its id, not by doc_uid, so the id from the first push is kept
    // for the stale pushes.
    const std::string recordId = pushed["id"].get<std::string>();
    std::atomic<int> ok{0}, used{0}, other{0};
    std::set<long long> usedMs;
    // Guards usedMs only; the three counters are atomic.
    std::mutex lock;
    std::vector<std::thread> gates;
    for (int i = 0; i < 50; ++i)
        gates.emplace_back([&, i] {
            // One client per thread, so the requests travel on separate connections and can really
            // overlap.
            httplib::Client cli("127.0.0.1", server->port());
            cli.set_read_timeout(30);
            const httplib::Headers h{{"Authorization", a.token.toStdString()}};
            // Every fifth gate is a device pushing its stale "valid" copy at the same time.
            if (i % 5 == 4) {
                // True for i = 4, 9, ... 49, so ten threads push first. They then go on to redeem
                // as well, which keeps the number of redeems at 50.
                const Json stale{{"payload", ticket(code, "valid").dump()}};
                cli.Patch("/api/collections/docs/records/" + recordId, h, stale.dump(), "application/json");
            }
            const auto r = cli.Post("/api/tickets/scan", h,
                                    Json{{"code", code}, {"mode", "redeem"}, {"gate", "G" + std::to_string(i)}}.dump(),
                                    "application/json");
            // An empty result means no answer arrived. It counts as `other`, so a dropped
            // connection fails the test instead of shrinking the totals unseen.
            if (!r || r->status != 200) {
                ++other;
                return;
            }
            const Json j = Json::parse(r->body);
            if (j["verdict"] == "ok")
                ++ok;
            else if (j["verdict"] == "used")
                ++used;
            else
                ++other;
            std::lock_guard g(lock);
            // A reply without usedMs adds 0, which would show up as a second value in the set.
            usedMs.insert(j["ticket"].value("usedMs", 0LL));
        });
    // The threads hold references to the locals above, so all must be joined before the counters
    // are read.
    for (auto &t : gates)
        t.join();
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(used, 49);
    EXPECT_EQ(other, 0);
    // One distinct time over 50 replies: the 49 late gates are shown the winner's usedMs, and no
    // stale push or later redeem replaced it.
    EXPECT_EQ(usedMs.size(), 1u);
    // A push after the redeem is answered with the stored ticket and changes nothing.
    const auto late = server->patch(QStringLiteral("/api/collections/docs/records/") + QString::fromStdString(recordId),
                                    Json{{"payload", ticket(code, "valid").dump()}}, a.token);
    // The device gets a success, not an error, and learns from the returned payload that the
    // ticket is used.
    EXPECT_EQ(late.status, 200);
    EXPECT_EQ(Json::parse(late.json()->at("payload").get<std::string>())["status"], "used");
    EXPECT_EQ(storedPayload(a, code)["status"], "used");
    EXPECT_EQ(scan(Json{{"code", code}, {"mode", "redeem"}}, a).value("verdict", ""), "used");
}

TEST_F(TicketsApi, PushesOfOpenTicketsAndOtherDocumentsStillWrite)
{
    // The counterpart of the test above: the guard must hold back only pushes onto a used ticket.
    // This one is still valid, so the change to "void" has to be stored.
    const Json open = pushTicket(a, "000000007Q", "valid");
    const auto parked = server->patch(QStringLiteral("/api/collections/docs/records/")
                                              + QString::fromStdString(open["id"].get<std::string>()),
                                      Json{{"payload", ticket("000000007Q", "void").dump()}}, a.token);
    ASSERT_EQ(parked.status, 200);
    EXPECT_EQ(storedPayload(a, "000000007Q")["status"], "void");
    // Not a ticket and without any payload, so the patch must go through the ordinary path and
    // simply add the field.
    const Json other = server->createRecord("docs", Json{{"doc_uid", "x/products/p1"}, {"col", "products"}}, a.token);
    const auto changed = server->patch(QStringLiteral("/api/collections/docs/records/")
                                               + QString::fromStdString(other["id"].get<std::string>()),
                                       Json{{"n", 2}}, a.token);
    EXPECT_EQ(changed.status, 200);
    EXPECT_EQ(changed.json()->value("n", 0), 2);
}

} // namespace
