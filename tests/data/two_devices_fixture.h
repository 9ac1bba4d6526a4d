#pragma once

// Two devices of one shop, each with its own store, its document facade backend and the
// server's own sync links, kept in step through the real stand-in server on loopback. Timers
// (ticks, debounce, back-off) run on a manual clock that follows real time while pumpUntil
// waits for the network.

#include "base/clock.h"
#include "base/random.h"
#include "core/docstore/firebase_firestore.h"
#include "core/money/shop_finance.h"
#include "data/docstore/repo_fs_backend.h"
#include "data/store/pos_repository.h"
#include "data/store/sync_driver.h"
#include "data/sync/sync_links.h"
#include "support/async_test.h"
#include "support/server_process.h"
#include "support/temp_dir_test.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace testsupport {

struct ServerDevice
{
    std::unique_ptr<data::PosRepository> repo;
    data::PosRepository *shop = nullptr;
    std::shared_ptr<data::RepoFsBackend> facade;
};

class TwoDevicesTest : public TempDirTest
{
protected:
    // `pumpTimeoutMs`: how long pumpUntil waits unless told otherwise; `pumpClockSpanMs`: the
    // most one pumpUntil moves the manual clock (-1: as far as real time goes), so that a wait
    // made long by a busy machine cannot reach a timer the test means to stay short of.
    TwoDevicesTest(quint64 seed, int pumpTimeoutMs, qint64 pumpClockSpanMs = -1)
        : random(seed)
        , _pumpTimeoutMs(pumpTimeoutMs)
        , _pumpClockSpanMs(pumpClockSpanMs)
    { }

    // Makes the shop's owner, opens both devices (the second signed in anew) syncing
    // automatically, and waits until both realtime links are up. Called from SetUp.
    void openDevices(ServerDevice &first, const char *firstName, ServerDevice &second,
            const char *secondName)
    {
        TempDirTest::SetUp();
        _devices = {&first, &second};
        owner = server.createShopOwner();
        open(first, firstName, owner.token);
        open(second, secondName, server.signIn(owner.email, owner.password).token);
        ASSERT_TRUE(pumpUntil([&] {
            return first.shop->realtimeConnected() && second.shop->realtimeConnected();
        })) << "both realtime links subscribe";
    }

    void TearDown() override
    {
        firestore.useBackend(nullptr);
        for (ServerDevice *d : _devices) {
            if (!d->repo)
                continue;
            // A pull still waiting for its reply resumes into the store: close the store only
            // once the sync driver's running tasks have let go of it.
            d->repo->stopSync();
            std::weak_ptr<data::SyncDriver> running;
            if (auto *driver = dynamic_cast<data::SyncDriver *>(d->repo->syncDriver()))
                running = driver->weak_from_this();
            d->repo->setSyncDriver(nullptr);
            spinUntil([&] { return running.expired(); });
            d->facade.reset();
            d->repo.reset();
        }
    }

    // Runs the event loop for network replies until `done`, the manual clock following real
    // time meanwhile (up to the fixture's span).
    bool pumpUntil(const std::function<bool()> &done, int timeoutMs = 0)
    {
        if (timeoutMs <= 0)
            timeoutMs = _pumpTimeoutMs;
        const qint64 limit = testsupport::scaledWaitMs(timeoutMs);
        QElapsedTimer t;
        t.start();
        const qint64 from = clock.nowMs();
        while (!done() && t.elapsed() < limit) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            const qint64 moved = _pumpClockSpanMs < 0 ? t.elapsed() : std::min(t.elapsed(), _pumpClockSpanMs);
            clock.setNowMs(std::max(clock.nowMs(), from + moved));
        }
        return done();
    }

    // Waits for the stock count the device makes once after its first complete pull, so that a
    // test which then spoils a stock figure meets its own reconciliation, not that one.
    bool pumpUntilFirstReconcile(ServerDevice &d)
    {
        const QString mark = QStringLiteral("stock_reconciled_v1_") + owner.shopId;
        return pumpUntil([&] { return d.repo->localDb().getMeta(mark).has_value(); });
    }

    ServerProcess server;
    ServerAccount owner;
    base::ManualClock clock;
    base::SeededRandom random;
    core::ShopFinance finance; // kip
    // The document facade of the test; it reads the backend of the device installed in it.
    core::FirebaseFirestore firestore;

private:
    void open(ServerDevice &d, const char *name, const QString &token)
    {
        d.repo = run(data::PosRepository::open({&clock, &random, nullptr, data::serverSyncLinks(clock)},
                path(QString::fromUtf8(name) + QStringLiteral(".db"))));
        d.shop = &d.repo->forShop(owner.shopId);
        d.facade = std::make_shared<data::RepoFsBackend>(*d.repo, finance);
        d.shop->configureSync(server.baseUrl(), token);
        d.shop->startAutoSync();
    }

    const int _pumpTimeoutMs;
    const qint64 _pumpClockSpanMs;
    std::vector<ServerDevice *> _devices;
};

} // namespace testsupport
