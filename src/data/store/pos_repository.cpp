// Opening the store, shop scopes, record ids, the pending count and the sync driver seam.

#include "data/store/pos_repository.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/error.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/random.h"
#include "data/store/pos_repository_shared.h"
#include "data/store/sync_driver.h"
#include "data/sync/repo_sync_driver.h"
#include "local_core/store/orders_store.h"

#include <algorithm>

namespace data {

QString PosRepository::deviceShopId()
{
    return QStringLiteral("__device__");
}

PosRepository::PosRepository(Shared &shared, QString shopId)
    : _shared(shared)
    , _shopId(std::move(shopId))
{ }

PosRepository::~PosRepository()
{
    // Timers and the realtime link end with the store; a task still running keeps the
    // driver and the store alive, stops at its next step and finds nobody to tell.
    if (_ownedShared && _ownedShared->driver)
        _ownedShared->driver->close();
}

QCoro::Task<std::unique_ptr<PosRepository>> PosRepository::open(Services services, QString path)
{
    if (!services.clock || !services.random)
        throw base::Error(QStringLiteral("the store without its clock or random source"));
    if (services.images && !services.finance)
        throw base::Error(QStringLiteral("the store's pictures without the shop's money settings"));
    base::Clock &clock = *services.clock;
    base::Random &random = *services.random;
    if (path.isEmpty())
        path = base::appDataPath(QStringLiteral("vexlo_pos.db"));

    auto shared = std::make_unique<Shared>(
            local_core::LocalDb::open(path, clock, random), clock, random, services.images);
    std::unique_ptr<PosRepository> device(new PosRepository(*shared, deviceShopId()));
    shared->audit = services.audit;
    shared->repos.emplace(device->_shopId, device.get());
    shared->driver = std::make_shared<SyncDriver>(
            *device, shared->store, std::move(services.links), clock, services.finance);
    device->_ownedShared = std::move(shared);
    device->refreshPending();
    co_return device;
}

PosRepository &PosRepository::forShop(const QString &shopId)
{
    const auto found = _shared.repos.find(shopId);
    if (found != _shared.repos.end())
        return *found->second;
    // The new repository reads nothing until its first write: opening a shop touches no data.
    std::unique_ptr<PosRepository> repo(new PosRepository(_shared, shopId));
    PosRepository &out = *repo;
    _shared.repos.emplace(shopId, repo.get());
    _shared.shops.push_back(std::move(repo));
    return out;
}

local_core::LocalDb &PosRepository::localDb() const
{
    return *_shared.store;
}

base::Clock &PosRepository::clock() const
{
    return _shared.clock;
}

base::Random &PosRepository::random() const
{
    return _shared.random;
}

AuditLog *PosRepository::audit() const
{
    return _shared.audit;
}

QString PosRepository::stockDeviceId() const
{
    return _shared.store->deviceId();
}

QString PosRepository::newId()
{
    // Ordinary ids: unique enough within a millisecond, not secret.
    const QString tail = _shared.random.chars(6, base::kIdAlphabet);
    return QStringLiteral("POS-") + QString::number(_shared.clock.nowMs()) + QLatin1Char('-')
            + tail;
}

QString PosRepository::counterSaleId()
{
    // The server counts a second create of an existing id as done, so two counters of one
    // shop selling in the same millisecond would lose one sale without the device part; and
    // one counter never reuses a millisecond, even when its clock steps back.
    // The last millisecond used is kept in the store, so a restart with the clock set back
    // does not give an id already used.
    local_core::LocalDb &store = *_shared.store;
    const QString key = QStringLiteral("last_sale_ms");
    const qint64 kept = store.getMeta(key).value_or(QString()).toLongLong();
    const qint64 ms = std::max({_shared.clock.nowMs(), _shared.lastSaleMs + 1, kept + 1});
    _shared.lastSaleMs = ms;
    store.setMeta(key, QString::number(ms));
    return QStringLiteral("INV-") + QString::number(ms) + QLatin1Char('-')
            + stockDeviceId().left(4);
}

qint64 PosRepository::refreshPending()
{
    const qint64 count = _shared.store->orders().unsyncedOrders();
    setPending(count);
    return count;
}

void PosRepository::setPending(qint64 count)
{
    if (count != _pending) {
        _pending = count;
        Q_EMIT pendingChanged(count);
    }
}

void PosRepository::setLastError(std::optional<QString> error)
{
    if (error == _lastError)
        return;
    _lastError = std::move(error);
    Q_EMIT lastErrorChanged();
}

void PosRepository::setReconcileResult(std::optional<StockReconcileResult> result)
{
    if (result == _reconcileResult)
        return;
    _reconcileResult = std::move(result);
    Q_EMIT reconcileResultChanged();
}

void PosRepository::setSyncDriver(std::unique_ptr<RepoSyncDriver> driver)
{
    _shared.driver = std::move(driver);
}

RepoSyncDriver *PosRepository::syncDriver() const
{
    return _shared.driver.get();
}

QCoro::Task<> PosRepository::syncNow()
{
    // A copy: a driver replaced meanwhile lives until its push ends.
    const std::shared_ptr<RepoSyncDriver> driver = _shared.driver;
    if (!driver)
        co_return;
    try {
        co_await driver->syncNow(*this);
    } catch (const std::exception &e) {
        // The driver keeps its failures to itself; one that escapes must not reach a writer.
        base::logLine(QStringLiteral("push: ") + base::errorText(e));
    }
}

void PosRepository::configureSync(const QString &serverUrl, const QString &token)
{
    if (_shared.driver)
        _shared.driver->configureSync(*this, serverUrl, token);
}

void PosRepository::startAutoSync()
{
    if (_shared.driver)
        _shared.driver->startAutoSync(*this);
}

void PosRepository::stopSync()
{
    if (_shared.driver)
        _shared.driver->stopSync();
}

QCoro::Task<std::optional<local_core::PullReport>> PosRepository::pullNow()
{
    const std::shared_ptr<RepoSyncDriver> driver = _shared.driver;
    if (!driver)
        co_return std::nullopt;
    co_return co_await driver->pullNow(*this);
}

QCoro::Task<StockReconcileResult> PosRepository::reconcileStockFromServer()
{
    const std::shared_ptr<RepoSyncDriver> driver = _shared.driver;
    if (!driver)
        co_return StockReconcileResult::notConnected();
    co_return co_await driver->reconcileStock(*this);
}

bool PosRepository::realtimeConnected() const
{
    return _shared.driver && _shared.driver->realtimeConnected();
}

void PosRepository::requestPush()
{
    if (!_shared.driver)
        return;
    if (_shared.pushHolds > 0) {
        _shared.heldPushRequester = this;
        return;
    }
    base::spawn(syncNow(), QStringLiteral("push"));
}

void PosRepository::afterWrite()
{
    // Under a hold the writes share one transaction: the count is read once when it ends,
    // not once per write, and never counts orders a rollback may still take back.
    if (_shared.pushHolds > 0)
        _shared.pendingStale = true;
    else
        refreshPending();
    requestPush();
}

} // namespace data

#include "moc_pos_repository.cpp"
