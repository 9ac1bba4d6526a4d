#pragma once

// Decides when the store is pushed to, pulled from and reconciled with the shop's server,
// for every repository of the store. The engine (local_core::SyncEngine) knows how to do each
// step; this keeps them from colliding and runs them on time.
//
// Invariants (cited in the code as "invariant N"):
//  1. One drain loop for the whole process: a push request during a pass joins it and asks
//     for one more pass (drainAgain), so no request is lost and none doubles a pass.
//  2. At most one pull per shop: a second request joins the running one. Pulls of different
//     shops may overlap with each other and with the drain loop.
//  3. A stock reconciliation of a shop starts only when neither the drain loop nor a pull of
//     that shop runs, and holds both places (placeholders) until it ends.
//  4. Only the configured shop's jobs and the device's own ("__device__") are pushed; other
//     shops' jobs wait, untried, for a session of their own.
//  5. A replaced or dropped engine stays alive until the work running on it ends; the next
//     pass takes the current one.
//  6. The store is shared by the driver and every engine: work still running when the device
//     scope goes keeps the store open, and closes it when it ends. Closing the scope (close)
//     stops every engine the driver made: that work writes nothing more to the store, nor
//     reads the clock the scope borrowed.
//
// Automatic sync of a shop (startAutoSync), on the injected clock:
//
//   startAutoSync --at once, then every 20 s--> tick: syncNow (push)
//        |                                        |-- no link / link down / never pulled /
//        |                                        |   last pull started >= 180 s ago --> pullNow
//        |                                        '-- else: push only
//   realtime event --> pullNow of every shop with a timer (pullActiveShops)
//   pullNow --wrote something--> prefetchImages: the pictures of the products it wrote
//                                (looked up a slice at a time), the configuration's and
//                                promotions'
//   pullNow --complete, nothing left--> autoReconcileOnce (once per store and shop: meta
//                                       "stock_reconciled_v1_" + shop id)
//   stopSync (sign-out) --> timers and link stopped, engine dropped; configureSync resumes
//
// Owned by the device scope's shared state (shared_ptr: running tasks keep it alive).
// Event-loop thread only.

#include "data/sync/repo_sync_driver.h"
#include "base/async/shared_outcome.h"
#include "data/sync/sync_links.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace base {
class Clock;
}

namespace core {
class ShopFinance;
}

namespace local_core {
class LocalDb;
class SyncEngine;
} // namespace local_core

namespace data {

class PosRepository;
class RealtimeLink;

class SyncDriver final : public RepoSyncDriver, public std::enable_shared_from_this<SyncDriver>
{
public:
    static constexpr qint64 kTickMs = 20000;
    static constexpr qint64 kPullAfterMs = 180000;
    static constexpr int kMaxPullCalls = 100;
    // Products whose pictures are looked up in one turn of the event loop after a pull.
    static constexpr int kImageLookupSlice = 200;

    // `device` is the device scope of `store`; once it is gone, the driver tells nobody
    // anything, and work still running ends on the store it shares (invariant 6). The pictures
    // of what a pull wrote are looked up with the products read in `finance`'s currency;
    // without one (a store with no image cache) none are looked up.
    SyncDriver(PosRepository &device, std::shared_ptr<local_core::LocalDb> store, SyncLinks links,
            base::Clock &clock, const core::ShopFinance *finance);
    ~SyncDriver() override;

    // Builds the engine over a new target for `serverUrl` and `token`, and the realtime link
    // when the address changed; the requester's shop becomes the one pushed (invariant 4).
    // Throws the links' address error for a refused address, changing nothing. Without links
    // it logs once and leaves sync off.
    void configureSync(
            PosRepository &requester, const QString &serverUrl, const QString &token) override;
    void startAutoSync(PosRepository &requester) override;
    void stopSync() override;
    void close() override;
    QCoro::Task<> syncNow(PosRepository &requester) override;
    // Errors other than the engine's own messages reach the caller.
    QCoro::Task<std::optional<local_core::PullReport>> pullNow(PosRepository &requester) override;
    QCoro::Task<StockReconcileResult> reconcileStock(PosRepository &requester) override;
    bool realtimeConnected() const override;

private:
    struct Engine;

    QCoro::Task<> runSyncNow(QString shopId);
    QCoro::Task<> drainLoop(QString shopId);
    QCoro::Task<std::optional<local_core::PullReport>> runPull(QString shopId);
    QCoro::Task<local_core::PullReport> pullAll(std::shared_ptr<Engine> engine, QString shopId);
    QCoro::Task<StockReconcileResult> runReconcile(QString shopId);
    QCoro::Task<> autoReconcileOnce(QString shopId);
    QCoro::Task<> tick(QString shopId);
    QCoro::Task<> pullQuietly(QString shopId);
    QCoro::Task<> prefetchImages(QString shopId, QStringList products);
    void deferAutoReconcile(const QString &shopId);
    void pullActiveShops();
    void scheduleTick(const QString &shopId);
    bool tickPulls(const QString &shopId) const;
    PosRepository *repo(const QString &shopId) const;
    void endPull(const QString &shopId, const base::SharedOutcome<local_core::PullReport> &pull);

    QPointer<PosRepository> _device;
    std::shared_ptr<local_core::LocalDb> _store;
    SyncLinks _links;
    base::Clock &_clock;
    const core::ShopFinance *_finance;
    // Context of timers and deferred steps: they die with the driver.
    QObject _context;
    bool _toldNoLinks = false;

    bool closed() const { return _closed || !_device; }

    std::shared_ptr<Engine> _engine;
    std::vector<std::weak_ptr<Engine>> _made; // every engine made, for close()
    bool _closed = false;
    std::set<QString> _pushShops;
    std::optional<base::SharedOutcome<>> _drain;
    bool _drainAgain = false;
    std::map<QString, base::SharedOutcome<local_core::PullReport>> _pulls;
    std::map<QString, qint64> _lastPull; // epoch ms at which the shop's last pull started
    std::map<QString, quint64> _timers; // the pending tick of each shop under automatic sync
    std::unique_ptr<RealtimeLink> _realtime;
    std::optional<QString> _realtimeUrl;
    std::set<QString> _reconciling;
};

} // namespace data
