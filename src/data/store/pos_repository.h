#pragma once

// The data-access object every screen uses for one shop, or for the device (documents that
// belong to no shop, such as the profiles of signed-in users). It writes through the local
// store, scoping every call to its shop, converts facade values to stored JSON and back,
// keeps the pending-order count, and asks for a push after every write without waiting.
//
// One store per process: `open` opens it and returns the device scope, which owns the state
// shared by every repository of the store (the store itself, the repositories of the shops,
// the sync driver, the cache of decoded products). `forShop` gives the repository of a shop,
// made on first use and kept until the device scope goes away.
//
// The areas (orders, catalogue, stock, documents, reports, back-dated sales) are classes of
// their own, each owning its SQL through the store and its decoding, reached through the
// repository (`repo.orders().saveOrderMap(...)`); they reach the repository only through
// RepositoryArea (data/store/repository_area.h). This class keeps what every area shares:
// scopes, ids, transactions, push holds, the pending count and sync.
//
// Invariants (cited in the code as "invariant N"; each area's own are in its header, under
// the same numbers: 3 and 4 in data/store/repository_orders.h, 5 in
// data/store/repository_catalogue.h):
//  1. Every write ends with refreshPending() and a push request; the request never waits
//     and never fails, and while sync is off it does nothing. A write that failed does
//     neither. Under a PushHold both wait for the last hold to end. An area's write ends
//     with RepositoryArea::afterWrite.
//  2. A local change and the outbox jobs that carry it are written in one transaction.
//
// Event-loop thread only; every data operation is synchronous and runs to its end.

#include "data/store/repository_backdated.h"
#include "data/store/repository_catalogue.h"
#include "data/store/repository_documents.h"
#include "data/store/repository_orders.h"
#include "data/store/repository_reports.h"
#include "data/store/repository_stock.h"
#include "data/sync/stock_reconcile_result.h"
#include "data/sync/sync_links.h"
#include "local_core/local_db.h"
#include "local_core/sync/pull_report.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace base {
class Clock;
class Random;
} // namespace base

namespace core {
class ShopFinance;
}

namespace data {

class AuditLog;
class NetImageCache;
class RepoSyncDriver;

class PosRepository : public QObject
{
    Q_OBJECT

public:
    using Ingredients = local_core::LocalDb::Ingredients;
    using Merge = local_core::LocalDb::Merge;

    // What the store works with. The clock and random source are required; the random source
    // also draws the store's device id once, so the product passes a secure one.
    // Without an image cache, prefetchImages loads nothing. All are borrowed and must outlive
    // the device scope. Without links (the server's clients, or a test's fakes) nothing is
    // ever synchronised: configureSync logs once and leaves sync off.
    struct Services
    {
        base::Clock *clock = nullptr; // required
        base::Random *random = nullptr; // required
        NetImageCache *images = nullptr;
        SyncLinks links{};
        // The change log its writes record in, which outlives the store; none: nothing is recorded.
        AuditLog *audit = nullptr;
        // The shop's money settings (the program's one object): after a pull the store's sync
        // reads the products it wrote in their currency to find their pictures, so the decoded
        // products it keeps are those the screens read. Required with an image cache.
        const core::ShopFinance *finance = nullptr;
    };

    // The shop id of the device scope: "__device__".
    static QString deviceShopId();

    // Opens (creating and migrating it when needed) the store at `path`, by default
    // "vexlo_pos.db" in the application support folder, and returns the device scope with its
    // pending count read. A failure to open the store reaches the caller; so does an image
    // cache without the shop's money settings.
    static QCoro::Task<std::unique_ptr<PosRepository>> open(Services services, QString path = {});
    ~PosRepository() override;

    // The repository of `shopId` over the same store: the same object for the same id, from
    // whichever repository of the store it is asked; "__device__" gives the device scope.
    PosRepository &forShop(const QString &shopId);
    const QString &shopId() const { return _shopId; }
    // The store, for the synchronisation engine and the facade backend (a batch brackets
    // its writes in the store's transaction).
    local_core::LocalDb &localDb() const;
    // The store's device id (20 characters of a-z0-9, kept in the store).
    QString stockDeviceId() const;

    // The clock the store stamps its writes with; the facade backend resolves server times
    // with it too, so both agree.
    base::Clock &clock() const;
    // The random source given to open (the secure one in the product).
    base::Random &random() const;
    // The change log given to open, shared by every repository of the store; none: nothing is
    // recorded.
    AuditLog *audit() const;

    // Keeps every repository of the store from starting a push while it lives; when the last
    // hold ends, the pending counts are read again if a write changed them and one push is
    // asked for if a write wanted one. Writes bracketed in an open transaction (a batch of
    // the document facade) take one: a push started inside would send what a rollback removes.
    class PushHold
    {
    public:
        explicit PushHold(PosRepository &repo);
        ~PushHold();
        PushHold(const PushHold &) = delete;
        PushHold &operator=(const PushHold &) = delete;

    private:
        PosRepository &_repo;
    };

    // Runs `fn` as one store transaction, under a push hold: every write it makes commits
    // together, or, when `fn` throws, none stays and the error reaches the caller. Writes of
    // several records that must not be half done (a sale with its stock, points and ledger)
    // go through here.
    void atomically(const std::function<void()> &fn);

    // A new record id: "POS-" + epoch ms + "-" + 6 characters of a-z0-9.
    QString newId();
    // A new counter sale id: "INV-" + epoch ms + "-" + the first 4 characters of the device
    // id. Two counters of one shop that sell in the same millisecond get different ids, and
    // one counter never hands out the same millisecond twice, across restarts too (the last
    // one used is kept in the store).
    QString counterSaleId();

    // --- Pending count and what the sync driver reports -----------------------------------
    // Orders of the whole store not yet pushed, as this repository last read them.
    qint64 pending() const { return _pending; }
    // Reads the count again, tells listeners when it changed and returns it.
    qint64 refreshPending();
    const std::optional<QString> &lastError() const { return _lastError; }
    void setLastError(std::optional<QString> error);
    const std::optional<StockReconcileResult> &reconcileResult() const { return _reconcileResult; }
    void setReconcileResult(std::optional<StockReconcileResult> result);

    // --- Synchronisation with the shop's server ----------------------------------------------
    // One driver serves every repository of the store (data/store/sync_driver.h); `open`
    // installs the store's own, and these forward to it for this repository's shop.
    //
    // Points sync at `serverUrl` with the session's `token`; this shop becomes the one whose
    // jobs are pushed (with the device's own). Throws the address guard's error for a refused
    // address, changing nothing.
    void configureSync(const QString &serverUrl, const QString &token);
    // Starts (or restarts) this shop's automatic sync: a push at once and every 20 seconds,
    // pulling when the realtime link cannot be relied on.
    void startAutoSync();
    // Sign-out: stops the realtime link and every automatic sync, and drops the engine with
    // the old token; the outbox stays queued for the next session's configureSync.
    void stopSync();
    // Completes when the push it started or joined has ended; at once while sync is off.
    // Push failures never reach it (they become lastError).
    QCoro::Task<> syncNow();
    // Pulls this shop now, or joins its pull already running; none while sync is off. A
    // failure other than the server's (which ends the report with its message) reaches the
    // caller.
    QCoro::Task<std::optional<local_core::PullReport>> pullNow();
    // Recomputes this shop's stock from the server's movements; failures are the result's
    // message ("ຍັງບໍ່ໄດ້ເຊື່ອມຕໍ່ເຊີເວີ" while sync is off).
    QCoro::Task<StockReconcileResult> reconcileStockFromServer();
    bool realtimeConnected() const;

    // Replaces the driver every repository of the store syncs through (none: nothing is
    // synchronised). Work still running on a replaced driver finishes on it.
    void setSyncDriver(std::unique_ptr<RepoSyncDriver> driver);
    RepoSyncDriver *syncDriver() const;

    // --- The areas -------------------------------------------------------------------------
    RepositoryOrders &orders() { return _orders; }
    RepositoryReports &reports() { return _reports; }
    RepositoryCatalogue &catalogue() { return _catalogue; }
    const RepositoryCatalogue &catalogue() const { return _catalogue; }
    RepositoryStock &stock() { return _stock; }
    RepositoryDocuments &documents() { return _documents; }
    RepositoryBackdated &backdated() { return _backdated; }

Q_SIGNALS:
    void pendingChanged(qint64 pending);
    void lastErrorChanged();
    void reconcileResultChanged();

private:
    struct Shared;
    // The one door of the areas into the state below.
    friend class RepositoryArea;

    PosRepository(Shared &shared, QString shopId);

    // Invariant 1.
    void afterWrite();
    void requestPush();
    // Takes `count` as the store's pending orders, telling listeners when it changed.
    void setPending(qint64 count);

    std::unique_ptr<Shared> _ownedShared; // set in the device scope only
    Shared &_shared;
    QString _shopId;
    qint64 _pending = 0;
    std::optional<QString> _lastError;
    std::optional<StockReconcileResult> _reconcileResult;

    RepositoryOrders _orders{*this};
    RepositoryReports _reports{*this};
    RepositoryCatalogue _catalogue{*this};
    RepositoryStock _stock{*this};
    RepositoryDocuments _documents{*this};
    RepositoryBackdated _backdated{*this};
};

} // namespace data
