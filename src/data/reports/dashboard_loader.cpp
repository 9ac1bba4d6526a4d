/*
 * A load starts in `loadStats`, which records the period's key, shows the rollup's figures merged
 * with the live count, and then spawns three independent tasks: the rollup refresh, the detail and
 * the comparison. Detail and comparison share one path: `forEachPeriodOrder` feeds documents to a
 * `BranchSums`, which filters, parses and adds them into a record per branch local to the task.
 * Members are replaced only after the last await, once the loader is known to be alive, so a
 * half-read period is not shown. `setPeriod` has to come before `loadStats` for the new period to
 * be read.
 */
#include "data/reports/dashboard_loader.h"

#include "base/async.h"
#include "base/error.h"
#include "base/log.h"
#include "core/docstore/firebase_firestore.h"
#include "core/reports/daily_rollup.h"
#include "core/sale/order.h"
#include "data/docstore/repo_fs_backend.h"
#include "data/reports/local_stats.h"
#include "data/reports/order_stats.h"
#include "data/store/pos_repository.h"
#include "local_core/local_db.h"
#include "local_core/store/orders_store.h"

#include <QPointer>

#include <functional>

namespace data {

namespace {

using base::Json;

DashboardStats statsOfRollup(const RollupRange &r)
{
    DashboardStats s;
    s.sales = r.sales;
    s.bills = r.bills();
    s.cogs = r.cogs;
    s.cash = r.cash;
    s.transfer = r.transfer;
    s.ccy = r.ccy;
    s.days = r.days;
    return s;
}

// The period's order documents, one read.
QCoro::Task<core::QuerySnapshot> periodOrders(core::FirebaseFirestore &docs, QString shopId, qint64 startMs, qint64 endMs)
{
    // Both bounds are inclusive, so an order dated exactly at `startMs` or `endMs` belongs to the
    // period.
    const core::Query query = docs
                                      .collection(QStringLiteral("shops"))
                                      .doc(shopId)
                                      .collection(QStringLiteral("orders"))
                                      .where(QStringLiteral("dateMs"),
                                              {.isLessThanOrEqualTo = Json(endMs),
                                                      .isGreaterThanOrEqualTo = Json(startMs)});
    auto task = query.get();
    co_return co_await task;
}

// Handed to the store so that it can leave these rows out while reading. The facade's query has no
// such filter; there `countedDocument` drops them afterwards.
const QStringList &uncountedStatuses()
{
    static const QStringList statuses{
            QStringLiteral("voided"), QStringLiteral("pending"), QStringLiteral("awaiting")};
    return statuses;
}

// Each order document of the period, in the facade's order, into `visit`; false (logged)
// when the read fails: the loads' failures are silent. Over the device's own store the rows
// are read one at a time, without the orders no figure counts (countedDocument); elsewhere
// through the facade's query.
QCoro::Task<bool> forEachPeriodOrder(core::FirebaseFirestore &docs, QString shopId,
        qint64 startMs, qint64 endMs, QString what, std::function<void(const Json &)> visit)
{
    try {
        // The cast gives null for any other backend, and the read then goes through the facade.
        if (const auto *local = dynamic_cast<const RepoFsBackend *>(docs.backend().get())) {
            local->shopRepository(shopId).orders().forEachOrderDocIn(
                    startMs, endMs, visit, uncountedStatuses());
            co_return true;
        }
        auto task = periodOrders(docs, std::move(shopId), startMs, endMs);
        const core::QuerySnapshot found = co_await task;
        for (const core::DocumentSnapshot &d : found.docs())
            visit(d.data());
        co_return true;
    } catch (const std::exception &e) {
        // Documents visited before the failure have already been added to the caller's sums, which
        // is why the callers discard their whole record on false. An exception thrown by `visit`
        // ends here as well.
        base::logLine(what + QStringLiteral(": ") + base::errorText(e));
    }
    co_return false;
}

// A missing status, or one that is not text, counts as a sale; only a text status is put to the
// rollup's own rule, so detail and rollup agree on which statuses count.
bool countedDocument(const Json &doc)
{
    const auto it = doc.find("status");
    if (it == doc.end() || !it->is_string())
        return true;
    return core::rollup::isCountedStatus(QString::fromStdString(it->get<std::string>()));
}

// The document read as an order with its line images blanked; none when it cannot be read.
std::optional<core::Order> orderOf(const Json &doc, const QString &currency, const base::Clock &clock)
{
    try {
        if (local_core::OrdersStore::holdsOrderImages(doc))
            return core::Order::fromJson(local_core::OrdersStore::stripOrderImages(doc), currency, clock);
        return core::Order::fromJson(doc, currency, clock);
    } catch (const std::exception &e) {
        // One unreadable order is logged and left out, and the rest of the period is still summed.
        base::logLine(QStringLiteral("dashboard: order skipped: ") + base::errorText(e));
        return std::nullopt;
    }
}

// Counted sales that read as orders, each into the record of its branch ("" for none) in
// `byBranch`, made by default on its first sale.
template <typename Figures, typename Add>
class BranchSums
{
public:
    BranchSums(std::vector<std::pair<QString, Figures>> &byBranch, Add add, QString currency,
            const base::Clock &clock)
        : _byBranch(byBranch)
        , _add(std::move(add))
        , _currency(std::move(currency))
        , _clock(clock)
    { }

    void operator()(const Json &doc)
    {
        // Tested on the raw document first, which spares parsing an order that would not be
        // counted.
        if (!countedDocument(doc))
            return;
        const std::optional<core::Order> order = orderOf(doc, _currency, _clock);
        if (!order)
            return;
        const QString branch = order->branchId.value_or(QString());
        auto at = _index.constFind(branch);
        if (at == _index.constEnd()) {
            // The size before `emplace_back` is the position the new record will get: with "" and
            // "B1" already present, "B2" is indexed as 2. Swapping the two statements would index
            // one past the record.
            at = _index.insert(branch, _byBranch.size());
            _byBranch.emplace_back(branch, Figures());
        }
        _add(_byBranch[*at].second, doc, *order);
    }

private:
    std::vector<std::pair<QString, Figures>> &_byBranch;
    Add _add;
    QString _currency;
    const base::Clock &_clock;
    // Holds positions rather than pointers, because a growing vector moves its records to new
    // memory.
    QHash<QString, size_t> _index;
};

} // namespace

DashboardLoader::DashboardLoader(core::FirebaseFirestore &docs, LocalStats &stats, OrderStats &count, QString shopId,
        QList<core::Product> products, const base::Clock &clock, QObject *parent)
    : QObject(parent)
    , _docs(docs)
    , _rollup(stats)
    , _count(count)
    , _shopId(std::move(shopId))
    , _products(std::move(products))
    , _clock(clock)
    , _now(QDateTime::currentDateTime())
{ }

// Stores the choice without loading anything. Keeping `now` fixed gives `rangeMs` the same bounds,
// and so the same key, however long the screen stays open.
void DashboardLoader::setPeriod(QString preset, std::optional<core::DayRange> range, QDateTime now)
{
    _preset = std::move(preset);
    _range = std::move(range);
    _now = std::move(now);
}

std::pair<qint64, qint64> DashboardLoader::rangeMs() const
{
    return core::dashboard::rangeMs(_range, _now);
}

QCoro::Task<> DashboardLoader::loadStats(QString currency)
{
    // The loader can be destroyed while an await is pending; `self` turns null then, and no member
    // may be touched after the await without testing it.
    QPointer self(this);
    const auto [start, end] = rangeMs();
    const QString key = core::dashboard::loadKey(start, end);
    // Set before the first await, so loads of the former period still running fail their key test
    // from here on.
    _loadKey = key;

    auto readTask = _rollup.readRange(_shopId, start, end, currency);
    const RollupRange rollup = co_await readTask;
    if (!self)
        co_return;
    const std::optional<SalesCount> count = _count.aggSalesCount(_shopId, start, end, currency);
    const bool usable = rollup.usable();
    if (_shown && _loadKey == key) {
        DashboardStats s = usable ? statsOfRollup(rollup) : DashboardStats();
        if (count) {
            // The live count wins over the rollup for sales and bills. With a count of 12 bills
            // and an unusable rollup, the 12 bills are shown while cost, cash and transfer stay at
            // their defaults.
            s.sales = count->sales;
            s.bills = count->bills;
        } else if (!usable) {
            s.sales.reset();
            s.bills.reset();
        }
        // Here `days` is only a flag for having any figures, 1 or 0; `localDeltaSync` later
        // installs the rollup's real number of days.
        s.days = count || usable ? 1 : 0;
        _stats = s;
        Q_EMIT changed();
    }

    // Spawned, not awaited: the caller gets the first figures without waiting for these reads, and
    // a failure in one does not stop the others.
    base::spawn(localDeltaSync(currency), QStringLiteral("dashboard: rollup refresh"));
    base::spawn(loadDetail(start, end, key, currency), QStringLiteral("dashboard: detail"));
    const auto [prevStart, prevEnd] = core::dashboard::prevRange(_preset, _range, _now);
    base::spawn(
            loadPrev(prevStart, prevEnd, key, currency), QStringLiteral("dashboard: comparison"));
}

QCoro::Task<> DashboardLoader::localDeltaSync(QString currency)
{
    if (_deltaBusy)
        co_return; // a request while one runs is dropped
    _deltaBusy = true;
    QPointer self(this);
    const QString shopId = _shopId;
    try {
        LocalStats::Download options;
        options.costById = costMap();
        options.costForeignById = costForeignMap();
        auto download = _rollup.download(shopId, std::move(options), currency);
        co_await download;
        if (self) {
            // The range is taken again after the download, so a period chosen in the meantime is
            // the one read.
            const auto [start, end] = rangeMs();
            auto readTask = _rollup.readRange(shopId, start, end, currency);
            const RollupRange rollup = co_await readTask;
            if (self && _shown && rollup.usable()) {
                _stats = statsOfRollup(rollup);
                Q_EMIT changed();
            }
        }
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("dashboard rollup refresh: ") + base::errorText(e));
    }
    // Reached after a logged failure too; left set, the flag would drop every later refresh.
    if (self)
        _deltaBusy = false;
}

QCoro::Task<> DashboardLoader::loadDetail(
        qint64 startMs, qint64 endMs, QString key, QString currency)
{
    QPointer self(this);
    // The cost maps are built once, before the read, so every order of this load is costed from
    // the same product list.
    const core::CostMap costs = costMap();
    const core::CostMap foreign = costForeignMap();
    core::DetailByBranch byBranch;
    core::rollup::LocalTimes times;
    BranchSums sums(
            byBranch,
            [&](core::DetailFigures &set, const Json &doc, const core::Order &order) {
                core::dashboard::addToDetail(set, doc, order, costs, foreign, times);
            },
            currency, _clock);
    auto read = forEachPeriodOrder(_docs, _shopId, startMs, endMs,
            QStringLiteral("dashboard detail"), [&sums](const Json &doc) { sums(doc); });
    // `sums`, `byBranch` and the maps are captured by reference; they live in this coroutine's
    // frame, which lasts until the read has ended.
    const bool found = co_await read;
    if (!self || !found)
        co_return;
    if (_shown && _loadKey == key) {
        _detailByBranch = std::move(byBranch);
        // The key is stored with the figures because `detailFor` passes it on together with the
        // current key, which tells old figures from those of the present period.
        _detailKey = key;
        Q_EMIT changed();
    }
}

// `key` belongs to the chosen period, not to the earlier range read here, since the result is only
// of use beside the figures it is compared with.
QCoro::Task<> DashboardLoader::loadPrev(qint64 startMs, qint64 endMs, QString key, QString currency)
{
    QPointer self(this);
    const core::CostMap costs = costMap();
    core::dashboard::PrevByBranch byBranch;
    BranchSums sums(
            byBranch,
            [&](core::dashboard::PrevFigures &f, const Json &, const core::Order &order) {
                f.sales += order.finalAmount;
                f.bills += 1;
                // Cost is added up line by line from today's cost map, without the foreign costs
                // the detail load uses.
                for (const core::CartItem &line : order.items)
                    f.cogs += core::dashboard::lineCost(costs, line);
            },
            currency, _clock);
    auto read = forEachPeriodOrder(_docs, _shopId, startMs, endMs,
            QStringLiteral("dashboard comparison"), [&sums](const Json &doc) { sums(doc); });
    const bool found = co_await read;
    if (!self || !found)
        co_return;
    if (_shown && _loadKey == key) {
        _prevByBranch = std::move(byBranch);
        _prevKey = key;
        Q_EMIT changed();
    }
}

std::optional<core::DetailFigures> DashboardLoader::detailFor(
        const std::optional<QString> &branchId) const
{
    return core::dashboard::detailFor(_detailByBranch, _detailKey, _loadKey, branchId);
}

std::optional<core::dashboard::PrevFigures> DashboardLoader::prevFor(
        const std::optional<QString> &branchId) const
{
    return core::dashboard::prevFor(_prevByBranch, _prevKey, _loadKey, branchId);
}

} // namespace data

#include "moc_dashboard_loader.cpp"
