#pragma once

// The store on the device: one SQLite file holding every shop's sales, products, shop
// documents, the outbox of changes waiting for the server and the pull positions. A sale is
// written here before any server hears of it, so the store must never lose one.
//
// Invariants (cited in the code as "invariant N"):
//  1. A local change and the outbox job that carries it to the server are written in one
//     transaction: there is no sale without its job and no job without its change.
//  2. The file is durable at every commit: write-ahead journal with synchronous=FULL, so a
//     committed sale survives a power cut, not only a crash of the application. Only a
//     pulled page (atomicallyPulled), which the server gives again, commits without waiting
//     for the disk; a power cut may take back the last such pages with their cursors (never a
//     page while keeping a later one), and none once a later commit waited for the disk.
//  3. The change stream fires only after the write committed; its events are queued to the
//     event loop and reach listeners after the writing call returned, in write order.
//  4. A job is completed only while its stored payload is still the one that was pushed; a
//     job replaced during its push waits for the next pass with the newer payload.
//  5. An order_create that may already have reached the server (being pushed now, or tried
//     before) is never dropped silently: deleting its order queues an order_delete after it.
//  6. Opening refuses a file that is not a database, is newer than this schema, cannot be
//     written, fails the page check or has 0 bytes, before writing anything to it.
//
// LocalDb lives on the event-loop thread, holds the process's one connection and is never
// closed by the application. Every operation is synchronous and runs without yielding.

#include "base/json.h"
#include "local_core/local_order.h"
#include "local_core/local_product.h"
#include "local_core/order_filter.h"
#include "local_core/outbox_entry.h"
#include "local_core/store_change.h"
#include "local_core/sync/remote_stock_move.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace base {
class Clock;
class Database;
class Random;
} // namespace base

namespace local_core {

class CatalogueStore;
class DocumentsStore;
class OrdersStore;
class OutboxStore;
class PullsStore;
class ReportsStore;
class StoreArea;
class WalCheckpointer;

class LocalDb : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSchemaVersion = 8;

    enum class Merge { No, Yes };
    // Which products a catalogue read returns: all but ingredients, all, or ingredients alone.
    enum class Ingredients { Exclude, Include, Only };
    enum class WithRaw { No, Yes };
    // Whether a failed push counts toward parking the job.
    enum class TryCount { Add, Keep };

    struct StockPageResult
    {
        int applied = 0;
        int skipped = 0;
    };

    // A pulled record this device could not write, kept aside (quarantineRecord).
    struct QuarantinedRecord
    {
        QString stream;   // "docs" or "orders"
        QString recordId; // the document's collection + "/" + id, or the order's id
        QString reason;   // why it was not written, for the owner
        base::Json record; // the record as pulled, to try again
        qint64 heldMs = 0;
    };

    // Opens (creating it when missing) the store file at `path`, a plain file path, and
    // brings its schema to kSchemaVersion. Throws StoreOpenError for a file it refuses
    // (invariant 6) and base::SqlError for other failures of the database.
    static std::unique_ptr<LocalDb> open(
            const QString &path, base::Clock &clock, base::Random &random);
    static std::unique_ptr<LocalDb> open(const QString &path);
    // The same, as a task for callers that await their start-up steps.
    static QCoro::Task<std::unique_ptr<LocalDb>> openAsync(QString path);

    ~LocalDb() override;

    // The documents area (documents_store.h).
    DocumentsStore &documents() { return *_documents; }

    // The connection itself, for diagnostics, tests and benchmarks.
    base::Database &database() { return *_db; }
    // The worker copying the write-ahead log back into the file (none without the log).
    WalCheckpointer *walCheckpointer() { return _checkpointer.get(); }

    // Raised whenever the catalogue changes other than in stock; starts at 0 at each opening.
    int productsRevision() const { return _productsRevision; }
    // The products ("shop/id") whose revision rose after `revision`, so a cache of decoded
    // products drops only those; none when the store no longer remembers that far back.
    std::optional<std::vector<QString>> productsChangedSince(int revision) const;
    // Reads of a shop's whole catalogue (products() or productIds() with more than the
    // ingredients) since the
    // store was opened: a listener that follows the change stream should not add to it.
    quint64 catalogueReads() const { return _catalogueReads; }

    // --- Change stream -------------------------------------------------------------------
    // Subscribes `fn` to the change stream, only events equal to `col` when it is given;
    // `fn` receives events fired after this call, until `context` is destroyed.
    QMetaObject::Connection docChanges(
            QObject *context, std::function<void(const QString &)> fn, const QString &col = {});
    // The same stream with what each event says changed (StoreChange).
    QMetaObject::Connection changeDetails(QObject *context,
            std::function<void(const StoreChange &)> fn, const QString &col = {});

    // --- Orders --------------------------------------------------------------------------
    // Stores a new sale, its lines and its order_create job in one transaction; returns the
    // order's queue number. An existing id fails on the primary key and writes nothing.
    std::optional<qint64> saveSale(const LocalOrder &order);
    // Merges `fields` into a stored bill and queues (or replaces) its order_update job.
    // Throws StoreStateError "ບໍ່ພົບບິນ " + id when the shop has no such order.
    void updateOrderFields(const QString &shopId, const QString &orderId, const base::Json &fields);
    // Removes a bill and its lines, drops its waiting jobs and queues order_delete unless the
    // server cannot have seen the order (invariant 5).
    void deleteOrder(const QString &shopId, const QString &orderId);

    // Every column of the order row with this id, in any shop.
    std::optional<base::Json> orderById(const QString &id);
    bool orderExists(const QString &shopId, const QString &id);
    qint64 unsyncedOrders();
    qint64 nextDailyQueueNo(const QString &shopId, qint64 startMs);
    std::vector<base::Json> pendingOrders(const QString &shopId);
    std::vector<base::Json> ordersRaw(const QString &shopId, const OrderFilter &filter = {});

    // Report queries over date_ms in [fromMs, toMs].
    base::Json summary(const QString &shopId, qint64 fromMs, qint64 toMs);
    std::vector<base::Json> salesByCashier(const QString &shopId, qint64 fromMs, qint64 toMs);
    std::vector<base::Json> itemsByCashier(const QString &shopId, qint64 fromMs, qint64 toMs);
    std::vector<base::Json> orderProductValues(const QString &shopId, qint64 fromMs, qint64 toMs);

    // The order map without embedded data images in its lines; the input is never changed.
    static base::Json stripOrderImages(const base::Json &order);

    // --- Products ------------------------------------------------------------------------
    void upsertProduct(const LocalProduct &product);
    std::vector<base::Json> products(
            const QString &shopId, Ingredients ingredients, WithRaw withRaw = WithRaw::Yes);
    // The ids of the shop's products in the order products() gives them (a catalogue read).
    QStringList productIds(const QString &shopId, Ingredients ingredients);
    std::optional<base::Json> productRow(const QString &shopId, const QString &id);
    void deleteProduct(const QString &shopId, const QString &id);
    void applyStockDeltaLocal(const QString &shopId, const QString &productId, double delta);
    // Adds `delta` to the stock of the product's variant labelled `variantLabel` (kept in
    // the product's JSON); false, changing nothing, when the product or the variant is not
    // here. Queues nothing.
    bool applyVariantStockDeltaLocal(const QString &shopId, const QString &productId,
            const QString &variantLabel, double delta);

    // --- Shop documents ------------------------------------------------------------------
    std::vector<base::Json> docs(const QString &shopId, const QString &col);
    std::optional<base::Json> doc(const QString &shopId, const QString &col, const QString &id);
    void putDoc(const QString &shopId, const QString &col, const QString &id,
            const base::Json &data, Merge merge = Merge::No);
    // putDoc of a document under a new id: the same row and job, without reading what a
    // new id cannot hold. An id stored already (even deleted) is put as putDoc puts it.
    void addDoc(const QString &shopId, const QString &col, const QString &id,
            const base::Json &data);
    void deleteDoc(const QString &shopId, const QString &col, const QString &id);
    // Adds the number `delta` to one field and queues a doc_inc carrying `delta` itself, so
    // increments from several devices add up on the server. Throws base::DecodeError when
    // the stored field or `delta` is not a number.
    void incDocField(const QString &shopId, const QString &col, const QString &id,
            const QString &field, const base::Json &delta);

    // --- Meta ----------------------------------------------------------------------------
    std::optional<QString> getMeta(const QString &key);
    void setMeta(const QString &key, const QString &value);

    // --- Outbox --------------------------------------------------------------------------
    // A change of a variant's stock names the variant by its label; one a sale makes (its
    // sale, its void or its edit) names the sale's order id, so the server can tell stock a
    // sale puts back from stock added.
    void enqueueStockDelta(const QString &shopId, const QString &productId, double delta,
            const QString &variantLabel = {}, const QString &sale = {});
    // `before`: the document as held before the change (see OutboxStore::enqueueDocPut).
    void enqueueDocPut(const QString &shopId, const QString &col, const QString &id,
            const base::Json &data, const std::optional<QStringList> &mergeKeys = {},
            const std::optional<base::Json> &before = std::nullopt);
    void enqueueDocDelete(const QString &shopId, const QString &col, const QString &id);
    QString deviceId();
    static QString docRef(const QString &shopId, const QString &col, const QString &id);

    // The first `n` jobs by seq, parked ones included.
    std::vector<OutboxEntry> outboxTake(int n);
    // The first `n` jobs by seq whose tries are below `maxTries`: parked jobs at the head of
    // the queue never hide the waiting ones behind them.
    std::vector<OutboxEntry> outboxTakeWaiting(int n, int maxTries);
    std::optional<OutboxEntry> outboxJob(qint64 seq);
    qint64 outboxCount();
    // Jobs with at least `maxTries` tries among the first `window` jobs by seq; with `shops`,
    // only jobs whose payload names one of those shops.
    qint64 outboxParkedCount(
            int maxTries, int window, const std::optional<std::set<QString>> &shops = {});
    // The parked jobs counted by outboxParkedCount, in seq order.
    std::vector<OutboxEntry> outboxParked(
            int maxTries, int window, const std::optional<std::set<QString>> &shops = {});
    // True when the job (op, refId) waits parked (tries at least `maxTries`).
    bool outboxIsParked(const QString &op, const QString &refId, int maxTries);
    // Completes the pushed job (invariant 4): deletes it, and marks its order synced for an
    // order_create, only while its stored payload is still `sent.payloadText`. A job no
    // longer there, or replaced meanwhile, is left as it is.
    void outboxDone(const OutboxEntry &sent);
    void outboxFail(qint64 seq, const QString &error, TryCount count = TryCount::Add);
    // Counts a try and parks the job at once (tries at least `maxTries`), with its reason.
    void outboxPark(qint64 seq, const QString &error, int maxTries);
    // The sync engine brackets each push with these, so deleteOrder knows which order_create
    // is on its way to the server (invariant 5).
    void outboxPushStarted(qint64 seq);
    void outboxPushEnded(qint64 seq);
    bool hasPendingOrderJob(const QString &orderId);
    bool hasPendingDocJob(const QString &shopId, const QString &col, const QString &id);

    // --- Pull and remote writes ----------------------------------------------------------
    // Runs `fn` as one transaction (nested writers become savepoints of it): a pulled page
    // and its cursor are written together, and a page costs one commit, not one per record.
    // The change stream hears the block once per collection it wrote, after it committed
    // (nothing when it failed), not once per record.
    void atomically(const std::function<void()> &fn);
    // The same for records the server gives again (a pulled page with its cursor), committed
    // without waiting for the disk (synchronous=NORMAL for this commit alone): the write-ahead
    // log keeps its commits in order, so a power cut takes back only the last of these
    // commits, each whole with its cursor, and the pull fetches them again; the next commit
    // that waits for the disk (every other write) makes them durable with it. Inside another
    // block, or without the write-ahead log, it is atomically().
    void atomicallyPulled(const std::function<void()> &fn);

    std::optional<QString> pullCursor(const QString &shopId);
    void setPullCursor(const QString &shopId, const QString &cursor);
    // `kind` is "docs" or "stock".
    std::optional<QString> pullCursorFor(const QString &shopId, const QString &kind);
    void setPullCursorFor(const QString &shopId, const QString &kind, const QString &cursor);

    bool applyRemoteOrder(const QString &orderId, const QString &shopId,
            std::optional<qint64> queueNo, qint64 dateMs, const base::Json &payload);
    bool applyRemoteOrderDelete(const QString &shopId, const QString &orderId);
    static base::Json remoteRaw(const base::Json &payload);
    void applyRemoteDoc(const QString &shopId, const QString &col, const QString &id,
            const base::Json &payload);
    void applyRemoteDocDelete(const QString &shopId, const QString &col, const QString &id);
    bool applyRemoteProduct(const QString &shopId, const QString &id, const base::Json &payload);
    bool applyRemoteProductDelete(const QString &shopId, const QString &id);
    // Applies one page of stock movements and stores `cursor` as the stock pull position in
    // the same transaction, so a page is never added to the stock twice. Movements made by
    // this device are skipped: they are in the local stock already.
    StockPageResult applyRemoteStockPage(const QString &shopId,
            const std::vector<RemoteStockMove> &moves, const QString &cursor);

    // Keeps a pulled record that could not be written aside, with its reason, replacing what
    // was kept for the same record: its stream goes on past it instead of stopping at it on
    // every device. Another outcome for the record (a newer version written, or passed over)
    // clears it.
    void quarantineRecord(const QString &shopId, const QString &stream, const QString &recordId,
            const base::Json &record, const QString &reason);
    void clearQuarantined(const QString &shopId, const QString &stream, const QString &recordId);
    // The shop's records kept aside, the oldest first.
    std::vector<QuarantinedRecord> quarantined(const QString &shopId);

    // --- Stock reconciliation ------------------------------------------------------------
    // True for a queued stock change the server already holds (the job's device, ref id).
    using HeldMove = std::function<bool(const QString &device, const QString &refId)>;
    // What the count read of the variants' movements.
    struct VariantCount
    {
        std::map<QString, double> totals; // by variantStockKey
        std::set<QString> opened; // variantStockKeys whose opening the server holds
        // Other devices' changes in `totals` the pull has not reached, by variantStockKey.
        std::map<QString, double> unseen;
    };
    // Sets each product's stock to the server's `totals` plus the changes still queued that
    // the server does not hold (`held`): a queued change whose reply was lost is in the
    // totals already and counts once. With `variants`, each variant held here is set the same
    // way from its own total and queued changes, and variants not held wait as orphans;
    // without, variants are left as they are. The first count of a shop also puts each
    // variant's opening on the server when neither the server nor the queue holds one: its
    // stock with the unseen changes, less its total and queued changes, queued as a change
    // under variantOpeningRef; so stock a variant held before its changes travelled as
    // movements is kept, not counted away. Later counts never open.
    std::vector<base::Json> applyStockReconcile(const QString &shopId,
            const std::map<QString, double> &totals, const std::optional<QString> &cursor,
            const HeldMove &held = {}, const std::optional<VariantCount> &variants = {});
    // The shop's stock changes still queued, by product; without the jobs `held` says the
    // server already holds (given the job's device and ref id).
    std::map<QString, double> pendingStockDeltas(const QString &shopId, const HeldMove &held = {});
    // The same for variants' changes, by variantStockKey.
    std::map<QString, double> pendingVariantDeltas(const QString &shopId, const HeldMove &held = {});

Q_SIGNALS:
    // One collection name per write ("orders", "products" or a document collection), or per
    // collection written by an atomically() block.
    void changed(const QString &collection);
    // The same event with the ids written, emitted right after changed().
    void changedIn(const local_core::StoreChange &change);

private:
    LocalDb(std::unique_ptr<base::Database> db, base::Clock &clock, base::Random &random);

    void migrate();
    void fire(const QString &name);
    void fire(StoreChange change);
    void raiseProductsRevision(const QString &shopId, const QString &id);

    void enqueue(const QString &op, const QString &refId, const base::Json &payload);
    void upsertJob(const QString &op, const QString &refId, const base::Json &payload);
    qint64 nextLocalSeq();
    double takeOrphanStock(const QString &shopId, const QString &productId);
    std::optional<base::Json> liveDocFields(
            const QString &shopId, const QString &col, const QString &id);
    void writeProductRow(const LocalProduct &product);
    void addStock(const QString &shopId, const QString &productId, double delta);
    bool addVariantStock(const QString &shopId, const QString &productId,
            const QString &variantLabel, double delta);
    void removeOrderRows(const QString &shopId, const QString &orderId);
    bool hasJob(const QString &op, const QString &refId);
    // True when a row of that id exists and belongs to a shop other than `shopId`.
    bool orderBelongsToOtherShop(const QString &orderId, const QString &shopId);

    std::unique_ptr<base::Database> _db;
    // Ends before the connection closes (members end in reverse order).
    std::unique_ptr<WalCheckpointer> _checkpointer;
    bool _walJournal = false;
    base::Clock &_clock;
    base::Random &_random;
    int _productsRevision = 0;
    // (revision, "shop/id") of the latest raises, oldest first; revisions at or above
    // _revisionLogFloor are all in it.
    std::vector<std::pair<int, QString>> _revisionLog;
    int _revisionLogFloor = 0;
    quint64 _catalogueReads = 0;
    std::set<qint64> _inFlight;
    std::optional<QString> _deviceId;
    quint64 _firedSerial = 0;
    quint64 _deliveringSerial = 0;
    int _atomicDepth = 0;          // atomically() blocks running
    std::vector<StoreChange> _held; // what they wrote, fired when the outermost ends

    // The areas, each owning the SQL of its tables (local_core/store/); the calls above
    // forward to them.
    friend class StoreArea;
    std::unique_ptr<OrdersStore> _orders;
    std::unique_ptr<ReportsStore> _reports;
    std::unique_ptr<CatalogueStore> _catalogue;
    std::unique_ptr<DocumentsStore> _documents;
    std::unique_ptr<OutboxStore> _outbox;
    std::unique_ptr<PullsStore> _pulls;
};

} // namespace local_core
