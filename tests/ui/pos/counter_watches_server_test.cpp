// The counter's watches across two devices of one shop (the counter and a table tablet),
// each with its own store, kept in step through the real stand-in server on loopback: what
// the tablet saves rings the counter and prints its kitchen ticket on a network printer that
// is a TCP listener on 127.0.0.1.

#include "base/prefs.h"
#include "core/print/bluetooth_print_service.h"
#include "core/print/relay/print_routes.h"
#include "data/two_devices_fixture.h"
#include "support/print_devices.h"
#include "ui/watches/counter_watches.h"
#include "ui/watches/order_alarm.h"
#include "ui/pos/pending_orders.h"
#include "ui/pos/recording_sound_player.h"

#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

using namespace Qt::StringLiterals;
using base::Json;

namespace {

// Kitchen prints the watches started, and of those the ones that ended.
struct KitchenPrints
{
    int started = 0;
    int ended = 0;
};

QCoro::Task<> printKitchen(base::Prefs *prefs, base::Clock *clock, Json order, KitchenPrints *prints)
{
    ++prints->started;
    const auto ended = qScopeGuard([prints] { ++prints->ended; });
    core::BluetoothPrintService service(testsupport::platformPrintContext(*prefs, *clock));
    co_await service.printKitchenRouted(std::move(order), core::KitchenPrintMode::Automatic);
}

class CounterWatchesServer : public testsupport::TwoDevicesTest
{
protected:
    CounterWatchesServer()
        : TwoDevicesTest(57, 20000)
    { }
    void SetUp() override
    {
        openDevices(counter, "counter", tablet, "tablet");
        ASSERT_TRUE(printer.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&printer, &QTcpServer::newConnection, &printer, [this] {
            while (QTcpSocket *s = printer.nextPendingConnection()) {
                ++connections;
                QObject::connect(
                        s, &QTcpSocket::readyRead, s, [this, s] { received += s->readAll(); });
            }
        });
        core::PrintRoutes routes;
        routes.kitchen = core::PrintRoute::to(core::PrintTarget(
                u"lan"_s, u"127.0.0.1:"_s + QString::number(printer.serverPort()), u"Kitchen"_s));
        routes.save(prefs);

        alarm = std::make_unique<ui::OrderAlarm>(
                clock, soundtest::recordingFactory(sounds), u"bell.mp3"_s);
        watches = std::make_unique<ui::CounterWatches>(ui::CounterWatches::Services{*counter.shop,
                prefs, clock, random, *alarm,
                [this](Json order) { return printKitchen(&prefs, &clock, std::move(order), &prints); },
                [] { return true; }, [](const QString &table) { return table; }, [] { return u"LAK"_s; }});
        watches->listenToOrders(owner.shopId);
        watches->listenToCalls();
    }
    void TearDown() override
    {
        watches.reset();
        alarm.reset();
        TwoDevicesTest::TearDown();
    }

    // Waits until the printer has had its connection and every print has ended.
    bool printedOnce()
    {
        return pumpUntil([&] {
            return connections >= 1 && received.size() > 100 && prints.started == 1 && prints.ended == 1;
        });
    }
    // Waits until the watches have taken in order `id` (they give it a queue number first,
    // then decide on the alarm and the print at once): what they did not do by then, they
    // will not do for it.
    bool handled(const QString &id)
    {
        return pumpUntil([&] { return counter.shop->documents().doc(u"orders_meta"_s, id).has_value(); });
    }

    testsupport::ServerDevice counter;
    testsupport::ServerDevice tablet;
    base::MemoryPrefs prefs;
    QTcpServer printer;
    int connections = 0;
    QByteArray received;
    KitchenPrints prints;
    std::shared_ptr<soundtest::SoundLog> sounds = std::make_shared<soundtest::SoundLog>();
    std::unique_ptr<ui::OrderAlarm> alarm;
    std::unique_ptr<ui::CounterWatches> watches;
};

TEST_F(CounterWatchesServer, TabletTableOrderRingsAndPrintsButTheCountersOwnDoesNot)
{
    QSignalSpy dialogs(alarm.get(), &ui::OrderAlarm::dialogRequested);

    tablet.shop->orders().saveOrderMap(
            pendingtest::pendingOrder(u"T-tablet-1"_s, clock.nowMs(), {}, u"A1"_s));
    ASSERT_TRUE(pumpUntil([&] { return alarm->count() == 1; })) << "the tablet's order arrives";
    EXPECT_EQ(dialogs.count(), 1);
    EXPECT_EQ(sounds->played, QStringList{u"sounds/bell.mp3"_s});

    ASSERT_TRUE(printedOnce()) << "the kitchen ticket reaches the printer";
    // The print's own waits are over: the clock may jump.
    const int played = int(sounds->played.size());
    clock.advance(3000);
    EXPECT_EQ(int(sounds->played.size()), played + 1) << "and again every 3 s";
    const auto meta = counter.shop->documents().doc(u"orders_meta"_s, u"T-tablet-1"_s);
    ASSERT_TRUE(meta) << "the order had no queue number: the counter gave it one first";
    EXPECT_GE((*meta)["queueNumber"].get<qint64>(), 1);

    // The counter's own table order: neither rings nor prints.
    alarm->stop();
    const int before = connections;
    watches->addOwnRound(u"T-counter-1"_s);
    counter.shop->orders().saveOrderMap(
            pendingtest::pendingOrder(u"T-counter-1"_s, clock.nowMs(), {}, u"A2"_s));
    ASSERT_TRUE(handled(u"T-counter-1"_s));
    EXPECT_EQ(alarm->count(), 0);
    EXPECT_EQ(prints.started, 1);
    testsupport::spin();
    EXPECT_EQ(connections, before);
}

TEST_F(CounterWatchesServer, RemotePrintingOffRingsWithoutPrinting)
{
    prefs.setBool(u"kitchen_on_remote"_s, false);
    tablet.shop->orders().saveOrderMap(pendingtest::pendingOrder(u"T-tablet-2"_s, clock.nowMs()));
    ASSERT_TRUE(pumpUntil([&] { return alarm->count() == 1; }));
    ASSERT_TRUE(handled(u"T-tablet-2"_s));
    EXPECT_EQ(prints.started, 0);
    testsupport::spin();
    EXPECT_EQ(connections, 0);
}

TEST_F(CounterWatchesServer, WaterCallAcknowledgedOnTheCounterIsDoneOnTheTablet)
{
    QSignalSpy called(watches.get(), &ui::CounterWatches::tableCalled);
    tablet.shop->documents().setDoc(
            u"calls"_s, u"call-1"_s, Json{{"status", "new"}, {"table", "A1"}, {"type", "water"}});
    ASSERT_TRUE(pumpUntil([&] { return called.count() == 1; }));
    EXPECT_EQ(called[0][1].toString(), u"🔔 A1 — ຂໍນ້ຳ / ຖ້ວຍ-ບ່ວງ"_s);
    watches->acknowledgeCall(u"call-1"_s);
    ASSERT_TRUE(pumpUntil([&] {
        const auto doc = tablet.shop->documents().doc(u"calls"_s, u"call-1"_s);
        return doc && (*doc)["status"] == "done";
    })) << "the tablet sees the call done";
}

} // namespace
