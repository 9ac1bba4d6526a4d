/*
 * These tests drive the counter's watches on a single device: a test writes documents into a real
 * store, spins the event loop, then looks at what the watches did with them. Effects are read from
 * the alarm's state, the recorded sounds, the list of printed orders, the captured log lines and
 * Qt signals. Time comes from a manual clock, so an order's age against the moment listening began
 * is exact, and repeat rings come when the test advances the clock. Most tests hang on the order
 * of calls: what is stored before a listen call counts as already known, what is stored after it
 * may be announced.
 */
#include "ui/watches/counter_watches.h"

#include "base/clock.h"
#include "base/log.h"
#include "base/prefs.h"
#include "base/random.h"
#include "core/print/relay/print_relay.h"
#include "core/print/relay/print_routes.h"
#include "core/print/relay/print_station_runner.h"
#include "data/store/pos_repository.h"
#include "support/async_test.h"
#include "support/temp_dir_test.h"
#include "ui/watches/order_alarm.h"
#include "ui/pos/pending_orders.h"
#include "ui/pos/recording_sound_player.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace Qt::StringLiterals;
using base::Json;

namespace {

// Holds one opened store with the alarm and watches built on it. No watch is started here; each
// test calls the listen method it needs, so it can first store what should already be waiting.
class CounterWatchesTest : public testsupport::TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // Opening is asynchronous, so the coroutine is run to its end before a shop can be asked
        // for. The shop pointer belongs to the device and dies with it.
        device = testsupport::run(
                data::PosRepository::open({&clock, &random}, path(u"vexlo_pos.db"_s)));
        shop = &device->forShop(u"s1"_s);
        alarm = std::make_unique<ui::OrderAlarm>(
                clock, soundtest::recordingFactory(sounds), u"bell.mp3"_s);
        // The watches are built around the shop and the alarm, so both must exist by now. The
        // print callback records the order before it may throw, which makes a failed print still
        // visible as an attempt in `printed`.
        watches = std::make_unique<ui::CounterWatches>(
                ui::CounterWatches::Services{*shop, prefs, clock, random, *alarm,
                        [this](Json order) -> QCoro::Task<> {
                            printed.push_back(order);
                            if (printFails)
                                throw base::Error(u"printer offline"_s);
                            co_return;
                        },
                        [this] { return shownFlag; },
                        [](const QString &table) { return u"ໂຕະ "_s + table; }, [] { return u"LAK"_s; }});
        // The sink captures this fixture and fills `logs`, so it may not outlive the test.
        base::setLogSink([this](const QString &line) { logs << line; });
    }
    void TearDown() override
    {
        // Taking the sink away first keeps late log lines from reaching a fixture that is being
        // torn down.
        base::setLogSink({});
        watches.reset();
        alarm.reset();
        // Work still queued on the event loop gets its turn while the store is open; the device
        // goes last because the watches and the alarm were set up on top of it.
        testsupport::spin();
        device.reset();
    }

    // Fields in `extra` are written over the standard pending order, so a test can add a table
    // name or replace a default such as the order type.
    void savePending(const char *id, qint64 dateMs, Json extra = Json::object())
    {
        Json m = pendingtest::pendingOrder(QString::fromLatin1(id), dateMs);
        for (auto it = extra.begin(); it != extra.end(); ++it)
            m[it.key()] = it.value();
        shop->orders().saveOrderMap(m);
    }
    void settle() { testsupport::spin(10); }

    base::ManualClock clock{1767243600000}; // 2026-01-01 12:00 local
    base::SeededRandom random{57};
    base::MemoryPrefs prefs;
    std::unique_ptr<data::PosRepository> device;
    data::PosRepository *shop = nullptr;
    std::shared_ptr<soundtest::SoundLog> sounds = std::make_shared<soundtest::SoundLog>();
    std::unique_ptr<ui::OrderAlarm> alarm;
    std::unique_ptr<ui::CounterWatches> watches;
    std::vector<Json> printed;
    bool printFails = false;
    bool shownFlag = true;
    QStringList logs;
};

TEST_F(CounterWatchesTest, RingsAndPrintsOnlyForFreshOrdersFromElsewhere)
{
    // Stored before listening starts, so it is part of what the first run learns, even though it
    // is only five seconds old.
    savePending("P-waiting", clock.nowMs() - 5000);
    QSignalSpy dialogs(alarm.get(), &ui::OrderAlarm::dialogRequested);
    watches->listenToOrders(u"s1"_s);
    settle();
    EXPECT_EQ(alarm->count(), 0) << "the first run only learns what waits";

    // Pulled late, but dated before the watch started: never rings.
    savePending("P-older", clock.nowMs() - 1);
    settle();
    EXPECT_EQ(alarm->count(), 0);
    EXPECT_TRUE(printed.empty());

    // Moves the clock past the moment listening began, so that P-1 is clearly dated after it,
    // while P-older was one millisecond before it.
    clock.advance(1000);
    savePending("P-1", clock.nowMs());
    settle();
    EXPECT_EQ(alarm->count(), 1);
    EXPECT_EQ(dialogs.count(), 1);
    EXPECT_EQ(sounds->played, QStringList{u"sounds/bell.mp3"_s});
    // Two steps of 3 s give two repeats, which with the first ring makes three plays.
    clock.advance(3000);
    clock.advance(3000);
    EXPECT_EQ(sounds->played.size(), 3) << "now and every 3 s";

    // Printed once, with the day's next number, which orders_meta keeps; the order itself
    // keeps none.
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0]["id"], "P-1");
    const qint64 queue = printed[0]["queueNumber"].get<qint64>();
    EXPECT_GE(queue, 1);
    const auto meta = shop->documents().doc(u"orders_meta"_s, u"P-1"_s);
    ASSERT_TRUE(meta);
    EXPECT_EQ((*meta)["queueNumber"], queue);

    // Later changes of the store ring no more for the same order.
    shop->documents().setDoc(u"notes"_s, u"n1"_s, Json{{"x", 1}});
    settle();
    EXPECT_EQ(alarm->count(), 1);
    EXPECT_EQ(printed.size(), 1u);

    alarm->stop();
    EXPECT_FALSE(alarm->isRinging());
    // Nine seconds would have held three more rings had stop() left the repeat running.
    clock.advance(9000);
    EXPECT_EQ(sounds->played.size(), 3);
}

TEST_F(CounterWatchesTest, TwoOrdersInOneChangeCountTwoAndOneDialog)
{
    QSignalSpy dialogs(alarm.get(), &ui::OrderAlarm::dialogRequested);
    // Plays the part of the screen: once asked for a dialog it reports one as open, which is what
    // keeps later orders from asking again.
    QObject::connect(alarm.get(), &ui::OrderAlarm::dialogRequested, alarm.get(),
            [this] { alarm->setDialogOpen(true); });
    watches->listenToOrders(u"s1"_s);
    // Both saves happen before the event loop runs, so the watch meets them together. One delivery
    // order among the two is enough to turn the title and icon to delivery.
    savePending("P-a", clock.nowMs());
    savePending("P-b", clock.nowMs(), Json{{"orderType", "Delivery"}});
    settle();
    EXPECT_EQ(alarm->count(), 2);
    EXPECT_TRUE(alarm->isDelivery());
    EXPECT_EQ(alarm->title(), u"ມີອໍເດີ Delivery ໃໝ່!"_s);
    EXPECT_EQ(alarm->icon(), u"🛵"_s);
    EXPECT_EQ(alarm->countText(), u"ຈຳນວນ 2 ລາຍການ"_s);

    // A third while the dialog is open raises the count and restarts the sound only.
    const int plays = int(sounds->played.size());
    savePending("P-c", clock.nowMs());
    settle();
    EXPECT_EQ(alarm->count(), 3);
    EXPECT_EQ(dialogs.count(), 1);
    EXPECT_EQ(int(sounds->played.size()), plays + 1);

    QSignalSpy delivery(alarm.get(), &ui::OrderAlarm::deliveryMonitorRequested);
    // Viewing leads to the delivery monitor because a delivery order is among those counted, and
    // it also resets the count, the delivery mark and the open dialog.
    alarm->view();
    EXPECT_EQ(delivery.count(), 1);
    EXPECT_EQ(alarm->count(), 0);
    EXPECT_FALSE(alarm->isDelivery());
    EXPECT_FALSE(alarm->dialogOpen());
}

TEST_F(CounterWatchesTest, OwnTableRoundNeitherRingsNorPrintsButTheNextOneDoes)
{
    watches->listenToOrders(u"s1"_s);
    // The id is announced before the order is saved; the other way round, the watch could meet the
    // order without knowing it is the counter's own.
    watches->addOwnRound(u"T-own"_s);
    savePending("T-own", clock.nowMs(), Json{{"tableName", "A1"}});
    settle();
    EXPECT_EQ(alarm->count(), 0);
    EXPECT_TRUE(printed.empty());

    // Same table, different id: the exemption belongs to the order and not to table A1. Since it
    // brings number 4 along, no orders_meta document is made for it.
    savePending("T-other", clock.nowMs(), Json{{"tableName", "A1"}, {"queueNumber", 4}});
    settle();
    EXPECT_EQ(alarm->count(), 1);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0]["queueNumber"], 4) << "an order with a number keeps it";
    EXPECT_FALSE(shop->documents().doc(u"orders_meta"_s, u"T-other"_s));
}

TEST_F(CounterWatchesTest, RemotePrintingOffStillRingsAndFailuresOnlyLog)
{
    core::PrintRoutes routes;
    routes.onRemote = false;
    routes.save(prefs);
    // Makes the recorded player fail, so the count below shows that ringing does not depend on the
    // sound working.
    sounds->fail = true;
    watches->listenToOrders(u"s1"_s);
    savePending("P-1", clock.nowMs());
    settle();
    EXPECT_EQ(alarm->count(), 1) << "a silent machine still counts";
    EXPECT_TRUE(printed.empty());
    alarm->stop();

    // Sets the same switch that the routes saved as off above. It is read again for the next
    // order, so the running watch needs no restart.
    prefs.setBool(u"kitchen_on_remote"_s, true);
    printFails = true;
    savePending("P-2", clock.nowMs());
    settle();
    // One attempt, for P-2: turning printing on does not print P-1 after the fact. The exception
    // ends as a single log line.
    EXPECT_EQ(printed.size(), 1u);
    EXPECT_EQ(logs.filter(u"⚠️ POS auto-print order: "_s).size(), 1);
}

TEST_F(CounterWatchesTest, HiddenScreenAndEmptyShopWatchNothing)
{
    // An empty shop id starts no watch, so the order saved next goes unnoticed.
    watches->listenToOrders(QString());
    savePending("P-1", clock.nowMs());
    settle();
    EXPECT_EQ(alarm->count(), 0);

    // The shop id is valid this time, so the screen not being shown is what holds back both the
    // ring and the print.
    shownFlag = false;
    watches->listenToOrders(u"s1"_s);
    savePending("P-2", clock.nowMs());
    settle();
    EXPECT_EQ(alarm->count(), 0);
    EXPECT_TRUE(printed.empty());
}

TEST_F(CounterWatchesTest, OnlineOrdersSkipSuspectAndOldOnes)
{
    auto put = [this](const char *id, qint64 createdMs, Json extra = Json::object()) {
        Json m{{"status", "new"}, {"createdMs", createdMs}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            m[it.key()] = it.value();
        shop->documents().setDoc(u"online_orders"_s, QString::fromLatin1(id), m);
    };
    put("o-waiting", clock.nowMs() - 1000);
    QSignalSpy arrived(watches.get(), &ui::CounterWatches::onlineOrdersArrived);
    watches->listenToOnlineOrders();
    // Checked without settling: the first count is taken inside the listen call, and what already
    // waits raises no arrival signal.
    EXPECT_EQ(watches->newOnlineOrderCount(), 1);
    EXPECT_EQ(arrived.count(), 0);

    put("o-suspect", clock.nowMs(), Json{{"suspect", Json::array({"phone"})}});
    // The clock stands still in this test, so ages count from the moment listening began: 61 s
    // before it is too old to announce, while 59 s before it, used below, still is announced. An
    // old order is nevertheless counted as new, giving 2 with o-waiting.
    put("o-old", clock.nowMs() - 61000); // pulled now, made before the screen opened
    settle();
    EXPECT_EQ(arrived.count(), 0);
    EXPECT_EQ(watches->newOnlineOrderCount(), 2) << "the suspect one is not counted";

    // An empty suspect list is treated like no list at all; only the one with an entry was held
    // back.
    put("o-new", clock.nowMs() - 59000, Json{{"suspect", Json::array()}});
    settle();
    ASSERT_EQ(arrived.count(), 1);
    EXPECT_EQ(arrived[0][0].toInt(), 1);
    EXPECT_EQ(watches->newOnlineOrderCount(), 3);
    EXPECT_EQ(sounds->played.size(), 1);
}

TEST_F(CounterWatchesTest, TableCallsAnnouncedOnceAndAcknowledged)
{
    shop->documents().setDoc(u"calls"_s, u"c-waiting"_s, Json{{"status", "new"}, {"table", "A1"}});
    QSignalSpy called(watches.get(), &ui::CounterWatches::tableCalled);
    watches->listenToCalls();
    EXPECT_EQ(called.count(), 0);

    // The cases cover a table given as text, one given as a number, and a call with neither table
    // nor type, which falls back to "-" and the general staff call.
    const struct
    {
        const char *id;
        Json doc;
        const char *text;
    } cases[] = {
            {"c-water", Json{{"status", "new"}, {"table", "B2"}, {"type", "water"}},
                    "🔔 ໂຕະ B2 — ຂໍນ້ຳ / ຖ້ວຍ-ບ່ວງ"},
            {"c-bill", Json{{"status", "new"}, {"table", 7}, {"type", "bill"}},
                    "🔔 ໂຕະ 7 — ຂໍຄິດເງິນ (ເຊັກບິນ)"},
            {"c-plain", Json{{"status", "new"}}, "🔔 ໂຕະ - — ເອີ້ນພະນັກງານ"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        called.clear();
        shop->documents().setDoc(u"calls"_s, QString::fromLatin1(c.id), c.doc);
        settle();
        ASSERT_EQ(called.count(), 1);
        EXPECT_EQ(called[0][0].toString(), QString::fromLatin1(c.id));
        EXPECT_EQ(called[0][1].toString(), QString::fromUtf8(c.text));
    }

    called.clear();
    // Acknowledging changes the status in the store, which the watch sees as another change of a
    // call it has already announced.
    watches->acknowledgeCall(u"c-water"_s);
    settle();
    EXPECT_EQ((*shop->documents().doc(u"calls"_s, u"c-water"_s))["status"], "done");
    EXPECT_EQ((*shop->documents().doc(u"calls"_s, u"c-water"_s))["type"], "water") << "merged";
    EXPECT_EQ(called.count(), 0) << "announced at most once";
}

TEST_F(CounterWatchesTest, UnreadablePromotionsAreSkippedAndLogged)
{
    shop->documents().setDoc(u"promotions"_s, u"p1"_s,
            Json{{"name", "ລົດ 10%"}, {"discountValue", 10}, {"minOrderAmount", 25000.5}});
    // The discount is text where a number is expected, so this promotion is dropped and logged
    // while p1 is still read.
    shop->documents().setDoc(
            u"promotions"_s, u"p2"_s, Json{{"name", "ເສຍ"}, {"discountValue", "lots"}});
    watches->listenToPromotions();
    ASSERT_EQ(watches->promotions().size(), 1);
    // 25000.5 becomes 25001, as the expected amount is in whole kip.
    EXPECT_EQ(watches->promotions()[0].minOrderAmount, base::Money::ofUnits(25001, u"LAK"_s))
            << "the minimum is money in the shop's currency, rounded once";
    EXPECT_EQ(
            logs.filter(u"⚠️ ໂປຣໂມຊັນອ່ານບໍ່ໄດ້ (ຂ້າມ): "_s)
                    .size(),
            1);

    QSignalSpy changed(watches.get(), &ui::CounterWatches::promotionsChanged);
    shop->documents().deleteDoc(u"promotions"_s, u"p1"_s);
    settle();
    EXPECT_GE(changed.count(), 1);
    EXPECT_TRUE(watches->promotions().isEmpty());
}

TEST_F(CounterWatchesTest, ReconcileWithoutChangesShowsNothing)
{
    QSignalSpy reconciled(watches.get(), &ui::CounterWatches::stockReconciled);
    watches->listenToStockReconcile();
    // Neither an empty result nor one without a connection is worth a notice, so the signal stays
    // silent for both.
    shop->setReconcileResult(data::StockReconcileResult{});
    shop->setReconcileResult(data::StockReconcileResult::notConnected());
    EXPECT_EQ(reconciled.count(), 0);
    // The signal carries the number of entries, here 2; the second has no before or after values
    // and counts all the same.
    shop->setReconcileResult(data::StockReconcileResult{
            {Json{{"id", "a"}, {"before", 1}, {"after", 2}}, Json{{"id", "b"}}}, std::nullopt});
    ASSERT_EQ(reconciled.count(), 1);
    EXPECT_EQ(reconciled[0][0].toInt(), 2);
}

TEST_F(CounterWatchesTest, RelayWritesJobsIntoTheShopUntilDisposed)
{
    base::SeededRandom relaySeed{7};
    core::PrintRelay relay{relaySeed};
    watches->startPrintRelay(&relay, [](Json) -> QCoro::Task<> { co_return; });
    ASSERT_TRUE(relay.hasWriter());
    // Calls the sink directly and waits for it, so the job document must be in the store once
    // run() returns.
    testsupport::run(watches->relaySink(u"pj_1"_s, Json{{"kind", "raw"}, {"status", "new"}}));
    const auto job = shop->documents().doc(u"print_jobs"_s, u"pj_1"_s);
    ASSERT_TRUE(job);
    EXPECT_EQ((*job)["kind"], "raw");
    EXPECT_TRUE(watches->printStation() && watches->printStation()->isStarted());
    // The relay is a local of this test and is gone before TearDown destroys the watches;
    // dispose() already detaches the writer from it here.
    watches->dispose();
    EXPECT_FALSE(relay.hasWriter());
}

} // namespace
