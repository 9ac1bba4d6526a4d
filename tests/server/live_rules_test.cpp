// Live selling's limits on the stand-in: a hold is extended a bounded number of times by a
// bounded number of hours, a shop takes claims at a bounded rate, fields are capped, and the
// claims of two shops' lives taken at once keep each live's invariants and survive a restart.

#include "support/async_test.h"
#include "support/server_process.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>

#include <set>
#include <tuple>

namespace {

using base::Json;
using testsupport::ServerAccount;
using testsupport::ServerProcess;

// The server is a plain member and GoogleTest builds a new fixture for each test, so each one
// starts its own server: claims counted against the rate in one test do not use up the allowance
// of another.
class LiveRules : public testing::Test
{
protected:
    void SetUp() override { owner = server.createShopOwner(); }

    // A new live of `owner` with one item of code A1 and `qty` units; its key.
    std::string open(const ServerAccount &who, int qty)
    {
        const base::HttpReply r = server.post(QStringLiteral("/api/live/sessions"),
                Json{{"title", "Live"}, {"holdHours", 24}, {"deposit", 0}, {"allowCod", true},
                     {"items", Json::array({Json{{"productId", "p1"}, {"qty", qty}, {"price", 1000}, {"code", "A1"}}})}},
                who.token);
        // ASSERT_* works only in functions that return void, so a failed setup throws instead,
        // which GoogleTest reports as a failure of the test.
        if (r.status != 200)
            throw std::runtime_error(r.body.toStdString());
        return (*r.json())["session"]["key"];
    }
    base::HttpReply claim(const ServerAccount &who, const std::string &key, const std::string &name)
    {
        return server.post(QStringLiteral("/api/live/sessions/%1/cf").arg(QString::fromStdString(key)),
                Json{{"code", "A1"}, {"name", name}}, who.token);
    }
    Json detail(const ServerAccount &who, const std::string &key)
    {
        return *server.get(QStringLiteral("/api/live/sessions/%1").arg(QString::fromStdString(key)), who.token).json();
    }

    ServerProcess server;
    ServerAccount owner;
};

TEST_F(LiveRules, AHoldIsExtendedABoundedNumberOfTimes)
{
    const std::string key = open(owner, 1);
    const base::HttpReply held = claim(owner, key, "Noy");
    ASSERT_EQ(held.status, 200);
    const QString cf = QStringLiteral("/api/live/cfs/") + QString::fromStdString((*held.json())["id"]);
    const qint64 until = (*held.json())["heldUntil"];
    // These two refusals, for too many hours and for hours sent as text, must not count as
    // extensions: the three below still have to succeed.
    EXPECT_EQ(server.post(cf, Json{{"action", "extend"}, {"hours", 500}}, owner.token).status, 400);
    EXPECT_EQ(server.post(cf, Json{{"action", "extend"}, {"hours", "24"}}, owner.token).status, 400);
    for (int i = 1; i <= 3; ++i) {
        const base::HttpReply r = server.post(cf, Json{{"action", "extend"}, {"hours", 24}}, owner.token);
        ASSERT_EQ(r.status, 200) << r.body.toStdString();
        // Each extension adds to the end of the hold, not to the current time: 24 hours are
        // 86400000 ms, so the third reply has to say until + 259200000.
        EXPECT_EQ((*r.json())["cf"]["heldUntil"], until + i * 24LL * 3600 * 1000);
    }
    const base::HttpReply fourth = server.post(cf, Json{{"action", "extend"}, {"hours", 24}}, owner.token);
    EXPECT_EQ(fourth.status, 409);
    EXPECT_TRUE(fourth.json() && (*fourth.json())["message"].is_string());
    // Read back from the server, to show that the refused fourth attempt left the hold at three
    // extensions.
    EXPECT_EQ(detail(owner, key)["cfs"][0]["heldUntil"], until + 3 * 24LL * 3600 * 1000);
}

TEST_F(LiveRules, FieldsOfAWrongShapeOrPastTheirCapAreRefused)
{
    const std::string key = open(owner, 1);
    EXPECT_EQ(claim(owner, key, std::string(1000, 'a')).status, 400);
    EXPECT_EQ(server.post(QStringLiteral("/api/live/sessions/%1/cf").arg(QString::fromStdString(key)),
                      Json{{"code", 1}, {"name", "Noy"}}, owner.token)
                      .status,
            400);
    EXPECT_EQ(server.post(QStringLiteral("/api/live/sessions/%1").arg(QString::fromStdString(key)),
                      Json{{"action", "update"}, {"items", Json::array({Json{{"productId", "p1"}, {"qty", 1},
                                                                             {"name", std::string(1000, 'n')}}})}},
                      owner.token)
                      .status,
            400);
    EXPECT_EQ(server.post(QStringLiteral("/api/live/sessions/%1").arg(QString::fromStdString(key)),
                      Json{{"action", Json::array()}}, owner.token)
                      .status,
            400);
    // The live has a free unit, so a claim stored despite its 400 would show up here.
    EXPECT_TRUE(detail(owner, key)["cfs"].empty());
}

// Claims of two lives of two shops sent together: each live holds its units once, the rest
// wait in the order their seq says, ids are unique, and all of it is there after a restart.
TEST_F(LiveRules, ClaimsOfTwoLivesAtOnceKeepEachLivesOrder)
{
    const ServerAccount other = server.createShopOwner();
    const std::string mine = open(owner, 5);
    const std::string theirs = open(other, 3);
    // Declared before the tasks that use it, so it is destroyed after them.
    QNetworkAccessManager nam;
    std::vector<QCoro::Task<base::HttpReply>> sending;
    for (int i = 0; i < 40; ++i) {
        // Even numbers go to one live and odd ones to the other, so each gets 20 claims, more than
        // either has units.
        const bool first = i % 2 == 0;
        base::HttpRequest r;
        r.method = "POST";
        r.url = server.url(QStringLiteral("/api/live/sessions/%1/cf").arg(QString::fromStdString(first ? mine : theirs)));
        r.setJson(Json{{"code", "A1"}, {"name", "buyer " + std::to_string(i)}});
        r.setHeader("Authorization", (first ? owner : other).token.toUtf8());
        sending.push_back(base::send(nam, std::move(r)));
    }
    for (auto &t : sending)
        EXPECT_EQ(testsupport::run(std::move(t)).status, 200);
    // The restart comes after the 40 replies are in, so the checks below read what the server
    // kept, and the tokens from before it must still work.
    server.restart();
    for (const auto &[who, key, qty] : {std::tuple{owner, mine, 5}, std::tuple{other, theirs, 3}}) {
        const Json d = detail(who, key);
        ASSERT_EQ(d["cfs"].size(), 20u);
        std::set<std::string> ids;
        qint64 lastSeq = 0;
        int held = 0;
        // Set by the first waiting claim; a held one after it would mean that units were given out
        // of turn.
        bool waited = false;
        for (const Json &c : d["cfs"]) {
            ids.insert(c["id"]);
            // Starting from 0 and rising strictly, seq must be at least 1 and never repeat, and
            // the list has to come in its order. The check of held before waiting relies on that.
            EXPECT_GT(c["seq"].get<qint64>(), lastSeq);
            lastSeq = c["seq"];
            if (c["status"] == "held") {
                EXPECT_FALSE(waited) << "a later claim held before an earlier one";
                ++held;
            } else {
                EXPECT_EQ(c["status"], "wait");
                waited = true;
            }
        }
        EXPECT_EQ(ids.size(), 20u);
        EXPECT_EQ(held, qty);
        EXPECT_EQ(d["items"][0]["left"], 0);
        // With 20 claims each, five units leave 15 waiting and three leave 17.
        EXPECT_EQ(d["items"][0]["wait"], 20 - qty);
    }
}

TEST_F(LiveRules, AShopTakesClaimsAtABoundedRate)
{
    // 1000 units are more than the claims tried below, so stock does not run out and cannot be
    // what stops them.
    const std::string key = open(owner, 1000);
    const ServerAccount other = server.createShopOwner();
    const std::string theirs = open(other, 10);
    int taken = 0;
    base::HttpReply last;
    // The loop ends at the first 429; 320 tries leave room past the expected 300 and keep it
    // finite if no limit applies.
    for (int i = 0; i < 320 && last.status != 429; ++i) {
        last = claim(owner, key, "b" + std::to_string(i));
        taken += last.status == 200;
    }
    EXPECT_EQ(last.status, 429);
    // Claims b0 to b299 get through, and b300, the 301st, is the one refused.
    EXPECT_EQ(taken, 300);
    EXPECT_EQ(claim(other, theirs, "x").status, 200) << "another shop is not held back";
}

} // namespace
