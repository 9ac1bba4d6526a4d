#include "ui/cart/counter_lists.h"

#include "base/clock.h"
#include "base/log.h"
#include "core/counter/day_lists.h"
#include "data/store/pos_repository.h"

#include <nlohmann/json.hpp>

#include <QPointer>
#include <QTimer>
#include <QElapsedTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace ui {

CounterLists::CounterLists(data::PosRepository &repo, base::Clock &clock, QString shopId,
        const core::ShopFinance &finance, QObject *parent)
    : QObject(parent)
    , _repo(repo)
    , _clock(clock)
    , _shopId(std::move(shopId))
    , _finance(finance)
    , _applyTimer(new QTimer(this))
{
    _applyTimer->setSingleShot(true);
    connect(_applyTimer, &QTimer::timeout, this, &CounterLists::applyStep);
    _decoder.setMaxThreadCount(1);
    _decoder.setObjectName(QStringLiteral("catalogueDecoder"));
}

CounterLists::~CounterLists()
{
    dispose();
}

void CounterLists::watch()
{
    if (_disposed)
        return;
    _productsSub = _repo.documents().changeDetails(
            this, [this](const local_core::StoreChange &change) { onProductsChange(change); },
            QStringLiteral("products"));
    reloadProducts();
    _membersSub = _repo.documents().changes(
            this, [this](const QString &) { reloadMembers(); }, QStringLiteral("members"));
    reloadMembers();
}

void CounterLists::onProductsChange(const local_core::StoreChange &change)
{
    if (_disposed)
        return;
    if (change.everything)
        _pendingReload = true;
    else
        for (const QString &id : change.ids)
            _pendingIds.insert(id);
    if (_applyTimer->isActive())
        return;
    // The next turn of the event loop, or the next frame when the last update was less than
    // a frame ago: a lone change (a sale) shows at once, a burst once a frame.
    const qint64 since = _lastApply.isValid() ? _lastApply.elapsed() : kApplyEveryMs;
    _applyTimer->start(int(std::max<qint64>(0, kApplyEveryMs - since)));
}

void CounterLists::applyStep()
{
    if (_disposed)
        return;
    if (std::exchange(_pendingReload, false)) {
        reloadProducts();
        return;
    }
    if (qsizetype(_batches.size()) >= kBatchesInFlight)
        return; // a batch's end comes back here
    // While changes keep coming (the pages of a first pull), what is decoded joins the list
    // every kMergeEveryMs on the counter's clock, so what has arrived can be sold before the
    // burst ends (a clock set back counts as the time gone by); the next batch starts at the
    // next turn.
    const qint64 sinceMerge = _clock.nowMs() - _lastMergeMs;
    if (!_loading && !_merging && !_decoded.empty()
            && (_lastMergeMs < 0 || sinceMerge >= kMergeEveryMs || sinceMerge < 0)
            && !_pendingIds.isEmpty()) {
        finishDecoding(true);
        _applyTimer->start(0);
        return;
    }
    if (startBatch()) {
        // The next batch is read at the next turn while the worker decodes this one.
        if (qsizetype(_batches.size()) < kBatchesInFlight)
            _applyTimer->start(0);
        return;
    }
    if (_batches.empty() && !_merging)
        finishDecoding(true); // a merge under way comes back here when done
}

bool CounterLists::startBatch()
{
    // The rows are read here, on the store's thread, as many as about kSliceBudgetMs of
    // reading allows (measured on the batch before); the decoding, what costs, runs on the
    // worker.
    const bool load = !_loadQueue.isEmpty();
    const int most = std::clamp(int(kSliceBudgetMs * 1e6 / std::max(1.0, _rowReadNs)), kDecodeBatch, kMaxBatch);
    QStringList ids;
    if (load) {
        ids = _loadQueue.mid(0, most);
        _loadQueue.remove(0, ids.size());
    } else {
        for (auto it = _pendingIds.begin(); it != _pendingIds.end() && ids.size() < most;) {
            ids << *it;
            it = _pendingIds.erase(it);
        }
    }
    if (ids.isEmpty())
        return false;
    data::CatalogueRows rows;
    QElapsedTimer took;
    took.start();
    try {
        rows = _repo.catalogue().readCatalogueRows(ids, _finance.code());
    } catch (const std::exception &e) {
        // What could not be read stays as it was; the next change or reload brings it.
        base::logLine(QStringLiteral("counter: products not applied: ") + base::errorText(e));
        _loadQueue.clear();
        _pendingIds.clear();
        return false;
    }
    _rowReadNs = double(took.nsecsElapsed()) / double(ids.size());
    auto *watcher = new QFutureWatcher<data::DecodedCatalogue>(this);
    _batches.push_back({watcher, load});
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] { onBatchDone(watcher); });
    watcher->setFuture(QtConcurrent::run(&_decoder,
            [rows = std::move(rows)]() mutable { return data::decodeCatalogueRows(std::move(rows)); }));
    return true;
}

void CounterLists::onBatchDone(QFutureWatcher<data::DecodedCatalogue> *)
{

    if (_disposed)
        return;
    // The batches are taken in the order they were read; one dropped by a reload is gone.
    while (!_batches.empty() && _batches.front().watcher->isFinished())
        takeFirstBatch();
    // A turn of the event loop between batches, so what else waits gets its turn.
    if (!_applyTimer->isActive())
        _applyTimer->start(0);
}

void CounterLists::takeFirstBatch()
{
    const Batch batch = _batches.front();
    _batches.pop_front();
    batch.watcher->waitForFinished();
    try {
        data::DecodedCatalogue decoded = batch.watcher->result();
        takeBatch(std::move(decoded), batch.load);
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("counter: products not decoded: ") + base::errorText(e));
    }
    batch.watcher->disconnect(this);
    batch.watcher->deleteLater();
}

void CounterLists::takeBatchesNow()
{
    while (!_batches.empty())
        takeFirstBatch();
}

void CounterLists::takeBatch(data::DecodedCatalogue decoded, bool load)
{
    std::vector<data::CatalogueUpdate> updates = _repo.catalogue().keepDecoded(std::move(decoded));
    if (load) {
        for (data::CatalogueUpdate &u : updates)
            if (u.now)
                _loaded.push_back(std::move(*u.now));
    } else {
        _decoded.insert(_decoded.end(), std::make_move_iterator(updates.begin()),
                std::make_move_iterator(updates.end()));
    }
}

void CounterLists::dropBatches(bool loadOnly)
{
    for (auto it = _batches.begin(); it != _batches.end();) {
        if (loadOnly && !it->load) {
            ++it;
            continue;
        }
        it->watcher->disconnect(this);
        it->watcher->deleteLater(); // the worker's result, if it still comes, goes nowhere
        it = _batches.erase(it);
    }
}

void CounterLists::applyPendingNow()
{
    _applyTimer->stop();
    if (_disposed)
        return;
    if (std::exchange(_pendingReload, false)) {
        dropBatches();
        reloadProducts();
        _applyTimer->stop();
    }
    takeBatchesNow();
    takeMergeNow();
    while (!_loadQueue.isEmpty() || !_pendingIds.isEmpty())
        decodeSome(int(_loadQueue.size() + _pendingIds.size()));
    finishDecoding();
}

void CounterLists::decodeSome(int most)
{
    try {
        if (!_loadQueue.isEmpty()) {
            // The rest of a whole load: in the store's order, appended as it comes.
            const QStringList ids = _loadQueue.mid(0, most);
            _loadQueue.remove(0, ids.size());
            for (data::CatalogueUpdate &u : _repo.catalogue().productsByIds(ids, _finance.code()))
                if (u.now)
                    _loaded.push_back(std::move(*u.now));
            return;
        }
        QStringList ids;
        for (auto it = _pendingIds.begin(); it != _pendingIds.end() && ids.size() < most;)
        {
            ids << *it;
            it = _pendingIds.erase(it);
        }
        for (data::CatalogueUpdate &u : _repo.catalogue().productsByIds(ids, _finance.code()))
            _decoded.push_back(std::move(u));
    } catch (const std::exception &e) {
        // What could not be read stays as it was; the next change or reload brings it.
        base::logLine(QStringLiteral("counter: products not applied: ") + base::errorText(e));
        _loadQueue.clear();
        _pendingIds.clear();
    }
}

void CounterLists::finishDecoding(bool onWorker)
{
    _lastApply.start();
    _lastMergeMs = _clock.nowMs();
    if (_loading) {
        _loading = false;
        std::vector<data::CatalogueEntry> all = std::move(_firstScreen);
        _firstScreen.clear();
        all.insert(all.end(), std::make_move_iterator(_loaded.begin()),
                std::make_move_iterator(_loaded.end()));
        _loaded.clear();
        setCatalogue(std::move(all));
    }
    if (!_decoded.empty()) {
        if (onWorker && !_disposed && _decoded.size() > size_t(kLoopMergeMost)) {
            startMerge(); // productsTouched follows the merge
            return;
        }
        std::vector<data::CatalogueUpdate> updates = std::move(_decoded);
        _decoded.clear();
        applyProductUpdates(std::move(updates));
    }
    Q_EMIT productsTouched();
}

void CounterLists::reloadProducts()
{
    if (_disposed)
        return;
    _applyTimer->stop();
    _pendingReload = false;
    dropBatches();
    dropMerge();
    // Changes heard before this read are in it.
    _pendingIds.clear();
    _decoded.clear();
    _loaded.clear();
    // The first screenful is decoded at once and shown; the rest follows in slices.
    _loadQueue = _repo.catalogue().catalogueIds();
    const QStringList first = _loadQueue.mid(0, kFirstScreen);
    _loadQueue.remove(0, first.size());
    std::vector<data::CatalogueEntry> shown;
    for (data::CatalogueUpdate &u : _repo.catalogue().productsByIds(first, _finance.code()))
        if (u.now)
            shown.push_back(std::move(*u.now));
    if (_loadQueue.isEmpty()) {
        _loading = false;
        setCatalogue(std::move(shown));
        Q_EMIT productsTouched();
        return;
    }
    _loading = true;
    _firstScreen = shown;
    setCatalogue(std::move(shown));
    _applyTimer->start(0);
}

void CounterLists::setCatalogue(std::vector<data::CatalogueEntry> entries)
{
    QList<core::Product> products; // a new list, never edited
    QList<qint64> orders;
    QHash<QString, qsizetype> rows;
    products.reserve(qsizetype(entries.size()));
    orders.reserve(qsizetype(entries.size()));
    rows.reserve(qsizetype(entries.size()));
    for (data::CatalogueEntry &e : entries) {
        rows.insert(e.product.id, products.size());
        orders.append(e.sortOrder);
        products.append(std::move(e.product));
    }
    QList<core::Product> before = std::exchange(_products, std::move(products));
    QHash<QString, qsizetype> rowsBefore = std::exchange(_rowOf, std::move(rows));
    _sortOrders = std::move(orders);
    _lastChanged.clear();
    _loadingProducts = false;
    Q_EMIT productsChanged();
    releaseOffLoop(std::move(before), std::move(rowsBefore));
}

void CounterLists::releaseOffLoop(QList<core::Product> products, QHash<QString, qsizetype> rows)
{
    // Freeing a list of tens of thousands of products (each a score of shared strings and
    // lists) costs as much as copying it: when nothing on the loop holds it any more, the
    // worker frees it. Implicitly shared values drop their references atomically, so a row
    // still shared with the new list stays intact.
    if (_disposed || (products.isEmpty() && rows.isEmpty()))
        return;
    _decoder.start([products = std::move(products), rows = std::move(rows)]() mutable {
        products = {};
        rows = {};
    });
}

void CounterLists::applyProductUpdates(std::vector<data::CatalogueUpdate> updates)
{
    if (_disposed || updates.empty())
        return;
    takeMergeNow();
    install(mergeCatalogue(_products, _sortOrders, _rowOf, std::move(updates)));
}

CounterLists::Merged CounterLists::mergeCatalogue(const QList<core::Product> &current,
        const QList<qint64> &currentOrders, const QHash<QString, qsizetype> &rowOf,
        std::vector<data::CatalogueUpdate> updates)
{
    Merged out;
    {
        // An id decoded twice (changed again meanwhile) counts with its last reading.
        QSet<QString> seen;
        std::vector<data::CatalogueUpdate> last;
        for (auto it = updates.rbegin(); it != updates.rend(); ++it)
            if (!seen.contains(it->id)) {
                seen.insert(it->id);
                last.push_back(std::move(*it));
            }
        updates = std::move(last);
    }
    QSet<QString> changed;
    std::vector<bool> leaving(size_t(current.size()), false); // rows replaced or removed
    // Every product listed, none new or gone: each keeps its row as long as it still sorts
    // between its neighbours (a sale's stock, a price, a rename that keeps the order), and
    // the rows, their orders and the index by id stay as they are.
    bool inPlace = true;
    QHash<qsizetype, data::CatalogueEntry *> replaced; // row -> what it holds now
    for (data::CatalogueUpdate &u : updates) {
        changed.insert(u.id);
        const auto row = rowOf.constFind(u.id);
        if (row == rowOf.constEnd()) {
            if (u.now)
                inPlace = false;
            continue;
        }
        leaving[size_t(*row)] = true;
        if (!u.now)
            inPlace = false;
        else
            replaced.insert(*row, &*u.now);
    }
    if (inPlace) {
        const auto sortsBefore = [&](qsizetype a, qsizetype b) {
            const auto ea = replaced.constFind(a);
            const auto eb = replaced.constFind(b);
            const qint64 oa = ea != replaced.constEnd() ? (*ea)->sortOrder : currentOrders.at(a);
            const qint64 ob = eb != replaced.constEnd() ? (*eb)->sortOrder : currentOrders.at(b);
            if (oa != ob)
                return oa < ob;
            const QString &na = ea != replaced.constEnd() ? (*ea)->product.name : current.at(a).name;
            const QString &nb = eb != replaced.constEnd() ? (*eb)->product.name : current.at(b).name;
            return na < nb;
        };
        for (auto it = replaced.constBegin(); it != replaced.constEnd() && inPlace; ++it) {
            const qsizetype row = it.key();
            if ((row > 0 && sortsBefore(row, row - 1))
                    || (row + 1 < current.size() && sortsBefore(row + 1, row)))
                inPlace = false;
        }
    }
    if (inPlace) {
        if (replaced.isEmpty())
            return out; // none of them is in this list (another shop's, an ingredient)
        out.listed = true;
        out.inPlace = true;
        out.products = current; // shared until the first write below
        out.orders = currentOrders;
        for (auto it = replaced.constBegin(); it != replaced.constEnd(); ++it) {
            out.orders[it.key()] = (*it)->sortOrder;
            out.products[it.key()] = std::move((*it)->product);
        }
        out.changed = std::move(changed);
        return out;
    }

    // The incoming entries in the store's order, merged with the rows that stay. Sorted by
    // pointer: a product is a large value to move about, and a page brings thousands.
    std::vector<data::CatalogueEntry *> incoming;
    incoming.reserve(updates.size());
    for (data::CatalogueUpdate &u : updates)
        if (u.now)
            incoming.push_back(&*u.now);
    std::stable_sort(incoming.begin(), incoming.end(),
            [](const data::CatalogueEntry *a, const data::CatalogueEntry *b) {
                return data::catalogueBefore(*a, *b);
            });
    QList<core::Product> &products = out.products; // a new list, never edited
    QList<qint64> &orders = out.orders;
    QHash<QString, qsizetype> &rows = out.rows;
    const qsizetype size = current.size() + qsizetype(incoming.size());
    products.reserve(size);
    orders.reserve(size);
    rows.reserve(size);
    auto append = [&](auto &&p, qint64 order) {
        rows.insert(p.id, products.size());
        orders.append(order);
        products.append(std::forward<decltype(p)>(p));
    };
    auto next = incoming.begin();
    for (qsizetype i = 0; i < current.size(); ++i) {
        if (leaving[size_t(i)])
            continue;
        const core::Product &kept = current.at(i);
        const qint64 order = currentOrders.at(i);
        while (next != incoming.end()
                && ((*next)->sortOrder < order
                        || ((*next)->sortOrder == order && (*next)->product.name < kept.name))) {
            append(std::move((*next)->product), (*next)->sortOrder);
            ++next;
        }
        append(kept, order);
    }
    for (; next != incoming.end(); ++next)
        append(std::move((*next)->product), (*next)->sortOrder);
    out.listed = true;
    out.changed = std::move(changed);
    return out;
}

void CounterLists::install(Merged merged)
{
    if (_disposed || !merged.listed)
        return;
    QList<core::Product> before = std::exchange(_products, std::move(merged.products));
    QHash<QString, qsizetype> rowsBefore;
    if (!merged.inPlace) {
        rowsBefore = std::exchange(_rowOf, std::move(merged.rows));
        _loadingProducts = false;
    }
    _sortOrders = std::move(merged.orders);
    _lastChanged = std::move(merged.changed);
    Q_EMIT productsChanged();
    releaseOffLoop(std::move(before), std::move(rowsBefore));
}

void CounterLists::startMerge()
{
    std::vector<data::CatalogueUpdate> updates = std::move(_decoded);
    _decoded.clear();
    auto *watcher = new QFutureWatcher<Merged>(this);
    _merging = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] { onMergeDone(watcher); });
    // The worker gets its own references to the list, its orders and index: the loop never
    // edits a list in place (each change makes a new one), so both may read them at once.
    watcher->setFuture(QtConcurrent::run(&_decoder,
            [products = _products, orders = _sortOrders, rows = _rowOf,
                    updates = std::move(updates)]() mutable {
                return mergeCatalogue(products, orders, rows, std::move(updates));
            }));
}

void CounterLists::onMergeDone(QFutureWatcher<Merged> *watcher)
{
    if (_disposed || watcher != _merging)
        return;
    takeMergeNow();
    Q_EMIT productsTouched();
    if (!_applyTimer->isActive() && (!_decoded.empty() || !_pendingIds.isEmpty() || !_batches.empty()))
        _applyTimer->start(0);
}

void CounterLists::takeMergeNow()
{
    QFutureWatcher<Merged> *watcher = std::exchange(_merging, nullptr);
    if (!watcher)
        return;
    watcher->waitForFinished();
    watcher->disconnect(this);
    watcher->deleteLater();
    install(watcher->result());
}

void CounterLists::dropMerge()
{
    QFutureWatcher<Merged> *watcher = std::exchange(_merging, nullptr);
    if (!watcher)
        return;
    watcher->disconnect(this);
    watcher->deleteLater(); // the worker's result, if it still comes, goes nowhere
}

void CounterLists::reloadMembers()
{
    if (_disposed)
        return;
    QList<core::Member> members;
    for (const base::Json &d : _repo.documents().docs(QStringLiteral("members"))) {
        try {
            members << core::Member::fromJson(d, _finance.code());
        } catch (const std::exception &e) {
            base::logLine(QStringLiteral("counter: member skipped: ") + base::errorText(e));
        }
    }
    _members = std::move(members);
    Q_EMIT membersChanged();
}

QCoro::Task<> CounterLists::loadToday()
{
    if (_shopId.isEmpty() || _disposed)
        co_return;
    QPointer<CounterLists> self(this);
    try {
        const qint64 midnight =
                _clock.nowLocal().date().startOfDay().toMSecsSinceEpoch();
        local_core::OrderFilter filter;
        filter.fromMs = midnight;
        const QList<core::Order> orders =
                core::ordersFromDocs(_repo.orders().orderDocs(filter), _finance.code(), _clock);
        const QList<core::Expense> expenses =
                core::expensesFromDocs(_repo.documents().docs(QStringLiteral("expenses")),
                        midnight, _finance.code(), _clock);
        if (!self || _disposed)
            co_return;
        _sales = core::mergeById(orders, _sales);
        _expenses = core::mergeById(expenses, _expenses);
        Q_EMIT todayChanged();
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("⚠️ ໂຫຼດຂໍ້ມູນມື້ນີ້ບໍ່ໄດ້: ") + base::errorText(e));
    }
}

void CounterLists::addSale(const core::Order &order)
{
    if (_disposed)
        return;
    _sales = core::mergeById({order}, _sales);
    Q_EMIT todayChanged();
}

void CounterLists::setProducts(QList<core::Product> products)
{
    if (_disposed)
        return;
    // A load still under way would replace this list when done: it is dropped. A merge made
    // from the list before is taken in first, so this list replaces it.
    dropBatches(true);
    takeMergeNow();
    _loading = false;
    _loadQueue.clear();
    _firstScreen.clear();
    _loaded.clear();
    // Kept products keep their place in the store's order; others count as sort order 0.
    QList<qint64> orders;
    QHash<QString, qsizetype> rows;
    orders.reserve(products.size());
    for (qsizetype i = 0; i < products.size(); ++i) {
        const auto was = _rowOf.constFind(products.at(i).id);
        orders.append(was == _rowOf.constEnd() ? 0 : _sortOrders.at(*was));
        rows.insert(products.at(i).id, i);
    }
    _products = std::move(products);
    _sortOrders = std::move(orders);
    _rowOf = std::move(rows);
    _lastChanged.clear();
    Q_EMIT productsChanged();
    Q_EMIT productsTouched();
}

void CounterLists::setSales(QList<core::Order> sales)
{
    if (_disposed)
        return;
    _sales = std::move(sales);
    Q_EMIT todayChanged();
}

void CounterLists::setExpenses(QList<core::Expense> expenses)
{
    if (_disposed)
        return;
    _expenses = std::move(expenses);
    Q_EMIT todayChanged();
}

void CounterLists::setMembers(QList<core::Member> members)
{
    if (_disposed)
        return;
    _members = std::move(members);
    Q_EMIT membersChanged();
}

void CounterLists::setRewards(QList<core::Reward> rewards)
{
    if (_disposed)
        return;
    _rewards = std::move(rewards);
    Q_EMIT rewardsChanged();
}

void CounterLists::dispose()
{
    if (_disposed)
        return;
    _disposed = true;
    _applyTimer->stop();
    dropBatches();
    dropMerge();
    QObject::disconnect(_productsSub);
    QObject::disconnect(_membersSub);
}

} // namespace ui

#include "moc_counter_lists.cpp"
