#pragma once

// The seam between the repositories and whatever synchronises their shared store with the
// shop's server. Every write of a repository asks for a push and never waits for it; without
// an installed driver, or before the driver is configured, nothing is pushed and the jobs
// wait in the outbox. One driver serves every repository of the store; it runs on the event
// loop. The store's own driver is SyncDriver (data/store/sync_driver.h); a driver that only
// pushes (a test's) leaves the rest at "no server".

#include "data/sync/stock_reconcile_result.h"
#include "local_core/sync/pull_report.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <optional>

namespace data {

class PosRepository;

class RepoSyncDriver
{
public:
    virtual ~RepoSyncDriver() = default;

    // Pushes the outbox, or joins the push already running; completes when that push has
    // ended. Never throws: a failure is the requester's `lastError`, and the jobs stay
    // queued for the next push.
    virtual QCoro::Task<> syncNow(PosRepository &requester) = 0;

    // Points synchronisation at `serverUrl` with `token`, for the requester's shop.
    virtual void configureSync(
            PosRepository &requester, const QString &serverUrl, const QString &token)
    { }
    // Starts (or restarts) the automatic sync of the requester's shop.
    virtual void startAutoSync(PosRepository &requester) { }
    // Ends synchronisation until the next configureSync; the outbox stays queued.
    virtual void stopSync() { }
    // The device scope closes: synchronisation ends for good, and work still running stops
    // at its next step without touching the store (whose clock may be gone by then).
    virtual void close() { stopSync(); }
    // Pulls the requester's shop; none while synchronisation is off.
    virtual QCoro::Task<std::optional<local_core::PullReport>> pullNow(PosRepository &requester)
    {
        co_return std::nullopt;
    }
    // Recomputes the requester's stock from the server; never throws.
    virtual QCoro::Task<StockReconcileResult> reconcileStock(PosRepository &requester)
    {
        co_return StockReconcileResult::notConnected();
    }
    virtual bool realtimeConnected() const { return false; }
};

} // namespace data
