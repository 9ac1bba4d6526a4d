#pragma once

// A shop server in memory for the sync driver's tests, reached through SyncLinks: every target
// the links make (one per configureSync) and every realtime link share its state, so a test
// sees what any session pushed and fires change events by hand.
//
// Pushes are recorded as "op key" (the order id, "col/id" of a document, the product of a
// movement) and can be refused or held. Pulls page through the documents and movements the
// test put there; fetches of pulls and of stock reconciliation (pages of 500 from the start)
// are counted and held separately.

#include "data/sync/realtime_link.h"
#include "base/async/shared_outcome.h"
#include "data/sync/sync_links.h"
#include "local_core/sync/sync_failure.h"
#include "local_core/sync/sync_target.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <set>

namespace synctest {

class FakeRealtime;

class FakeServer
{
public:
    data::SyncLinks links();

    // --- Sessions ------------------------------------------------------------------------
    QStringList targetTokens; // the token of every target made, in order
    std::set<QString> refusedUrls; // makeTarget and makeRealtime throw for these
    int realtimeLinksMade = 0;
    FakeRealtime *realtime = nullptr; // the newest live link, none when it was destroyed
    // Calls the newest link's change callback, as a debounced server event would.
    void fireRealtime();

    // --- Pushes --------------------------------------------------------------------------
    QStringList pushes; // "op key" of every push that reached the server, in order
    QStringList attempts; // every push tried, refused ones too
    // Gives the failure for a push to refuse (it does not reach the server).
    std::function<std::optional<local_core::SyncFailure>(const QString &entry)> refuse;
    void holdPushes() { _pushGate.emplace(); }
    void releasePushes();
    int heldPushes = 0;

    // --- Pulls ---------------------------------------------------------------------------
    std::map<QString, std::vector<local_core::RemoteDoc>> docs; // by shop, in server order
    std::map<QString, std::vector<local_core::RemoteStockMove>> moves; // by shop
    // Every documents fetch answers a full page of new records: the server always has more.
    bool endlessDocs = false;
    // Pull fetches fail with this kind.
    std::optional<local_core::SyncFailureKind> fetchFault;
    // Reconciliation fetches fail with this kind.
    std::optional<local_core::SyncFailureKind> reconcileFault;
    std::map<QString, int> docFetches; // by shop: one per pull call, more for long streams
    std::map<QString, int> reconcileFetches; // by shop
    void holdFetches() { _fetchGate.emplace(); }
    void releaseFetches();
    void holdReconcile() { _reconcileGate.emplace(); }
    void releaseReconcile();
    int heldFetches = 0;

    // A pulled document (cursor given in order).
    void addDoc(const QString &shop, const QString &col, const QString &id, const base::Json &data);
    void addMove(const QString &shop, const QString &product, double delta, const QString &device);

    // --- Used by the fake target ------------------------------------------------------------
    QCoro::Task<> push(QString entry);
    QCoro::Task<> beforeFetch(bool reconcile);
    int serial = 0;

private:
    std::optional<base::SharedOutcome<>> _pushGate;
    std::optional<base::SharedOutcome<>> _fetchGate;
    std::optional<base::SharedOutcome<>> _reconcileGate;
};

class FakeRealtime : public data::RealtimeLink
{
public:
    FakeRealtime(FakeServer &server, std::function<void()> onChange);
    ~FakeRealtime() override;

    void start(const QString &token) override;
    void stop() override;
    bool connected() const override { return isConnected; }

    bool isConnected = false; // set by the test: a subscription that succeeded
    QStringList starts; // tokens it was started with
    int stops = 0;
    std::function<void()> onChange;

private:
    FakeServer &_server;
};

} // namespace synctest
