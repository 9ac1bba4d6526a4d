// One live sale from opening to closing against the stand-in shop server, with two shops:
// codes kept and issued, claims held and queued, the queue served when a quantity rises or a
// hold is cancelled, the overlay's code, a buyer who claims and pays on the live page, and the
// refusals (a second open live, an unknown code, a closed live, another shop's live).

#include "data/storefront/live_api.h"
#include "data/storefront/storefront_api.h"

#include "data/storefront/storefront_failure.h"
#include "support/async_test.h"
#include "support/server_process.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>

namespace {

using base::Json;
using core::LiveDetail;
using core::LiveItemInput;
using data::LiveApi;
using data::StorefrontApi;
using data::StorefrontError;


// Runs live sales through the client against a server process started for the test, with the
// owner's token sent by a getter. The long test is one story in which the steps build on each
// other: the stock left, the queue positions and the ids used later follow from the claims made
// before, so moving a step changes the numbers expected after it. The session is fetched again
// after a claim, and the small lookup helpers find an item by code or a claim by buyer name in
// that snapshot. The second test sends malformed lives and checks the limits.
const core::LiveItem &itemOf(const LiveDetail &d, const QString &code)
{
    for (const auto &i : d.items)
        if (i.code() == code)
            return i;
    throw std::runtime_error("no item " + code.toStdString());
}

// Returns a reference into the given session, so it is valid only until that session is replaced
// or destroyed. The first claim with the name wins, and a missing one throws, which ends the test
// with the name in the message.
const core::LiveCf &cfOf(const LiveDetail &d, const QString &name)
{
    for (const auto &c : d.cfs)
        if (c.name() == name)
            return c;
    throw std::runtime_error("no claim of " + name.toStdString());
}

// Turns the items of a session back into inputs in the same order, so that a test can change one
// field and send the complete list to update().
std::vector<LiveItemInput> inputsOf(const LiveDetail &d)
{
    std::vector<LiveItemInput> out;
    for (const auto &i : d.items)
        out.push_back(i.toInput());
    return out;
}

TEST(LiveApiServer, RunsALiveFromOpeningToClosing)
{
    testsupport::ServerProcess server;
    const auto owner = server.createShopOwner();
    const auto other = server.createShopOwner();
    QNetworkAccessManager nam;
    const QString token = owner.token;
    const QString otherToken = other.token;
    // The getter holds its own copy of the token and is asked for it by the client, so each shop's
    // client acts with its own session.
    StorefrontApi storefront(server.baseUrl(), [token] { return std::optional<QString>(token); }, nam);
    StorefrontApi otherStorefront(server.baseUrl(), [otherToken] { return std::optional<QString>(otherToken); }, nam);
    LiveApi live(storefront);
    LiveApi otherLive(otherStorefront);

    // The first item brings its own code with blanks and a small letter, and comes back as "B5".
    // The second has none, and the server issues one that begins with A.
    const std::vector<LiveItemInput> items{{QStringLiteral("p1"), -1, 1, 50000, QStringLiteral(" b5 ")},
                                           {QStringLiteral("p2"), 1, 2, 20000, {}}};
    LiveDetail d = testsupport::run(live.create(QStringLiteral("ທ້າຍປີ"), items, 24, 0, true));
    const QString key = d.key();
    ASSERT_FALSE(key.isEmpty());
    EXPECT_TRUE(d.isOpen());
    EXPECT_EQ(d.title(), QStringLiteral("ທ້າຍປີ"));
    EXPECT_EQ(d.holdHours(), 24);
    EXPECT_FALSE(d.liveUrl.isEmpty());
    EXPECT_FALSE(d.overlayUrl.isEmpty());
    ASSERT_EQ(d.items.size(), 2u);
    EXPECT_EQ(d.items[0].code(), QStringLiteral("B5"));
    EXPECT_TRUE(d.items[1].code().startsWith(QLatin1Char('A'))) << d.items[1].code().toStdString();
    EXPECT_EQ(d.items[1].variant(), 1);
    // Kept for the buyer's claim further down, because the test does not fix the issued code
    // beyond its first letter.
    const QString issued = d.items[1].code();

    // The same items are acceptable in themselves, as the first live shows. Only the live that is
    // still open causes the 409.
    const StorefrontError second = storefronttest::failureOf(live.create({}, items, 12, 0, false));
    EXPECT_EQ(second.code(), 409);
    EXPECT_EQ(second.message(), QStringLiteral("ມີໄລບ໌ເປີດຢູ່ແລ້ວ — ປິດໄລບ໌ເກົ່າກ່ອນ"));

    // One unit of B5: the first claim holds it, the next waits first in the queue.
    const Json held = testsupport::run(live.staffCf(key, QStringLiteral("B5"), QStringLiteral("Keo"),
            QStringLiteral("02055551234")));
    EXPECT_EQ(held["status"], "held");
    const Json waiting = testsupport::run(live.staffCf(key, QStringLiteral("B5"), QStringLiteral("Noy"), {}));
    EXPECT_EQ(waiting["status"], "wait");
    // Queue positions start at 1, so the first waiting claim is not number 0.
    EXPECT_EQ(waiting["queue"], 1);
    const StorefrontError unknown = storefronttest::failureOf(live.staffCf(key, QStringLiteral("Z9"), QStringLiteral("Keo"), {}));
    EXPECT_EQ(unknown.code(), 404);
    EXPECT_EQ(unknown.message(), QStringLiteral("ບໍ່ພົບລະຫັດ Z9 ໃນໄລບ໌ນີ້"));

    d = testsupport::run(live.session(key));
    EXPECT_EQ(itemOf(d, QStringLiteral("B5")).left(), 0);
    EXPECT_EQ(itemOf(d, QStringLiteral("B5")).wait(), 1);
    EXPECT_EQ(cfOf(d, QStringLiteral("Noy")).status(), QStringLiteral("wait"));
    ASSERT_EQ(d.buyers.size(), 2u);
    EXPECT_EQ(d.buyers[0].name(), QStringLiteral("Keo"));
    EXPECT_EQ(d.buyers[0].held(), 1);
    // The total counts held units at the item's price: one unit of B5 at 50000. Noy's claim only
    // waits and shows up in the wait count.
    EXPECT_EQ(d.buyers[0].total(), 50000);
    EXPECT_EQ(d.buyers[0].codes(), QStringList{QStringLiteral("B5")});
    EXPECT_EQ(d.buyers[1].wait(), 1);

    // A second unit of B5 goes to the waiting claim.
    auto raised = inputsOf(d);
    // The quantity goes from 1 to 2 while Keo holds one unit, which frees exactly one for Noy.
    // Both units are then taken.
    raised[0].qty = 2;
    d = testsupport::run(live.update(key, raised));
    EXPECT_EQ(cfOf(d, QStringLiteral("Noy")).status(), QStringLiteral("held"));
    EXPECT_EQ(itemOf(d, QStringLiteral("B5")).taken(), 2);

    d = testsupport::run(live.update(key, std::nullopt, QStringLiteral("B5")));
    EXPECT_EQ(d.featured(), QStringLiteral("B5"));
    // An empty text clears the featured code, whereas the missing item list (nullopt) leaves the
    // items as they are.
    d = testsupport::run(live.update(key, std::nullopt, QString()));
    EXPECT_EQ(d.featured(), QString());

    // This has to be a copy, since the session it comes from is replaced below while the old id
    // and hold time are still needed.
    const core::LiveCf keo = cfOf(d, QStringLiteral("Keo"));
    testsupport::run(live.extendCf(keo.id()));
    d = testsupport::run(live.session(key));
    // The extension adds the live's full 24 hours, 86,400,000 ms, to the previous end of the hold
    // and does not count from the current time.
    EXPECT_EQ(cfOf(d, QStringLiteral("Keo")).heldUntil(), keo.heldUntil() + 24LL * 3600 * 1000);

    // Cancelling a hold hands its unit to the first claim in the queue.
    EXPECT_EQ(testsupport::run(live.staffCf(key, QStringLiteral("B5"), QStringLiteral("Som"), {}))["queue"], 1);
    testsupport::run(live.staffCf(key, QStringLiteral("B5"), QStringLiteral("Tam"), {}));
    testsupport::run(live.cancelCf(keo.id()));
    d = testsupport::run(live.session(key));
    EXPECT_EQ(cfOf(d, QStringLiteral("Keo")).status(), QStringLiteral("cancelled"));
    EXPECT_EQ(cfOf(d, QStringLiteral("Som")).status(), QStringLiteral("held"));
    EXPECT_EQ(cfOf(d, QStringLiteral("Tam")).status(), QStringLiteral("wait"));

    // A buyer claims on the live page and pays.
    const auto page = server.post(QStringLiteral("/api/live/test/page-cf"),
            Json{{"key", key.toStdString()}, {"code", issued.toStdString()}, {"name", "Bee"}}, token);
    ASSERT_EQ(page.status, 200) << page.body.toStdString();
    ASSERT_EQ(server.post(QStringLiteral("/api/live/test/ordered"),
                      Json{{"key", key.toStdString()}, {"name", "Bee"}, {"phone", ""}}, token)
                      .status,
            200);
    d = testsupport::run(live.session(key));
    EXPECT_EQ(cfOf(d, QStringLiteral("Bee")).source(), QStringLiteral("page"));
    EXPECT_EQ(cfOf(d, QStringLiteral("Bee")).status(), QStringLiteral("ordered"));
    EXPECT_EQ(cfOf(d, QStringLiteral("Som")).source(), QStringLiteral("staff"));

    const core::LiveStatus status = testsupport::run(live.status());
    ASSERT_TRUE(status.open);
    EXPECT_EQ(status.open->key(), key);
    ASSERT_EQ(status.recent.size(), 1u);
    // In the list of recent lives "items" is a number and not a list of the items.
    EXPECT_EQ(status.recent[0]["items"], 2);
    EXPECT_TRUE(status.recent[0].contains("createdMs"));

    // The other shop sees none of it.
    EXPECT_EQ(storefronttest::failureOf(otherLive.session(key)).code(), 404);
    // The id is a real one, taken from the first shop's session. The other shop still gets 404,
    // the same code as for the session key.
    EXPECT_EQ(storefronttest::failureOf(otherLive.cancelCf(cfOf(d, QStringLiteral("Tam")).id())).code(), 404);
    EXPECT_FALSE(testsupport::run(otherLive.status()).open);

    d = testsupport::run(live.close(key));
    EXPECT_FALSE(d.isOpen());
    // Closing cancels the claims that still wait, while units already held stay with their buyers.
    EXPECT_EQ(cfOf(d, QStringLiteral("Tam")).status(), QStringLiteral("cancelled"));
    EXPECT_EQ(cfOf(d, QStringLiteral("Som")).status(), QStringLiteral("held"));
    EXPECT_EQ(storefronttest::failureOf(live.staffCf(key, QStringLiteral("B5"), QStringLiteral("Late"), {})).code(), 409);
    EXPECT_FALSE(testsupport::run(live.status()).open);
    // A new live can open once the last one closed.
    EXPECT_TRUE(testsupport::run(live.create({}, items, 48, 5000, false)).isOpen());
}

// Each case differs from an acceptable live in one respect and must be refused with 400 and a
// message. The limit on the number of items is then tested from both sides.
TEST(LiveApiServer, RefusesMalformedLives)
{
    testsupport::ServerProcess server;
    const auto owner = server.createShopOwner();
    QNetworkAccessManager nam;
    const QString token = owner.token;
    StorefrontApi storefront(server.baseUrl(), [token] { return std::optional<QString>(token); }, nam);
    LiveApi live(storefront);
    const LiveItemInput ok{QStringLiteral("p1"), -1, 1, 100, {}};
    struct Case
    {
        const char *name;
        std::vector<LiveItemInput> items;
        qint64 holdHours;
        qint64 deposit;
    };
    // The last case shows that codes are compared without regard to case: "A1" and "a1" count as
    // the same code.
    const Case cases[] = {
            {"no items", {}, 24, 0},
            {"hold of 6 hours", {ok}, 6, 0},
            {"no quantity", {{QStringLiteral("p1"), -1, 0, 100, {}}}, 24, 0},
            {"a negative price", {{QStringLiteral("p1"), -1, 1, -1, {}}}, 24, 0},
            {"a negative deposit", {ok}, 24, -5},
            {"a code of digits", {{QStringLiteral("p1"), -1, 1, 1, QStringLiteral("12")}}, 24, 0},
            {"a code twice", {{QStringLiteral("p1"), -1, 1, 1, QStringLiteral("A1")}, {QStringLiteral("p2"), -1, 1, 1, QStringLiteral("a1")}}, 24, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // No case may leave a live open. If one were accepted, the next create would be refused
        // with 409 for the open live and no longer with 400 for its own mistake.
        const StorefrontError e = storefronttest::failureOf(live.create({}, c.items, c.holdHours, c.deposit, false));
        EXPECT_EQ(e.code(), 400);
        EXPECT_FALSE(e.message().isEmpty());
    }
    // 201 items are one too many and 200 are accepted, even though they all name the same product.
    // The codes are numbered up to the last item, which gets A200.
    std::vector<LiveItemInput> many(201, ok);
    EXPECT_EQ(storefronttest::failureOf(live.create({}, many, 24, 0, false)).code(), 400);
    many.resize(200);
    const LiveDetail d = testsupport::run(live.create({}, many, 12, 0, false));
    EXPECT_EQ(d.items.back().code(), QStringLiteral("A200"));
    // Sent through the underlying client, so that an action the server does not know can reach a
    // session that exists and is open.
    auto unknown = storefront.send(QStringLiteral("POST"), QStringLiteral("/api/live/sessions/") + d.key(),
            Json{{"action", "pause"}});
    const StorefrontError refused = storefronttest::failureOf(std::move(unknown));
    EXPECT_EQ(refused.code(), 400);
    EXPECT_EQ(refused.message(), QStringLiteral("ບໍ່ຮູ້ຈັກຄຳສັ່ງນີ້"));
}

} // namespace
