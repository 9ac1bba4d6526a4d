// A storefront order repaired on two counters at once, through the real stand-in server on
// loopback: the server's claim lets one device book the sale and take its stock; the other
// books nothing, and without the server nothing is booked until the claim can be made.

#include "core/money/shop_currency.h"
#include "support/money_values.h"
#include "data/online/online_order_recorder.h"
#include "data/online/online_order_sync.h"
#include "data/storefront/storefront_api.h"
#include "data/two_devices_fixture.h"
#include "local_core/store/outbox_store.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>

namespace {

using base::Json;

class OnlineOrderClaim : public testsupport::TwoDevicesTest
{
protected:
    OnlineOrderClaim()
        : TwoDevicesTest(161, 8000)
    { }
    void SetUp() override { openDevices(first, "first", second, "second"); }

    // What one counter of the shop repairs orders with.
    struct Counter
    {
        Counter(testsupport::ServerDevice &d, base::Clock &clock, const QString &baseUrl, const QString &token)
            : api(baseUrl, [token] { return std::optional<QString>(token); }, nam, 5000)
            , recorder(*d.shop, clock)
            , sync(recorder, api, *d.shop, QStringLiteral("Noy"))
        { }
        QNetworkAccessManager nam;
        data::StorefrontApi api;
        data::OnlineOrderRecorder recorder;
        data::OnlineOrderSync sync;
    };

    static core::Product water()
    {
        core::Product p(QStringLiteral("water"), QStringLiteral("Water"), testmoney::kip(5000), QStringLiteral("Drink"), QString());
        p.trackStock = true;
        p.stock = 100;
        return p;
    }
    // A confirmed order of three bottles, stored on the server as the storefront keeps it.
    Json placeOrder(const char *id)
    {
        const Json order{{"status", "confirmed"}, {"revision", 1}, {"total", 15000},
                {"payment", Json{{"method", "qr"}}},
                {"items", Json::array({Json{{"productId", "water"}, {"qty", 3}, {"price", 5000}}})}};
        server.createRecord(QStringLiteral("docs"),
                Json{{"doc_uid", (owner.shopId + QStringLiteral("/online_orders/") + QString::fromUtf8(id)).toStdString()},
                        {"shop", owner.shopId.toStdString()}, {"col", "online_orders"}, {"doc_id", id},
                        {"payload", order.dump()}},
                owner.token);
        Json local = order;
        local["id"] = id;
        return local;
    }
    std::optional<qint64> stockOn(testsupport::ServerDevice &d)
    {
        const std::optional<core::Product> p = d.shop->catalogue().productById(QStringLiteral("water"), testmoney::lak);
        return p ? std::optional<qint64>(p->stock) : std::nullopt;
    }

    const QString lak = core::ShopCurrency::kip;
    testsupport::ServerDevice first;
    testsupport::ServerDevice second;
};

TEST_F(OnlineOrderClaim, TwoCountersRepairingOneOrderTakeItsStockOnce)
{
    first.shop->catalogue().saveProduct(water());
    ASSERT_TRUE(pumpUntil([&] { return stockOn(second) == 100; }));
    const Json order = placeOrder("sf-1");
    Counter a(first, clock, server.baseUrl(), owner.token);
    Counter b(second, clock, server.baseUrl(), owner.token);

    // Both lists show the order unrecorded; both counters press the repair.
    auto fixA = a.sync.fix(order, lak);
    auto fixB = b.sync.fix(order, lak);
    const data::OnlineSyncNote noteA = testsupport::run(std::move(fixA));
    const data::OnlineSyncNote noteB = testsupport::run(std::move(fixB));
    EXPECT_FALSE(noteA.failed);
    EXPECT_FALSE(noteB.failed);
    const int winners = int(noteA.text == u"ແກ້ແລ້ວ") + int(noteB.text == u"ແກ້ແລ້ວ");
    EXPECT_EQ(winners, 1) << noteA.text.toStdString() << " / " << noteB.text.toStdString();
    EXPECT_TRUE(noteA.text == data::OnlineOrderSync::recordedElsewhereText()
            || noteB.text == data::OnlineOrderSync::recordedElsewhereText());

    // Once both are in step: one sale, three bottles gone, on both devices; and they stay so
    // while whatever either pushed comes back to the other.
    const auto sent = [](testsupport::ServerDevice &d) { return d.shop->localDb().outbox().outboxTake(1).empty(); };
    EXPECT_TRUE(pumpUntil([&] {
        return first.shop->orders().orderExists(QStringLiteral("sf-1"))
                && second.shop->orders().orderExists(QStringLiteral("sf-1")) && sent(first) && sent(second)
                && stockOn(first) == 97 && stockOn(second) == 97;
    }));
    EXPECT_FALSE(pumpUntil([&] { return stockOn(first) != 97 || stockOn(second) != 97; }, 3000))
            << stockOn(first).value_or(-1) << " / " << stockOn(second).value_or(-1);

    // A repair run again on the counter that lost books nothing either.
    Counter &loser = noteA.text == u"ແກ້ແລ້ວ" ? b : a;
    testsupport::ServerDevice &loserDevice = noteA.text == u"ແກ້ແລ້ວ" ? second : first;
    testsupport::run(loser.sync.fix(order, lak));
    EXPECT_EQ(stockOn(loserDevice), 97);
}

TEST_F(OnlineOrderClaim, WithoutTheServerTheRepairWaitsForTheClaim)
{
    first.shop->catalogue().saveProduct(water());
    const Json order = placeOrder("sf-2");
    // A counter whose storefront link cannot reach the server.
    server.stop();
    Counter offline(first, clock, server.baseUrl(), owner.token);
    const data::OnlineSyncNote note = testsupport::run(offline.sync.fix(order, lak));
    EXPECT_TRUE(note.failed);
    EXPECT_TRUE(note.text.startsWith(QStringLiteral("ລົງບິນບໍ່ໄດ້: "))) << note.text.toStdString();
    EXPECT_FALSE(first.shop->orders().orderExists(QStringLiteral("sf-2")));
    EXPECT_EQ(stockOn(first), 100);
}

} // namespace
