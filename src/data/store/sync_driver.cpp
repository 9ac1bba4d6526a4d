#include "data/store/sync_driver.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/error.h"
#include "base/log.h"
#include "core/money/shop_finance.h"
#include "data/store/pos_repository.h"
#include "data/sync/realtime_link.h"
#include "local_core/local_db.h"
#include "local_core/local_product.h"
#include "local_core/store/outbox_store.h"
#include "local_core/sync/sync_engine.h"
#include "local_core/sync/sync_failure.h"
#include "local_core/sync/sync_target.h"

#include <QCoro/QCoroTimer>

#include <QMetaObject>

#include <chrono>

namespace data {

using local_core::PullReport;

namespace {

QString reconciledMark(const QString &shopId)
{
    return QStringLiteral("stock_reconciled_v1_") + shopId;
}

} // namespace

// An engine with the target it pushes to; kept alive by every task running on it
// (invariant 5), so a new session never frees the target under a request on its way.
struct SyncDriver::Engine
{
    Engine(std::unique_ptr<local_core::SyncTarget> t, std::shared_ptr<local_core::LocalDb> s,
            local_core::PullPaging paging)
        : store(std::move(s))
        , target(std::move(t))
        , engine(*store, *target, local_core::SyncEngine::kMaxTries,
                  local_core::SyncEngine::kBatchSize, paging)
    { }

    std::shared_ptr<local_core::LocalDb> store; // invariant 6; the target refers to it too
    std::unique_ptr<local_core::SyncTarget> target;
    local_core::SyncEngine engine;
};

SyncDriver::SyncDriver(PosRepository &device, std::shared_ptr<local_core::LocalDb> store,
        SyncLinks links, base::Clock &clock, const core::ShopFinance *finance)
    : _device(&device)
    , _store(std::move(store))
    , _links(std::move(links))
    , _clock(clock)
    , _finance(finance)
{ }

SyncDriver::~SyncDriver()
{
    stopSync();
}

PosRepository *SyncDriver::repo(const QString &shopId) const
{
    // Repositories live as long as the device scope; after it, nothing is told anything.
    return closed() ? nullptr : &_device->forShop(shopId);
}

bool SyncDriver::realtimeConnected() const
{
    return _realtime && _realtime->connected();
}

// --- Configuration ------------------------------------------------------------------------

void SyncDriver::configureSync(
        PosRepository &requester, const QString &serverUrl, const QString &token)
{
    if (closed())
        return;
    if (!_links) {
        if (!_toldNoLinks)
            base::logLine(QStringLiteral("sync: no server links installed; sync stays off"));
        _toldNoLinks = true;
        return;
    }
    // Both are made before anything changes: a refused address leaves the running sync as
    // it was.
    std::unique_ptr<local_core::SyncTarget> target = _links.makeTarget(serverUrl, token, *_store);
    std::unique_ptr<RealtimeLink> link;
    const bool newAddress = _realtimeUrl != serverUrl;
    if (newAddress) {
        const std::weak_ptr<SyncDriver> weak = weak_from_this();
        link = _links.makeRealtime(serverUrl, [weak] {
            if (const std::shared_ptr<SyncDriver> self = weak.lock())
                self->pullActiveShops();
        });
    }

    _engine = std::make_shared<Engine>(std::move(target), _store, _links.paging);
    std::erase_if(_made, [](const std::weak_ptr<Engine> &e) { return e.expired(); });
    _made.push_back(_engine);
    _pushShops = {requester.shopId(), PosRepository::deviceShopId()};
    if (newAddress) {
        if (_realtime)
            _realtime->stop();
        _realtime = std::move(link);
        _realtimeUrl = serverUrl;
    }
    if (_realtime && !token.isEmpty())
        _realtime->start(token);
}

void SyncDriver::stopSync()
{
    if (_realtime)
        _realtime->stop();
    _realtime.reset();
    _realtimeUrl.reset();
    for (const auto &[shop, id] : _timers)
        _clock.cancel(id);
    _timers.clear();
    // The next session's first tick pulls: changes made while signed out are not announced.
    _lastPull.clear();
    _engine.reset();
    _pushShops.clear();
}

void SyncDriver::close()
{
    _closed = true;
    stopSync();
    for (const std::weak_ptr<Engine> &made : _made) {
        if (const std::shared_ptr<Engine> engine = made.lock())
            engine->engine.stop();
    }
    _made.clear();
}

// --- Pushing ------------------------------------------------------------------------------

QCoro::Task<> SyncDriver::syncNow(PosRepository &requester)
{
    return runSyncNow(requester.shopId());
}

QCoro::Task<> SyncDriver::runSyncNow(QString shopId)
{
    const std::shared_ptr<SyncDriver> self = shared_from_this();
    if (!_engine)
        co_return;
    if (_drain) {
        // Invariant 1.
        _drainAgain = true;
        const base::SharedOutcome<> running = *_drain;
        co_await running;
        co_return;
    }
    base::SharedOutcome<> loop;
    _drain = loop;
    try {
        co_await drainLoop(shopId);
    } catch (const std::exception &e) {
        // Only the store can fail here; the loop must still end, or no push would run again.
        base::logLine(QStringLiteral("push: ") + base::errorText(e));
    }
    if (_drain == loop)
        _drain.reset();
    loop.complete();
}

QCoro::Task<> SyncDriver::drainLoop(QString shopId)
{
    for (;;) {
        _drainAgain = false;
        const std::shared_ptr<Engine> engine = _engine; // a new session's from the next pass
        if (!engine)
            co_return;
        std::optional<QString> error;
        bool fullBatch = false;
        try {
            const local_core::SyncReport report = co_await engine->engine.drain(_pushShops);
            // A pass that went on still shows why a job waits parked.
            error = report.stopped ? report.message : report.parkedReason;
            // A full batch leaves more behind it: a shop back online with hundreds of sales
            // would otherwise send 50 of them every 20 seconds. Every such pass completes a
            // job, so the loop ends.
            fullBatch = !report.stopped && report.pushed > 0
                    && report.pushed + report.failed >= engine->engine.batchSize();
        } catch (const std::exception &e) {
            error = base::errorText(e);
        }
        if (PosRepository *r = repo(shopId)) {
            r->setLastError(error);
            r->refreshPending();
        }
        if (!_drainAgain && !fullBatch)
            co_return;
    }
}

// --- Pulling ------------------------------------------------------------------------------

QCoro::Task<std::optional<PullReport>> SyncDriver::pullNow(PosRepository &requester)
{
    return runPull(requester.shopId());
}

void SyncDriver::endPull(const QString &shopId, const base::SharedOutcome<PullReport> &pull)
{
    const auto found = _pulls.find(shopId);
    if (found != _pulls.end() && found->second == pull)
        _pulls.erase(found);
}

QCoro::Task<std::optional<PullReport>> SyncDriver::runPull(QString shopId)
{
    const std::shared_ptr<SyncDriver> self = shared_from_this();
    const std::shared_ptr<Engine> engine = _engine;
    if (!engine)
        co_return std::nullopt;
    const auto found = _pulls.find(shopId);
    if (found != _pulls.end()) {
        // Invariant 2 (or a reconciliation's placeholder, invariant 3).
        const base::SharedOutcome<PullReport> running = found->second;
        co_return co_await running;
    }

    // Set at the start, so a slow pull is not doubled by the next tick.
    _lastPull[shopId] = _clock.nowMs();
    base::SharedOutcome<PullReport> pull;
    _pulls.emplace(shopId, pull);
    PullReport report;
    try {
        report = co_await pullAll(engine, shopId);
        if (PosRepository *r = repo(shopId))
            r->refreshPending();
    } catch (...) {
        endPull(shopId, pull);
        pull.fail(std::current_exception());
        throw;
    }
    if (report.applied > 0)
        base::spawn(prefetchImages(shopId, report.products), QStringLiteral("images"));
    if (!report.message && !report.more)
        deferAutoReconcile(shopId);
    endPull(shopId, pull);
    pull.complete(report);
    co_return report;
}

void SyncDriver::deferAutoReconcile(const QString &shopId)
{
    // Right after the current step, once the pull's waiters have their report.
    QMetaObject::invokeMethod(
            &_context,
            [this, shopId] {
                base::spawn(autoReconcileOnce(shopId), QStringLiteral("stock reconcile"));
            },
            Qt::QueuedConnection);
}

QCoro::Task<PullReport> SyncDriver::pullAll(std::shared_ptr<Engine> engine, QString shopId)
{
    PullReport sum;
    for (int calls = 0; calls < kMaxPullCalls;) {
        const PullReport r = co_await engine->engine.pull(shopId);
        sum.applied += r.applied;
        sum.skipped += r.skipped;
        sum.pages += r.pages;
        sum.products += r.products;
        if (!r.more) {
            sum.message = r.message;
            sum.more = false;
            co_return sum;
        }
        ++calls;
        if (r.message) {
            sum.message = r.message;
            sum.more = true;
            co_return sum;
        }
    }
    // The cap keeps one pull from running for ever against a server that always has more.
    sum.more = true;
    co_return sum;
}

QCoro::Task<> SyncDriver::prefetchImages(QString shopId, QStringList products)
{
    const std::shared_ptr<SyncDriver> self = shared_from_this();
    QPointer<PosRepository> r = repo(shopId);
    if (!r || !_finance)
        co_return;
    QStringList urls;
    try {
        // A slice per turn: a first pull writes the whole catalogue, and decoding all of it
        // at once would hold the window.
        for (qsizetype at = 0; at < products.size(); at += kImageLookupSlice) {
            if (at > 0) {
                QCoro::Task<> pause = QCoro::sleepFor(std::chrono::milliseconds(0));
                co_await std::move(pause);
                r = repo(shopId);
                if (!r || closed())
                    co_return;
            }
            // Read at each turn: the shop's currency may change while the lookup waits.
            urls << r->catalogue().productImageUrls(
                    products.mid(at, kImageLookupSlice), _finance->code());
        }
        urls << r->catalogue().shopImageUrls();
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("images: prefetch skipped: ") + base::errorText(e));
        co_return;
    }
    QCoro::Task<int> loading = r->catalogue().prefetchImageUrls(std::move(urls));
    co_await std::move(loading);
}

QCoro::Task<> SyncDriver::pullQuietly(QString shopId)
{
    const std::shared_ptr<SyncDriver> self = shared_from_this();
    try {
        co_await runPull(shopId);
    } catch (const std::exception &e) {
        // The next tick or event pulls again.
        base::logLine(QStringLiteral("pull ") + shopId + QStringLiteral(": ") + base::errorText(e));
    }
}

void SyncDriver::pullActiveShops()
{
    // A copy: a pull may start automatic sync of another shop meanwhile.
    std::vector<QString> shops;
    for (const auto &[shop, id] : _timers)
        shops.push_back(shop);
    for (const QString &shop : shops)
        base::spawn(pullQuietly(shop), QStringLiteral("pull"));
}

// --- Automatic sync -----------------------------------------------------------------------

void SyncDriver::startAutoSync(PosRepository &requester)
{
    if (closed())
        return;
    const QString shopId = requester.shopId();
    const auto found = _timers.find(shopId);
    if (found != _timers.end()) {
        _clock.cancel(found->second);
        _timers.erase(found);
    }
    base::spawn(tick(shopId), QStringLiteral("auto sync"));
    scheduleTick(shopId);
}

void SyncDriver::scheduleTick(const QString &shopId)
{
    _timers[shopId] = _clock.callAfter(kTickMs, &_context, [this, shopId] {
        scheduleTick(shopId);
        base::spawn(tick(shopId), QStringLiteral("auto sync"));
    });
}

bool SyncDriver::tickPulls(const QString &shopId) const
{
    if (!realtimeConnected())
        return true;
    const auto last = _lastPull.find(shopId);
    return last == _lastPull.end() || _clock.nowMs() - last->second >= kPullAfterMs;
}

QCoro::Task<> SyncDriver::tick(QString shopId)
{
    const std::shared_ptr<SyncDriver> self = shared_from_this();
    co_await runSyncNow(shopId);
    if (!closed() && tickPulls(shopId))
        co_await pullQuietly(shopId);
}

// --- Stock reconciliation -----------------------------------------------------------------

QCoro::Task<StockReconcileResult> SyncDriver::reconcileStock(PosRepository &requester)
{
    return runReconcile(requester.shopId());
}

QCoro::Task<StockReconcileResult> SyncDriver::runReconcile(QString shopId)
{
    const std::shared_ptr<SyncDriver> self = shared_from_this();
    if (!_engine)
        co_return StockReconcileResult::notConnected();
    // The outbox first, as far as it goes: this device's movements still queued are
    // counted from the outbox, the others from the server.
    co_await runSyncNow(shopId);
    // Invariant 3: wait until neither runs, looking again after every wait.
    for (;;) {
        if (_drain) {
            const base::SharedOutcome<> running = *_drain;
            co_await running;
            continue;
        }
        const auto pulling = _pulls.find(shopId);
        if (pulling != _pulls.end()) {
            const base::SharedOutcome<PullReport> running = pulling->second;
            try {
                co_await running;
            } catch (const std::exception &) {
                // That pull's caller is told; the reconciliation reads the server itself.
            }
            continue;
        }
        break;
    }
    const std::shared_ptr<Engine> engine = _engine;
    if (!engine)
        co_return StockReconcileResult::notConnected(); // signed out meanwhile

    base::SharedOutcome<> drainHold;
    base::SharedOutcome<PullReport> pullHold;
    _drain = drainHold;
    _pulls.emplace(shopId, pullHold);
    StockReconcileResult result;
    // A count may queue changes of its own (variants' openings), pushed right after it.
    const qint64 queuedBefore = _store->outbox().outboxCount();
    try {
        result.changes = co_await engine->engine.reconcileStock(shopId);
    } catch (const local_core::SyncFailure &f) {
        result.message = f.message();
    } catch (const std::exception &e) {
        result.message = base::errorText(e);
    }
    if (_drain == drainHold)
        _drain.reset();
    endPull(shopId, pullHold);
    drainHold.complete();
    pullHold.complete(PullReport{});
    try {
        if (PosRepository *r = repo(shopId))
            r->refreshPending();
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("stock reconcile: ") + base::errorText(e));
    }
    if (_drainAgain || (!closed() && _store->outbox().outboxCount() > queuedBefore))
        base::spawn(runSyncNow(shopId), QStringLiteral("push"));
    co_return result;
}

QCoro::Task<> SyncDriver::autoReconcileOnce(QString shopId)
{
    const std::shared_ptr<SyncDriver> self = shared_from_this();
    if (closed() || _reconciling.count(shopId) || shopId == PosRepository::deviceShopId()
            || (_store->getMeta(reconciledMark(shopId))
                    // A store counted before variants were counted is counted once more.
                    && !_store->getMeta(local_core::variantOpeningsMetaKey(shopId))
                                .value_or(QString())
                                .isEmpty()))
        co_return;
    _reconciling.insert(shopId);
    StockReconcileResult result;
    try {
        result = co_await runReconcile(shopId);
    } catch (...) {
        _reconciling.erase(shopId);
        throw;
    }
    _reconciling.erase(shopId);
    // A failed reconciliation leaves no mark: the next complete pull tries again.
    if (result.message || closed())
        co_return;
    _store->setMeta(reconciledMark(shopId), QString::number(_clock.nowMs()));
    if (!result.changes.empty()) {
        if (PosRepository *r = repo(shopId))
            r->setReconcileResult(std::move(result));
    }
}

} // namespace data
