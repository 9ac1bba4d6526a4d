// Seat clocks and zones of one shop seen by two devices (a counter and a table tablet), each with its
// own store, kept in step through the real stand-in server on loopback. The document facade
// has one backend slot: each write is made with the writing device's backend installed, and
// each device is watched with its own backend installed.

#include "base/prefs.h"
#include "core/docstore/firebase_firestore.h"
#include "data/tables/seat_timer_store.h"
#include "data/tables/zone_settings.h"
#include "data/two_devices_fixture.h"
#include "support/async_test.h"

#include <gtest/gtest.h>

namespace {

class TablesServer : public testsupport::TwoDevicesTest
{
protected:
    struct Device : testsupport::ServerDevice
    {
        core::SeatTimers timers;
        bool delivered = false;
        core::SnapshotListener listener;
        QObject context;
    };

    TablesServer()
        : TwoDevicesTest(7, 20000)
    { }
    void SetUp() override { openDevices(counter, "counter", tablet, "tablet"); }
    void TearDown() override
    {
        for (Device *d : {&counter, &tablet})
            d->listener.cancel();
        TwoDevicesTest::TearDown();
    }

    void use(Device &d) { firestore.useBackend(d.facade); }
    // Installs the device's backend and watches its clocks. A live query reads the installed
    // backend when it recomputes, so only the device being watched is installed meanwhile.
    void watchOn(Device &d)
    {
        for (Device *other : {&counter, &tablet})
            other->listener.cancel();
        use(d);
        d.timers.clear();
        d.delivered = false;
        d.listener = store().watch(&d.context, [&d](const core::SeatTimers &t) {
            d.timers = t;
            d.delivered = true;
        });
    }
    data::SeatTimerStore store()
    {
        return data::SeatTimerStore(firestore, owner.shopId, clock);
    }

    Device counter;
    Device tablet;
};

TEST_F(TablesServer, ClockStartedPausedAndStoppedOnBothDevices)
{
    const QString key = QStringLiteral("ຄາຣາໂອເກະ 2");
    use(counter);
    const qint64 started = clock.nowMs();
    testsupport::run(store().start(key));
    watchOn(tablet);
    ASSERT_TRUE(pumpUntil([&] { return tablet.timers.contains(key); }));
    EXPECT_EQ(tablet.timers[key].startMs, started);
    EXPECT_FALSE(tablet.timers[key].isPaused());

    const core::TableTimer paused = tablet.timers[key].pause(clock.nowMs());
    testsupport::run(store().save(paused));
    watchOn(counter);
    ASSERT_TRUE(pumpUntil([&] { return counter.timers.value(key).isPaused(); }));
    EXPECT_EQ(counter.timers[key].pausedAtMs, paused.pausedAtMs);

    testsupport::run(store().stop(key));
    ASSERT_TRUE(pumpUntil([&] { return counter.timers.isEmpty(); }));
    EXPECT_TRUE(counter.delivered);
    watchOn(tablet);
    ASSERT_TRUE(pumpUntil([&] { return tablet.delivered && !tablet.timers.contains(key); }));
}

TEST_F(TablesServer, SavedZonesReachTheShopDocumentAndTheOtherDevice)
{
    core::TableZone main = core::legacyZone(QStringLiteral("ໂຕະ"), QStringLiteral("1-12"));
    core::TableZone karaoke;
    karaoke.id = QStringLiteral("zk");
    karaoke.name = QStringLiteral("ຄາຣາໂອເກະ");
    karaoke.numbers = QStringLiteral("1-3");
    karaoke.icon = QStringLiteral("karaoke");
    karaoke.tableCharge = 50000;
    karaoke.timeRate = core::TimeRate{80000};
    const QList<core::TableZone> zones{main, karaoke};

    use(counter);
    counter.facade->set({QStringLiteral("shops"), owner.shopId}, {{"shopName", "ຮ້ານ"}},
            core::FsSetMode::Replace);
    base::MemoryPrefs prefs;
    const data::ZoneSettingsStore store(prefs, firestore);
    testsupport::run(store.save(owner.shopId, zones, QStringLiteral("ໂຕະ"),
            QStringLiteral("1-12")));
    EXPECT_EQ(prefs.getString(QStringLiteral("table_zones")), core::zonesToJson(zones));
    EXPECT_EQ(prefs.getString(QStringLiteral("unit_label")), QStringLiteral("ໂຕະ"));
    EXPECT_EQ(prefs.getString(QStringLiteral("table_numbers")), QStringLiteral("1-12"));
    const auto stored = counter.facade->get({QStringLiteral("shops"), owner.shopId});
    ASSERT_TRUE(stored);
    EXPECT_EQ(core::zonesFromConfig(stored->data), zones);
    EXPECT_EQ(stored->data["shopName"], "ຮ້ານ") << "merged, not replaced";

    ASSERT_TRUE(pumpUntil([&] {
        const auto there = tablet.facade->get({QStringLiteral("shops"), owner.shopId});
        return there && there->data.contains("tableZones");
    }));
    const auto there = tablet.facade->get({QStringLiteral("shops"), owner.shopId});
    EXPECT_EQ(core::zonesFromConfig(there->data), zones);
}

} // namespace
