// Records that one device (or anyone holding a shop's token) can put on the server and that
// once stopped every other device's pull: each either arrives, is kept aside on the device
// with its reason, or is refused by the server before any device sees it. Two device stores
// against the real stand-in server on loopback.

#include "base/clock.h"
#include "base/random.h"
#include "data/sync/sync_links.h"
#include "local_core/local_db.h"
#include "local_core/store/documents_store.h"
#include "local_core/store/orders_store.h"
#include "local_core/store/pulls_store.h"
#include "local_core/sync/sync_engine.h"
#include "local_core/sync/sync_target.h"
#include "support/async_test.h"
#include "server_till.h"
#include "support/server_process.h"
#include "support/temp_dir_test.h"

#include <gtest/gtest.h>

namespace {

using base::Json;
using local_core::LocalDb;
using local_core::SyncEngine;

using PoisonDevice = testsupport::ServerTill;

class PullPoison : public testsupport::ServerTillTest
{
protected:
    void SetUp() override
    {
        ServerTillTest::SetUp();
        open(seller, "seller.db", owner.token);
        open(other, "other.db", server.signIn(owner.email, owner.password).token);
    }

    // A sale and a document written on the selling device and pushed.
    void sellAndPush(const QString &orderId, const QString &memberId)
    {
        seller.db->orders().saveSale(sale(orderId));
        seller.db->documents().putDoc(shop, QStringLiteral("members"), memberId, {{"name", "Noy"}});
        const local_core::SyncReport r = testsupport::run(seller.engine->drain());
        ASSERT_EQ(r.pushed, 2) << r.text().toStdString();
    }

    local_core::PullReport pull(PoisonDevice &d) { return testsupport::run(d.engine->pull(shop)); }
    // Pulls, as the device's timer would, until a pull brings nothing new (at most `most`).
    void pullUntilQuiet(PoisonDevice &d, int most)
    {
        for (int i = 0; i < most; ++i) {
            const local_core::PullReport r = pull(d);
            ASSERT_FALSE(r.message) << r.text().toStdString();
            if (r.applied == 0 && r.quarantined == 0)
                return;
        }
        FAIL() << "still pulling after " << most << " pulls";
    }

    // POST of a raw record with the owner's token; the reply's status.
    int post(const char *collection, const Json &fields)
    {
        return server.post(QStringLiteral("/api/collections/%1/records").arg(QString::fromLatin1(collection)), fields,
                           owner.token)
                .status;
    }

    Json docFields(const std::string &docId, const Json &payload, const Json &extra = Json::object())
    {
        Json f{{"doc_uid", shop.toStdString() + "/members/" + docId}, {"shop", shop.toStdString()},
               {"col", "members"}, {"doc_id", docId}, {"payload", payload.dump()}, {"deleted", false}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            f[it.key()] = it.value();
        return f;
    }

    PoisonDevice seller, other;
};

TEST_F(PullPoison, AnOrderWithABadLineIsKeptAsideAndTheShopKeepsSyncing)
{
    // 60 bytes of payload that the server takes and no device can write as a sale.
    const std::string bad = Json{{"orderId", "POS-bad"}, {"shopId", shop.toStdString()}, {"items", {1}}}.dump();
    ASSERT_EQ(post("orders", {{"order_uid", "POS-bad"}, {"shop", shop.toStdString()}, {"date_ms", 1}, {"payload", bad}}),
              200);
    sellAndPush(QStringLiteral("POS-1"), QStringLiteral("m1"));

    const local_core::PullReport first = pull(other);
    EXPECT_FALSE(first.message) << first.text().toStdString();
    EXPECT_EQ(first.quarantined, 1);
    EXPECT_TRUE(other.db->orders().orderById(QStringLiteral("POS-1")));
    EXPECT_TRUE(other.db->documents().doc(shop, QStringLiteral("members"), QStringLiteral("m1")));
    EXPECT_FALSE(other.db->orders().orderById(QStringLiteral("POS-bad")));
    // The owner sees what was kept aside and why.
    const auto held = other.db->pulls().quarantined(shop);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].stream, QStringLiteral("orders"));
    EXPECT_EQ(held[0].recordId, QStringLiteral("POS-bad"));
    EXPECT_FALSE(held[0].reason.isEmpty());

    // Later sales and documents still reach the other device; the bad record is not read again.
    sellAndPush(QStringLiteral("POS-2"), QStringLiteral("m2"));
    const local_core::PullReport next = pull(other);
    EXPECT_FALSE(next.message);
    EXPECT_EQ(next.quarantined, 0);
    EXPECT_TRUE(other.db->orders().orderById(QStringLiteral("POS-2")));
    EXPECT_TRUE(other.db->documents().doc(shop, QStringLiteral("members"), QStringLiteral("m2")));
}

TEST_F(PullPoison, RecordsNoDeviceCouldReadAreRefusedByTheServer)
{
    auto nested = [](int depth) {
        Json v = 1;
        for (int i = 0; i < depth; ++i)
            v = Json::array({v});
        return v;
    };
    Json values = Json::array();
    for (int i = 0; i < 499980; ++i)
        values.push_back(0);
    auto keys = [](int n) {
        Json m = Json::object();
        for (int i = 0; i < n; ++i)
            m["k" + std::to_string(i)] = i;
        return m;
    };
    // Deep enough to break a list reply two levels further down; many values for one page;
    // so many keys that the server's own would take the record past a reply's limit.
    EXPECT_EQ(post("docs", docFields("deep", Json::object(), {{"x", nested(62)}})), 400);
    EXPECT_EQ(post("docs", docFields("many", Json::object(), {{"x", values}})), 400);
    EXPECT_EQ(post("docs", docFields("keys", Json::object(), keys(992))), 400);

    // What the server takes, a device reads: the deepest record it allows, and records of
    // many values side by side on one page.
    ASSERT_EQ(post("docs", docFields("deepest", Json::object(), {{"x", nested(54)}})), 200);
    ASSERT_EQ(post("docs", docFields("widest", Json::object(), keys(980))), 200);
    values.get_ref<Json::array_t &>().resize(240000);
    for (const char *id : {"v1", "v2", "v3"})
        ASSERT_EQ(post("docs", docFields(id, Json{{"n", 1}}, {{"x", values}})), 200);
    sellAndPush(QStringLiteral("POS-1"), QStringLiteral("m1"));

    pullUntilQuiet(other, 8);
    EXPECT_TRUE(other.db->orders().orderById(QStringLiteral("POS-1")));
    for (const char *id : {"deepest", "widest", "v1", "v2", "v3", "m1"})
        EXPECT_TRUE(other.db->documents().doc(shop, QStringLiteral("members"), QString::fromLatin1(id))) << id;
    EXPECT_TRUE(other.db->pulls().quarantined(shop).empty());
}

TEST_F(PullPoison, LargeDocumentsWrittenWhileADeviceWasOffArriveInPagesItCanRead)
{
    // 20 documents of 3.5 MB: 70 MB, more than a device takes in one reply.
    const std::string picture(3500 * 1024, 'p');
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(post("docs", docFields("big" + std::to_string(i), Json{{"pic", picture}})), 200);
    sellAndPush(QStringLiteral("POS-1"), QStringLiteral("m1"));

    pullUntilQuiet(other, 12);
    EXPECT_TRUE(other.db->orders().orderById(QStringLiteral("POS-1")));
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(other.db->documents().doc(shop, QStringLiteral("members"), QStringLiteral("big%1").arg(i))) << i;
}

} // namespace
