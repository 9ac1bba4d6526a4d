// Seat clocks of one shop seen by two devices (a counter and a table tablet), each with its
// own store, kept in step through the real stand-in server on loopback. The document facade
// has one backend slot; each device's watch subscribes while its own backend is installed and
// keeps that backend, and each write is made with the writing device's backend installed.

#include "base/clock.h"
#include "base/random.h"
#include "core/docstore/firebase_firestore.h"
#include "core/tables/seat_timer_store.h"
#include "data/audit/audit_log.h"
#include "data/docstore/repo_fs_backend.h"
#include "data/store/pos_repository.h"
#include "data/sync/sync_links.h"
#include "support/async_test.h"
#include "support/server_process.h"
#include "support/temp_dir_test.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

// Both devices share one manual clock, so a time written on one can be compared exactly with what
// the other receives.
class SeatTimersServer : public testsupport::TempDirTest
{
protected:
    // `repo` owns the store, while `shop` points into it and `facade` is built on it, so both are
    // finished with before `repo` is released. The watch callback fills `timers`.
    struct Device
    {
        std::unique_ptr<data::PosRepository> repo;
        data::PosRepository *shop = nullptr;
        std::shared_ptr<data::RepoFsBackend> facade;
        core::SeatTimers timers;
        core::SnapshotListener listener;
        QObject context;
    };

    void SetUp() override
    {
        TempDirTest::SetUp();
        data::AuditLog::reset();
        data::AuditLog::install({});
        owner = server.createShopOwner();
        open(counter, "counter", owner.token);
        // The tablet signs in separately to the same account, so it has a session of its own.
        open(tablet, "tablet", server.signIn(owner.email, owner.password).token);
        ASSERT_TRUE(pumpUntil([&] {
            return counter.shop->realtimeConnected() && tablet.shop->realtimeConnected();
        }));
        // The callback copies the pointer `d`, not a reference to the loop variable, and the
        // devices are fixture members that outlive the loop.
        for (Device *d : {&counter, &tablet}) {
            use(*d);
            d->listener = store().watch(&d->context, [d](const core::SeatTimers &t) { d->timers = t; });
        }
    }

    void TearDown() override
    {
        // The backend slot is emptied first so that it no longer refers to a device being taken
        // down. Then the watch ends, sync stops, and the facade goes before the repository it was
        // built on. A device whose opening failed has no repository and is skipped.
        core::FirebaseFirestore::useBackend(nullptr);
        for (Device *d : {&counter, &tablet}) {
            d->listener.cancel();
            if (!d->repo)
                continue;
            d->shop->stopSync();
            d->facade.reset();
            d->repo.reset();
        }
        data::AuditLog::reset();
        data::AuditLog::install({});
    }

    // Needs `owner` filled in, since the shop id comes from it. Each name gives a separate
    // database file, so what one device writes can reach the other through the server alone.
    void open(Device &d, const char *name, const QString &token)
    {
        d.repo = testsupport::run(
                data::PosRepository::open({&clock, &random, nullptr, data::serverSyncLinks(clock)},
                        path(QString::fromUtf8(name) + QStringLiteral(".db"))));
        d.shop = &d.repo->forShop(owner.shopId);
        d.facade = std::make_shared<data::RepoFsBackend>(*d.repo);
        d.shop->configureSync(server.baseUrl(), token);
        d.shop->startAutoSync();
    }

    static void use(Device &d) { core::FirebaseFirestore::useBackend(d.facade); }
    // Made anew on each call; call use() first to choose the device it works for.
    core::SeatTimerStore store() { return core::SeatTimerStore(owner.shopId, clock); }

    // Moves the manual clock along with real time, so waits measured on it can run out. The time
    // is set from the starting point and not added up: from 1000, 250 ms later it reads 1250. The
    // last check of done() also decides after a timeout.
    bool pumpUntil(const std::function<bool()> &done, int timeoutMs = 5000)
    {
        QElapsedTimer t;
        t.start();
        const qint64 from = clock.nowMs();
        while (!done() && t.elapsed() < timeoutMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            clock.setNowMs(from + t.elapsed());
        }
        return done();
    }

    // The server, clock and random source are declared before the devices, so they are destroyed
    // after them.
    testsupport::ServerProcess server;
    testsupport::ServerAccount owner;
    base::ManualClock clock;
    base::SeededRandom random{7};
    Device counter;
    Device tablet;
};

TEST_F(SeatTimersServer, ClockStartedPausedAndStoppedOnBothDevices)
{
    const QString key = QStringLiteral("ຄາຣາໂອເກະ 2");
    use(counter);
    // The clock moves inside pumpUntil, so this reading is the start time that the store will
    // write.
    const qint64 started = clock.nowMs();
    testsupport::run(store().start(key));
    ASSERT_TRUE(pumpUntil([&] { return tablet.timers.contains(key); }));
    EXPECT_EQ(tablet.timers[key].startMs, started);
    EXPECT_FALSE(tablet.timers[key].isPaused());

    use(tablet);
    const core::TableTimer paused = tablet.timers[key].pause(clock.nowMs());
    testsupport::run(store().save(paused));
    // value() is used because operator[] would insert an empty clock while polling, and the final
    // isEmpty() check would then see it.
    ASSERT_TRUE(pumpUntil([&] { return counter.timers.value(key).isPaused(); }));
    EXPECT_EQ(counter.timers[key].pausedAtMs, paused.pausedAtMs);

    use(counter);
    testsupport::run(store().stop(key));
    ASSERT_TRUE(pumpUntil([&] { return !tablet.timers.contains(key); }));
    // No separate wait: the counter made the change itself, and the tablet has already heard of it
    // through the server.
    EXPECT_TRUE(counter.timers.isEmpty());
}

} // namespace
