// A counter and a kitchen display of one shop, each with its own store, kept in step through
// the real stand-in server: a table round saved at the counter waits on the kitchen's display
// within seconds, rings, prints one slip on the kitchen printer (a TCP listener on loopback),
// and its queue number and the cooks' statuses come back to the counter. The facade's one
// backend slot holds the kitchen's store throughout; the counter writes and reads through its
// repository.

#include "base/prefs.h"
#include "core/money/shop_currency.h"
#include "core/print/relay/kitchen_printer.h"
#include "core/print/relay/print_routes.h"
#include "core/sale/order.h"
#include "data/orders/repository_queue_source.h"
#include "data/two_devices_fixture.h"
#include "support/loopback_printer.h"
#include "support/money_values.h"
#include "support/print_devices.h"
#include "ui/kitchen/kitchen_fakes.h"
#include "ui/kitchen/kitchen_monitor_screen.h"

#include <QAbstractButton>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

using base::Json;

using ListeningPrinter = testsupport::LoopbackPrinter;

// The screen sees only the kitchen's store. A value found at the counter after a click in the
// kitchen has therefore travelled through the server, which is what the waits below rely on.
class KitchenTwoStores : public testsupport::TwoDevicesTest
{
protected:
    KitchenTwoStores()
        : TwoDevicesTest(47, 20000)
    { }
    void SetUp() override
    {
        // The facade's backend comes from the kitchen device, so the devices have to be opened
        // first.
        openDevices(counter, "counter", kitchen, "kitchen");
        firestore.useBackend(kitchen.facade);
    }
    void TearDown() override
    {
        // The screen uses the kitchen's store, so it goes, and the loop turns once more, before
        // the base class takes the devices down.
        screen.reset();
        testsupport::spin();
        TwoDevicesTest::TearDown();
    }

    // Reads the counter's own copy. It is empty until the order is there, so callers check it
    // before looking at a field.
    std::optional<Json> atCounter(const QString &id) { return counter.shop->orders().orderDoc(id); }

    testsupport::ServerDevice counter;
    testsupport::ServerDevice kitchen;
    base::MemoryPrefs kitchenPrefs;
    QStringList played;
    std::unique_ptr<ui::KitchenMonitorScreen> screen;
};

TEST_F(KitchenTwoStores, ARoundSavedAtTheCounterIsCookedAndServedAtTheKitchen)
{
    ListeningPrinter printer;
    core::PrintRoutes routes;
    // The listener's port is known only at run time, so the address is put together here. The
    // route is saved in the same preferences that the kitchen printer is built on further down.
    routes.kitchen = core::PrintRoute::to(core::PrintTarget(QStringLiteral("lan"),
            QStringLiteral("127.0.0.1:%1").arg(printer.server.serverPort()), QStringLiteral("ຄົວ")));
    routes.save(kitchenPrefs);
    kitchenPrefs.setBool(QStringLiteral("kitchen_auto_print"), true);

    ui::KitchenServices s;
    s.docs = &firestore;
    s.prefs = &kitchenPrefs;
    s.clock = &clock;
    s.sounds = [this] { return std::make_unique<kitchentest::RecordingPlayer>(played); };
    // The routed printer takes the place of the recording fake, so the slip really goes over TCP
    // to the listener.
    s.printer = std::make_shared<core::RoutedKitchenPrinter>(testsupport::platformPrintContext(kitchenPrefs, clock));
    // Queue numbers come from the kitchen's repository through a plain pointer, so the device must
    // outlive the screen. The fixture sees to that by resetting the screen first.
    s.queue = std::make_shared<data::RepositoryQueueSource>(&*kitchen.repo);
    screen = std::make_unique<ui::KitchenMonitorScreen>(owner.shopId, std::move(s));
    screen->resize(1000, 800);
    screen->show();
    // The first result must be in before the round is saved. An order that is already waiting at
    // opening only primes the display, without a ding or a slip, and the waits below would run
    // out.
    ASSERT_TRUE(pumpUntil([&] { return !screen->model()->isLoading(); }));

    const QString id = QStringLiteral("TBL-%1").arg(clock.nowMs());
    // A table round as the counter saves it.
    core::Order round;
    round.id = id;
    round.tableName = QStringLiteral("Table 5");
    round.items = {core::CartItem(core::Product(QStringLiteral("p1"), QStringLiteral("ສະເຕັກ"),
                                          testmoney::kip(90000), QStringLiteral("meat"), {}),
            QStringLiteral("Normal"), QStringLiteral("Normal"), {}, 1,
            base::Money::fromDouble(90000, core::ShopCurrency::kip))};
    round.totalAmount = testmoney::kip(90000);
    round.finalAmount = testmoney::kip(90000);
    // The kitchen fields are set over the order's own JSON. queueNumber is erased because an order
    // that has one keeps it, and here the kitchen must give the number.
    Json saved = round.toJson();
    saved["status"] = "pending";
    saved["kitchenStatus"] = "waiting";
    saved["paymentMethod"] = "Pending";
    saved["orderType"] = "Dine-in";
    saved["dateMs"] = clock.nowMs();
    saved.erase("queueNumber");
    // Saved through the counter's repository; a write through the facade would land in the
    // kitchen's store and skip the journey being tested.
    counter.shop->orders().saveOrderMap(saved);

    // Searches anew on each call, so no pointer is held across a redraw, and null means the card
    // is not there yet.
    const auto card = [&] {
        return screen->findChild<QWidget *>(QStringLiteral("card:") + id);
    };
    ASSERT_TRUE(pumpUntil([&] { return card() != nullptr; })) << "the round reaches the kitchen";
    ASSERT_TRUE(pumpUntil([&] { return !played.isEmpty(); }));
    EXPECT_EQ(played, QStringList{QStringLiteral("sounds/ding.mp3")});
    // Waits for the connection to close, not just to open, so the slip's bytes have arrived before
    // they are looked at.
    ASSERT_TRUE(pumpUntil([&] { return printer.closed == 1; })) << "one slip on the kitchen printer";
    EXPECT_FALSE(printer.streams[0].isEmpty());

    // On a timeout the message prints both copies of the order, which shows whether the number was
    // never given or did not travel.
    ASSERT_TRUE(pumpUntil([&] {
        const auto o = atCounter(id);
        return o && base::jInt(*o, "queueNumber") == 1;
    })) << "the queue number reaches the counter: kitchen "
        << kitchen.shop->orders().orderDoc(id).value_or(Json()).dump() << " counter "
        << atCounter(id).value_or(Json()).dump();

    QTest::mouseClick(card()->findChild<QWidget *>(QStringLiteral("line:0")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] {
        const auto o = atCounter(id);
        // An absent field reads as null and compares unequal, so the wait goes on instead of
        // throwing. The round has one line, hence index 0.
        return o && o->value("servedItems", Json()) == Json::array({0});
    })) << "the served mark reaches the counter";

    QTest::mouseClick(card()->findChild<QAbstractButton *>(QStringLiteral("mainButton")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] {
        const auto o = atCounter(id);
        return o && base::jString(*o, "kitchenStatus") == u"cooking";
    }));
    // The status at the counter does not prove that the kitchen's card has been redrawn. The
    // second click waits for the new text, or it could land on the button of the earlier step.
    ASSERT_TRUE(pumpUntil([&] {
        QWidget *c = card();
        auto *b = c ? c->findChild<QAbstractButton *>(QStringLiteral("mainButton")) : nullptr;
        return b && b->text() == QStringLiteral("ເສີບແລ້ວ (ຈົບ)");
    }));
    QTest::mouseClick(card()->findChild<QAbstractButton *>(QStringLiteral("mainButton")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] {
        const auto o = atCounter(id);
        return o && base::jString(*o, "kitchenStatus") == u"done";
    }));
    // Checked at the end, after the number, the mark and both statuses have been written: none of
    // these changes printed or rang again.
    EXPECT_EQ(printer.closed, 1u) << "printed once";
    EXPECT_EQ(played.size(), 1);
}

} // namespace
