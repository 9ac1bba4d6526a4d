// Shop scopes, record ids, the pending count and push requests.

#include <QRegularExpression>
#include <QSignalSpy>

#include "data/repo_fixture.h"

namespace {

using namespace repotest;

// Checks repositories that share one local store: the device-wide repository hands out one
// repository per shop over the same database, while the pending count, last error and reconcile
// result are held by the individual repository. A write queues a job in the store and asks the
// sync driver for a push without waiting for it. The tests read the queue through jobs() and move
// time by hand with the fixture's clock, so that ids and push durations come out exact.
TEST_F(RepoTest, ForShopGivesOneRepositoryPerShop)
{
    data::PosRepository &a = device->forShop(QStringLiteral("A"));
    EXPECT_EQ(&a, &device->forShop(QStringLiteral("A")));
    EXPECT_EQ(&a, &shop->forShop(QStringLiteral("A")));
    EXPECT_EQ(&a.forShop(QStringLiteral("__device__")), device.get());
    EXPECT_EQ(device->shopId(), QStringLiteral("__device__"));
    EXPECT_EQ(a.shopId(), QStringLiteral("A"));
    EXPECT_EQ(&a.localDb(), &device->localDb());
    EXPECT_NE(&a, shop);
}

TEST_F(RepoTest, NewIdsAreTimeAndSixCharacters)
{
    const QRegularExpression form(QStringLiteral("^POS-(\\d{13})-([a-z0-9]{6})$"));
    const QString a = shop->newId();
    const QString b = shop->newId();
    const auto ma = form.match(a);
    const auto mb = form.match(b);
    ASSERT_TRUE(ma.hasMatch()) << a.toStdString();
    ASSERT_TRUE(mb.hasMatch()) << b.toStdString();
    EXPECT_EQ(ma.captured(1), QString::number(clock.nowMs()));
    EXPECT_EQ(ma.captured(1), mb.captured(1));
    // The clock stands still between the two calls, so the millisecond part is equal and only the
    // six random characters keep the ids apart.
    EXPECT_NE(ma.captured(2), mb.captured(2));
}

TEST_F(RepoTest, CounterSaleIdsDifferBetweenDevicesAndWithinOneMillisecond)
{
    const QString device1 = shop->stockDeviceId();
    ASSERT_EQ(device1.size(), 20);
    const QString first = shop->counterSaleId();
    EXPECT_EQ(first, QStringLiteral("INV-%1-%2").arg(clock.nowMs()).arg(device1.left(4)));
    // A second sale in the same millisecond takes the next one rather than the same id.
    const QString second = shop->counterSaleId();
    // The millisecond part is moved on by one: with the clock at 1000 the first sale gets 1000 and
    // the second 1001, both followed by the same four characters of the device id.
    EXPECT_EQ(second, QStringLiteral("INV-%1-%2").arg(clock.nowMs() + 1).arg(device1.left(4)));

    // Another counter of the shop (its own store, its own device id) selling at the same
    // moment.
    base::SeededRandom otherRandom(7);
    // The differently seeded random source and the separate database file give this store a device
    // id of its own. The clock is shared, so the ids can differ only in their suffix.
    auto other = testsupport::run(
            data::PosRepository::open({&clock, &otherRandom}, path(QStringLiteral("other.db"))));
    const QString theirs = other->forShop(QStringLiteral("s1")).counterSaleId();
    EXPECT_TRUE(theirs.startsWith(QStringLiteral("INV-%1-").arg(clock.nowMs())));
    EXPECT_NE(theirs, first);
}

TEST_F(RepoTest, PendingCountIsStoreWideButReadByEachRepository)
{
    data::PosRepository &other = device->forShop(QStringLiteral("s2"));
    QSignalSpy spy(shop, &data::PosRepository::pendingChanged);
    shop->orders().saveOrderMap(orderMap("INV-1", {}, 1000));
    EXPECT_EQ(shop->pending(), 1);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(other.pending(), 0) << "a repository that wrote nothing still shows 0";

    other.orders().saveOrderMap(orderMap("INV-2", {}, 1000));
    // The count covers the whole store, so it takes in INV-1 of the first shop as well as INV-2.
    // The first repository keeps its old 1 until it counts again itself.
    EXPECT_EQ(other.pending(), 2);
    EXPECT_EQ(shop->pending(), 1);

    pushCreates();
    EXPECT_EQ(shop->refreshPending(), 0);
    // One signal came for the change from 0 to 1 and one for the change from 1 to 0.
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(shop->refreshPending(), 0);
    EXPECT_EQ(spy.count(), 2) << "an unchanged count tells nobody";
}

TEST_F(RepoTest, OpeningReadsThePendingCountOfTheStore)
{
    shop->orders().saveOrderMap(orderMap("INV-1", {}, 1000));
    // The first repository is released before the file is opened again, so the count of 1 can only
    // come from the stored queue and not from memory.
    device.reset();
    device = openAt(path(QStringLiteral("vexlo_pos.db")));
    EXPECT_EQ(device->pending(), 1);
    EXPECT_EQ(device->forShop(QStringLiteral("s1")).pending(), 0);
}

TEST_F(RepoTest, SyncNowWithoutDriverCompletesAtOnce)
{
    device->setSyncDriver(nullptr);
    QSignalSpy pending(shop, &data::PosRepository::pendingChanged);
    QSignalSpy error(shop, &data::PosRepository::lastErrorChanged);
    QCoro::Task<> task = shop->syncNow();
    // The task is ready without the event loop having run, so nothing in it was suspended.
    EXPECT_TRUE(task.isReady());
    EXPECT_EQ(pending.count(), 0);
    EXPECT_EQ(error.count(), 0);
    // Writes queue their jobs and wait for a driver.
    shop->documents().setDoc(
            QStringLiteral("members"), QStringLiteral("m1"), Json{{"name", "Noy"}});
    EXPECT_EQ(jobs(), QStringList{QStringLiteral("doc_put s1/members/m1")});
}

TEST_F(RepoTest, WritesAskForAPushWithoutWaitingForIt)
{
    driver->waitMs = 5000;
    shop->orders().saveOrderMap(orderMap("INV-1", {}, 1000));
    EXPECT_EQ(driver->calls, 1);
    EXPECT_EQ(driver->finished, 0) << "the write returned while its push still runs";
    QCoro::Task<> joined = shop->syncNow();
    EXPECT_FALSE(joined.isReady());
    // The driver waits on this clock, so neither push can end before this line. Both began at the
    // same clock time, and one step of 5000 ms ends the two together.
    clock.advance(5000);
    EXPECT_TRUE(testsupport::spinUntil([&] { return joined.isReady(); }));
    EXPECT_EQ(driver->finished, 2);
}

TEST_F(RepoTest, AFailingPushNeverReachesTheWriter)
{
    driver->fail = true;
    EXPECT_NO_THROW(shop->orders().saveOrderMap(orderMap("INV-1", {}, 1000)));
    EXPECT_NO_THROW(testsupport::run(shop->syncNow()));
    // One call came from the write and one from syncNow. Both failed, and the job is still queued
    // for a later push.
    EXPECT_EQ(driver->calls, 2);
    EXPECT_EQ(jobs(), QStringList{QStringLiteral("order_create INV-1")});
}

TEST_F(RepoTest, ReplacedDriverFinishesThePushItRuns)
{
    driver->waitMs = 1000;
    QCoro::Task<> running = shop->syncNow();
    auto next = std::make_unique<CountingDriver>(clock);
    CountingDriver *nextDriver = next.get();
    // The driver is exchanged while its push still has 1000 ms to wait. The running task must
    // nevertheless complete, and only the write that follows goes to the new driver.
    device->setSyncDriver(std::move(next));
    clock.advance(1000);
    EXPECT_TRUE(testsupport::spinUntil([&] { return running.isReady(); }));
    shop->stock().adjustStock(QStringLiteral("p1"), 1);
    EXPECT_EQ(nextDriver->calls, 1);
}

TEST_F(RepoTest, NotifiersTellOnlyOfNewValues)
{
    QSignalSpy error(shop, &data::PosRepository::lastErrorChanged);
    QSignalSpy result(shop, &data::PosRepository::reconcileResultChanged);
    shop->setLastError(QStringLiteral("offline"));
    shop->setLastError(QStringLiteral("offline"));
    shop->setLastError(std::nullopt);
    // Three calls give two signals: none to "offline" and "offline" to none. The repeated
    // "offline" is silent.
    EXPECT_EQ(error.count(), 2);
    const data::StockReconcileResult r{{Json{{"id", "p1"}, {"before", 3}, {"after", 5}}}, {}};
    shop->setReconcileResult(r);
    shop->setReconcileResult(r);
    EXPECT_EQ(result.count(), 1);
    EXPECT_EQ(shop->reconcileResult(), r);
    EXPECT_FALSE(device->reconcileResult().has_value());
}

} // namespace
