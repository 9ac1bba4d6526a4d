#pragma once

// The counter's lists: the catalogue (no ingredients), the members, and today's sales and
// expenses. Products and members follow the store's change streams; the day's records are
// reloaded on demand and merged by id. After dispose() no watch fires and no late
// completion touches a list. Owned by PosScreenModel; event-loop thread.
//
// The catalogue is read whole once (watch); after that each change event names the products
// written, and only those are read again and merged into the list in the store's order. The
// events of a burst (the pages of a first pull, the lines of a sale) are gathered and applied
// together, at most once a frame (kApplyEveryMs). Only an event that names no products (a
// restore, say) reads the whole catalogue again. Decoding (the stored JSON of a product) runs
// on a worker thread: the event loop reads a batch of rows from the store (about
// kSliceBudgetMs of reading), the worker decodes it and hands the products back to the loop,
// which reads the next batch meanwhile (kBatchesInFlight); the list takes them in one merge when
// no more are waiting, or every kMergeEveryMs while a burst goes on. A merge of more than
// kLoopMergeMost changes (a new list of the whole catalogue, its orders and its index) is made
// on the worker too, from the list as it is; the loop only takes the new list in. One merge is made at a time, and whatever changes
// the list on the loop meanwhile (applyProductUpdates, setProducts, applyPendingNow) takes the
// merge in first. A whole load decodes its first kFirstScreen products at once, shows them,
// and the rest when all are decoded. applyPendingNow does everything on the calling thread.

#include "core/catalogue/product.h"
#include "core/membership/member.h"
#include "core/membership/reward.h"
#include "core/money/shop_finance.h"
#include "core/sale/expense.h"
#include "core/sale/order.h"
#include "data/store/catalogue_entry.h"
#include "data/store/catalogue_rows.h"

#include <QCoro/QCoroTask>

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QThreadPool>

#include <deque>
#include <vector>

class QTimer;

namespace base {
class Clock;
}

namespace data {
class PosRepository;
}

namespace local_core {
struct StoreChange;
}

namespace ui {

class CounterLists : public QObject
{
    Q_OBJECT
public:
    static constexpr int kApplyEveryMs = 16;
    static constexpr int kFirstScreen = 120;   // products shown before the rest is decoded
    static constexpr int kSliceBudgetMs = 8;   // decoding done in one turn of the event loop
    static constexpr int kDecodeBatch = 40;    // the fewest rows handed to the worker at once
    static constexpr int kMaxBatch = 2000;     // rows handed to the worker at once
    static constexpr int kMergeEveryMs = 250;  // decoded changes wait at most this for more
    static constexpr int kBatchesInFlight = 2; // one decoding, the next read meanwhile
    static constexpr int kLoopMergeMost = 64;  // changes merged on the loop (a sale's); more on the worker

    // `finance` (the shop's, outliving the lists) gives the currency stored amounts are read in.
    CounterLists(data::PosRepository &repo, base::Clock &clock, QString shopId,
            const core::ShopFinance &finance, QObject *parent = nullptr);
    ~CounterLists() override;

    // The shop's money settings the stored amounts are read in.
    const core::ShopFinance &finance() const { return _finance; }
    base::Clock &clock() const { return _clock; }
    const QList<core::Product> &products() const { return _products; }
    const QList<core::Member> &members() const { return _members; }
    const QList<core::Order> &sales() const { return _sales; }
    const QList<core::Expense> &expenses() const { return _expenses; }
    // The prizes of the reward games (not in the store: the device preference "rewards").
    const QList<core::Reward> &rewards() const { return _rewards; }
    bool loadingProducts() const { return _loadingProducts; }
    bool isDisposed() const { return _disposed; }

    // Starts the product and member watches and reads both once.
    void watch();
    // Reads the whole catalogue again: the first screenful at once, the rest in slices.
    void reloadProducts();
    // Merges what the listed products are now into the catalogue, in the store's order, on
    // the calling thread; productsChanged follows when anything was listed.
    void applyProductUpdates(std::vector<data::CatalogueUpdate> updates);
    // Decodes and applies everything gathered so far (a load under way included) now.
    void applyPendingNow();
    // The ids of the last products applied, empty after a whole reload or replacement.
    const QSet<QString> &lastChangedIds() const { return _lastChanged; }
    void reloadMembers();
    // Reads today's orders and expenses from the store (local midnight on) and merges them
    // in; a failure is logged and the lists stay as they were. Nothing for an empty shop id.
    QCoro::Task<> loadToday();
    // A sale booked at this counter joins the day's list at its head.
    void addSale(const core::Order &order);
    // Replace a list in memory only (a restore, the reward and member hand-offs); the store's
    // next reload of products or members replaces those again.
    void setProducts(QList<core::Product> products);
    void setSales(QList<core::Order> sales);
    void setExpenses(QList<core::Expense> expenses);
    void setMembers(QList<core::Member> members);
    void setRewards(QList<core::Reward> rewards);

    void dispose();

Q_SIGNALS:
    void productsChanged();
    // Products of the store were read again (some perhaps not in this list, as ingredients).
    void productsTouched();
    void membersChanged();
    void todayChanged();
    void rewardsChanged();

private:
    // A list with updates merged in, made from the list as it was (mergeCatalogue).
    struct Merged
    {
        bool listed = false; // some update is in the list (or joins it)
        bool inPlace = false; // every row kept its place: the index stands
        QList<core::Product> products;
        QList<qint64> orders;
        QHash<QString, qsizetype> rows; // empty when inPlace
        QSet<QString> changed;
    };
    // Touches only its arguments: the worker runs it.
    static Merged mergeCatalogue(const QList<core::Product> &products, const QList<qint64> &orders,
            const QHash<QString, qsizetype> &rowOf, std::vector<data::CatalogueUpdate> updates);
    // Takes a merge in (on the loop): the list, its orders and index, and productsChanged.
    void install(Merged merged);
    // The decoded changes merged on the worker; onMergeDone takes the list in.
    void startMerge();
    void onMergeDone(QFutureWatcher<Merged> *watcher);
    // A merge on the worker, waited for and taken in now.
    void takeMergeNow();
    void dropMerge();

    void onProductsChange(const local_core::StoreChange &change);
    void applyStep();
    void decodeSome(int most);
    // Reads the next batch of rows and hands it to the worker; false when nothing is left.
    bool startBatch();
    void takeBatch(data::DecodedCatalogue decoded, bool load);
    void onBatchDone(QFutureWatcher<data::DecodedCatalogue> *watcher);
    void takeFirstBatch();
    // The batches on the worker, waited for and taken now.
    void takeBatchesNow();
    // Forgets the batches on the worker (those of the whole load only, with `loadOnly`).
    void dropBatches(bool loadOnly = false);
    // Takes in a whole load's list and merges the decoded changes, here, or with `onWorker` on
    // the worker when they are more than kLoopMergeMost.
    void finishDecoding(bool onWorker = false);
    void setCatalogue(std::vector<data::CatalogueEntry> entries);
    // Frees a list (and its index) taken out of use on the worker, after the loop let go of it.
    void releaseOffLoop(QList<core::Product> products, QHash<QString, qsizetype> rows);

    data::PosRepository &_repo;
    base::Clock &_clock;
    QString _shopId;
    const core::ShopFinance &_finance;
    QList<core::Product> _products;
    QList<qint64> _sortOrders;            // of _products, row by row
    QHash<QString, qsizetype> _rowOf;     // product id -> row of _products
    QSet<QString> _pendingIds;            // named by events not applied yet
    bool _pendingReload = false;          // an event named no products
    QTimer *_applyTimer = nullptr;
    QElapsedTimer _lastApply; // when the list last took changes
    qint64 _lastMergeMs = -1; // the same on the clock, for kMergeEveryMs
    // A whole load under way: shown so far, decoded since, and still to decode, in order.
    bool _loading = false;
    std::vector<data::CatalogueEntry> _firstScreen;
    std::vector<data::CatalogueEntry> _loaded;
    QStringList _loadQueue;
    std::vector<data::CatalogueUpdate> _decoded; // changes decoded, not merged yet
    // The batches on the worker, in the order read, and whether each belongs to the whole load.
    struct Batch
    {
        QFutureWatcher<data::DecodedCatalogue> *watcher = nullptr;
        bool load = false;
    };
    std::deque<Batch> _batches;
    QFutureWatcher<Merged> *_merging = nullptr; // the merge on the worker
    double _rowReadNs = 20000; // reading one row from the store, as last measured
    QThreadPool _decoder; // one thread; its end waits for a batch under way
    QSet<QString> _lastChanged;
    QList<core::Member> _members;
    QList<core::Order> _sales;
    QList<core::Expense> _expenses;
    QList<core::Reward> _rewards;
    bool _loadingProducts = true;
    bool _disposed = false;
    QMetaObject::Connection _productsSub;
    QMetaObject::Connection _membersSub;
};

} // namespace ui
