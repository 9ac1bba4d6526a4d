// Two stores of one shop (a counter and a kitchen), each with its own repository and the
// server's own sync links, kept in step through the real stand-in server on loopback. Timers
// (ticks, debounce, back-off) run on a manual clock; only the network is waited for.

#include "base/sqlite.h"
#include "support/money_values.h"
#include "core/catalogue/product.h"
#include "data/two_devices_fixture.h"
#include "local_core/store/outbox_store.h"
#include "support/async_test.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <QTemporaryDir>

namespace {

using base::Json;

class SyncDriverServer : public testsupport::TwoDevicesTest
{
protected:
    using Store = testsupport::ServerDevice;

    // A wait may take long on a busy machine, but the manual clock it moves stays short of
    // the 20-second tick: what arrives while pumping came through the realtime channel.
    SyncDriverServer()
        : TwoDevicesTest(5, 30000, 19000)
    { }
    void SetUp() override { openDevices(counter, "counter", kitchen, "kitchen"); }

    // One automatic-sync tick of both stores, waited for to its end.
    void tick()
    {
        clock.advance(20000);
        for (Store *s : {&counter, &kitchen}) {
            testsupport::run(s->shop->syncNow());
            try {
                testsupport::run(s->shop->pullNow());
            } catch (const std::exception &) {
                // Unreachable server: the report or the error, either way nothing pulled.
            }
        }
    }

    std::optional<core::FsDoc> order(Store &s, const QString &id)
    {
        return s.facade->get({QStringLiteral("shops"), owner.shopId, QStringLiteral("orders"), id});
    }
    std::optional<Json> member(Store &s, const char *id)
    {
        return s.shop->documents().doc(QStringLiteral("members"), QString::fromUtf8(id));
    }
    static void sale(Store &s, const QString &id, double amount)
    {
        s.shop->orders().saveOrderMap({{"id", id.toStdString()}, {"items", Json::array()},
                {"finalAmount", amount}, {"paymentMethod", "Cash"}});
    }
    int serverOrders()
    {
        const base::HttpReply r = server.get(
                QStringLiteral("/api/collections/orders/records?perPage=500"), owner.token);
        const std::optional<Json> j = r.json();
        return j ? int((*j)["items"].size()) : -1;
    }
    qint64 stock(Store &s) { return s.shop->catalogue().productById(QStringLiteral("p1"), testmoney::lak)->stock; }

    Store counter;
    Store kitchen;
};

TEST_F(SyncDriverServer, TwoStoresOfOneShopStayInStep)
{
    // A sale reaches the other store through the realtime channel, before any tick (the pump
    // never moves the clock as far as one).
    sale(counter, QStringLiteral("INV-1"), 25000);
    ASSERT_TRUE(pumpUntil([&] { return order(kitchen, QStringLiteral("INV-1")).has_value(); }));
    EXPECT_EQ(order(kitchen, QStringLiteral("INV-1"))->data["finalAmount"], 25000);

    // A member edited on either store ends the same on both.
    counter.shop->documents().setDoc(
            QStringLiteral("members"), QStringLiteral("m1"), {{"name", "ນ້ອຍ"}, {"points", 1}});
    ASSERT_TRUE(pumpUntil([&] { return member(kitchen, "m1").has_value(); }));
    kitchen.shop->documents().setDoc(QStringLiteral("members"), QStringLiteral("m1"),
            {{"points", 5}}, data::PosRepository::Merge::Yes);
    ASSERT_TRUE(pumpUntil([&] { return (*member(counter, "m1"))["points"] == 5; }));
    EXPECT_EQ(*member(counter, "m1"), *member(kitchen, "m1"));
    EXPECT_EQ((*member(counter, "m1"))["name"], "ນ້ອຍ");

    // Ten minutes without the server: sales queue, nothing parks, and all arrive after.
    server.stop();
    for (int i = 0; i < 30; ++i) {
        if (i % 6 == 0)
            sale(counter, QStringLiteral("INV-OFF-%1").arg(i), 1000 + i);
        tick();
    }
    EXPECT_EQ(counter.shop->refreshPending(), 5);
    EXPECT_TRUE(counter.shop->lastError().has_value());
    EXPECT_EQ(counter.repo->localDb().outbox().outboxParkedCount(5, 1000), 0);
    server.restart();
    tick();
    EXPECT_EQ(counter.shop->refreshPending(), 0);
    EXPECT_EQ(counter.shop->lastError(), std::nullopt);
    EXPECT_EQ(serverOrders(), 6);
    ASSERT_TRUE(
            pumpUntil([&] { return order(kitchen, QStringLiteral("INV-OFF-24")).has_value(); }));
    for (int i = 0; i < 30; i += 6)
        EXPECT_TRUE(order(kitchen, QStringLiteral("INV-OFF-%1").arg(i)).has_value()) << i;
}

TEST_F(SyncDriverServer, StockConvergesAfterAReconciliation)
{
    core::Product tea(
            QStringLiteral("p1"), QStringLiteral("ຊາ"), testmoney::kip(15000), QStringLiteral("Drink"), QString());
    tea.trackStock = true;
    tea.stock = 10;
    counter.shop->catalogue().saveProduct(tea);
    ASSERT_TRUE(pumpUntil([&] {
        return kitchen.shop->catalogue().productById(QStringLiteral("p1"), testmoney::lak).has_value()
                && stock(kitchen) == 10;
    }));
    counter.shop->stock().adjustStock(QStringLiteral("p1"), -2);
    kitchen.shop->stock().adjustStock(QStringLiteral("p1"), -1);
    ASSERT_TRUE(pumpUntil([&] { return stock(counter) == 7 && stock(kitchen) == 7; }));
    ASSERT_TRUE(pumpUntilFirstReconcile(kitchen));

    // A movement the kitchen's stock lost (an interrupted write, a restored backup).
    base::Statement lose(kitchen.repo->localDb().database().handle(),
            "UPDATE products SET stock = 3 WHERE id = 'p1'");
    lose.run();
    const data::StockReconcileResult result =
            testsupport::run(kitchen.shop->reconcileStockFromServer());
    EXPECT_EQ(result.message, std::nullopt);
    ASSERT_EQ(result.changes.size(), 1u);
    EXPECT_EQ(result.changes[0]["before"], 3);
    EXPECT_EQ(result.changes[0]["after"], 7);
    EXPECT_EQ(testsupport::run(counter.shop->reconcileStockFromServer()).changes.size(), 0u);
    EXPECT_EQ(stock(kitchen), 7);
    EXPECT_EQ(stock(counter), 7);
}

// The device scope closes, and the clock it borrowed goes, while its push waits on a reply
// the server holds: the push ends without touching either, and the next session sends the
// sale once.
TEST(SyncDriverServerClose, ClosingTheStoreUnderAHeldPushIsClean)
{
    testsupport::ServerProcess server;
    const testsupport::ServerAccount owner = server.createShopOwner();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("device.db"));
    base::SeededRandom random{9};
    auto clock = std::make_unique<base::ManualClock>();
    auto device = testsupport::run(
            data::PosRepository::open({clock.get(), &random, nullptr, data::serverSyncLinks(*clock)}, file));
    data::PosRepository *shop = &device->forShop(owner.shopId);
    const int held = server.addFault({.method = "POST", .path = QStringLiteral("/api/collections/orders/records"),
            .delayMs = 600000, .times = 1});
    shop->configureSync(server.baseUrl(), owner.token);
    shop->orders().saveOrderMap({{"id", "INV-HELD"}, {"items", Json::array()},
            {"finalAmount", 1000}, {"paymentMethod", "Cash"}});
    ASSERT_TRUE(server.waitForFaultTaken(held)); // the create reaches the server
    device.reset();
    clock.reset();
    server.releaseFaults();
    ASSERT_TRUE(server.waitForFaultFinished(held)); // its reply goes back to nobody
    testsupport::spin();

    base::ManualClock again;
    device = testsupport::run(
            data::PosRepository::open({&again, &random, nullptr, data::serverSyncLinks(again)}, file));
    shop = &device->forShop(owner.shopId);
    EXPECT_EQ(shop->refreshPending(), 1);
    shop->configureSync(server.baseUrl(), owner.token);
    testsupport::run(shop->syncNow());
    EXPECT_EQ(shop->refreshPending(), 0);
    const std::optional<Json> orders =
            server.get(QStringLiteral("/api/collections/orders/records"), owner.token).json();
    ASSERT_TRUE(orders);
    EXPECT_EQ((*orders)["items"].size(), 1u);
    device->forShop(owner.shopId).stopSync();
    device.reset();
}

} // namespace
