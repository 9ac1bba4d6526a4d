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
// Invariants (cited in the code as "invariant N"):
//  1. Every write ends with refreshPending() and a push request; the request never waits
//     and never fails, and while sync is off it does nothing. A write that failed does
//     neither. Under a PushHold both wait for the last hold to end.
//  2. A local change and the outbox jobs that carry it are written in one transaction.
//  3. An order id belongs to one shop: no call of another shop merges into, rewrites or
//     deletes it (OrderIdTakenError).
//  4. A stored order's lines (`order_items`) and cost follow every change of its `items`,
//     here and in the job that carries the change, so reports and profit follow an edit.
//  5. One unreadable product is left out of every read (and logged once); the rest of the
//     catalogue still reads.
//
// Event-loop thread only; every data operation is synchronous and runs to its end.

#include "base/json.h"
#include "data/catalogue/catalogue_entry.h"
#include "data/catalogue/catalogue_rows.h"
#include "data/sync/stock_reconcile_result.h"
#include "data/sync/sync_links.h"
#include "local_core/local_db.h"
#include "local_core/order_filter.h"
#include "local_core/sync/pull_report.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace base {
class Clock;
class Random;
} // namespace base

namespace core {
struct CartItem;
struct Product;
class ReportRange;
} // namespace core

namespace data {

class AuditLog;
struct BackDatedSale;
class StockBook;
class NetImageCache;
class RepoSyncDriver;

class PosRepository : public QObject
{
    Q_OBJECT

public:
    using Ingredients = local_core::LocalDb::Ingredients;
    using Merge = local_core::LocalDb::Merge;

    // What the store works with. A missing clock or random source means the system's; the
    // random source also draws the store's device id once, so the product passes a secure one.
    // Without an image cache, prefetchImages loads nothing. All are borrowed and must outlive
    // the device scope. Without links (the server's clients, or a test's fakes) nothing is
    // ever synchronised: configureSync logs once and leaves sync off.
    struct Services
    {
        base::Clock *clock = nullptr;
        base::Random *random = nullptr;
        NetImageCache *images = nullptr;
        SyncLinks links{};
        // The change log its writes record in, which outlives the store; none: nothing is recorded.
        AuditLog *audit = nullptr;
    };

    // One entry of the shop's stock ledger ("stock_moves").
    struct StockMove
    {
        qint64 balanceAfter = 0;
        QString byUser;
        QString productId;
        QString productName;
        qint64 qty = 0;
        QString reason;
        QString type;
    };

    // The shop id of the device scope: "__device__".
    static QString deviceShopId();

    // Opens (creating and migrating it when needed) the store at `path`, by default
    // "vexlo_pos.db" in the application support folder, and returns the device scope with its
    // pending count read. A failure to open the store reaches the caller.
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
    // One driver serves every repository of the store (data/sync/sync_driver.h); `open`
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

    // --- Orders ----------------------------------------------------------------------------
    // Saves a new sale (order_create) or, for an id this shop holds, merges the map into the
    // stored order (order_update). Values may be facade values. Throws base::DecodeError for
    // a value of the wrong kind and OrderIdTakenError for another shop's id, before writing.
    void saveOrderMap(const base::Json &order);
    // Stores a new order; OrderIdTakenError, with nothing written, when its id is stored.
    void createOrderMap(const base::Json &order);
    // Merges `fields` into a stored order (order_update); the store's StoreStateError when
    // this shop has no such order.
    void updateOrder(const QString &orderId, const base::Json &fields);
    // Deletes an order; its order_delete job is left out when the server never saw it.
    void deleteOrder(const QString &orderId);

    // The order as a map of Order.toJson keys plus `synced`; none when this shop has no such
    // order.
    std::optional<base::Json> orderDoc(const QString &orderId);
    std::vector<base::Json> orderDocs(const local_core::OrderFilter &filter = {});
    // The (at most 300 oldest) unpaid bills of the shop, newest first.
    std::vector<base::Json> pendingOrderDocs();
    bool orderExists(const QString &orderId);
    // Hands out the next queue number of today (local time): 1 after midnight, then one past
    // both today's stored orders and the numbers handed out before.
    qint64 nextQueueNo();
    // The number nextQueueNo would hand out now, without handing it out.
    qint64 peekQueueNo();

    base::Json summary(const core::ReportRange &range);
    std::vector<base::Json> salesByCashier(const core::ReportRange &range);
    std::vector<base::Json> itemsByCashier(const core::ReportRange &range);
    std::vector<base::Json> orderProductValues(const core::ReportRange &range);

    // --- Products and stock ----------------------------------------------------------------
    // Products carry this device's warehouse stock when the shop keeps warehouses.
    std::vector<core::Product> loadProducts(Ingredients ingredients = Ingredients::Exclude);
    std::optional<core::Product> productById(const QString &id);
    // The same list with each product's place in the store's order.
    std::vector<CatalogueEntry> loadCatalogue(Ingredients ingredients = Ingredients::Exclude);
    // What the listed products are now, one update per distinct id, read row by row: the
    // change stream names the products a write touched, and a list applies just those.
    std::vector<CatalogueUpdate> productsByIds(
            const QStringList &ids, Ingredients ingredients = Ingredients::Exclude);
    // The rows productsByIds would decode, read on this thread; decodeCatalogueRows decodes
    // them on any thread, and keepDecoded hands back the updates, keeping what was decoded
    // in the cache while no product was written since the read.
    CatalogueRows readCatalogueRows(
            const QStringList &ids, Ingredients ingredients = Ingredients::Exclude);
    std::vector<CatalogueUpdate> keepDecoded(DecodedCatalogue decoded);
    // The ids of loadCatalogue's products, in its order, without decoding any.
    QStringList catalogueIds(Ingredients ingredients = Ingredients::Exclude);
    // How many products the server had when this shop's first pull began, while that pull
    // has not read the shop's documents to their end; none otherwise.
    std::optional<qint64> firstPullTotal();
    // Whole-catalogue reads of the store so far (LocalDb::catalogueReads).
    quint64 catalogueReads() const;
    // Changes of variants' stock an editor asks for, by variant label.
    using VariantStockChanges = QHash<QString, double>;
    // Stores the product (doc_put without stock). The stock of a product the store holds is
    // never set by a save: it moves by `stockChange` (an editor's "changed by X from what I
    // showed", 0 when the stock field was not edited), in the same transaction, as a
    // stock_delta. A new product starts at its `stock` plus `stockChange`. Variants alike: one
    // the stored product has keeps its stored stock and moves by its entry in
    // `variantChanges`; one new to it starts at its `stock`; each change travels as a
    // stock_delta naming the variant.
    void saveProduct(const core::Product &product, double stockChange = 0,
            const VariantStockChanges &variantChanges = {});
    // Edited minus shown stock of every variant both hold, by label; zeros left out.
    static VariantStockChanges variantStockChanges(
            const core::Product &shown, const core::Product &edited);
    // Gives a product without an id a new one, saves it and returns the id.
    QString saveNewProduct(const core::Product &product);
    void deleteProduct(const QString &id);
    // Nothing for an empty id or a zero delta.
    void adjustStock(const QString &productId, double delta);
    // The stored stock of the product's variant labelled `variantLabel` by `delta`, queued as
    // a stock_delta naming the variant, one transaction; false, changing nothing, when the
    // product or the variant is not stored. True for a zero delta of a stored variant.
    bool adjustVariantStock(const QString &productId, const QString &variantLabel, double delta);
    // A product's stock as stored now, with the fraction a recipe may leave (this device's
    // warehouse stock when the shop keeps warehouses), and its name; none without the product.
    struct StoredStock
    {
        QString name;
        double stock = 0;
    };
    std::optional<StoredStock> storedStock(const QString &productId);
    // Nothing for an empty product id or a zero quantity.
    void logStockMove(const StockMove &move);
    // Loads the shop's network pictures (product photos, pictures in the shop configuration
    // and in promotions) into the image cache; gives how many were loaded, 0 on any failure.
    QCoro::Task<int> prefetchImages();

    // --- Shop documents ---------------------------------------------------------------------
    // Live documents, each with its `id`.
    std::vector<base::Json> docs(const QString &collection);
    std::optional<base::Json> doc(const QString &collection, const QString &id);
    void setDoc(const QString &collection, const QString &id, const base::Json &data,
            Merge merge = Merge::No);
    QString addDoc(const QString &collection, const base::Json &data);
    void deleteDoc(const QString &collection, const QString &id);
    // `amount` must be a number; 0 writes nothing (but still refreshes and asks for a push).
    void incField(const QString &collection, const QString &id, const QString &field,
            const base::Json &amount);
    // The document "main" of "config", or an empty map.
    base::Json shopConfig();
    void saveShopConfig(const base::Json &data);
    // The store's change stream (collection names of every shop), only `collection` when given.
    QMetaObject::Connection changes(QObject *context, std::function<void(const QString &)> fn,
            const QString &collection = {});
    // The same stream with the ids each event names.
    QMetaObject::Connection changeDetails(QObject *context,
            std::function<void(const local_core::StoreChange &)> fn, const QString &collection = {});
    // A document received from elsewhere: stored live, nothing queued, nothing pushed.
    void applyRemoteDoc(const QString &collection, const QString &id, const base::Json &data);
    // Marks the user document `id` of "root:users" deleted; nothing queued.
    void applyRemoteDocDelete(const QString &id);

    // --- Back-dated sales -----------------------------------------------------------------
    // Saves the sale as a new order with a "BKD-" id at `sale.when`, then deducts its stock
    // line by line when asked; returns the order id.
    QString saveBackdatedSale(const BackDatedSale &sale);
    // Applies `amount` sold units of the line to stock (negative takes out) and writes one
    // "stock_movements" document per change.
    void applyBackdatedStock(
            const core::CartItem &item, qint64 amount, const QString &reason, const QString &user);
    // Voids the back-dated bill `orderId` and, when its stock was deducted, puts each of
    // `lines` back, in one transaction. False when the stored bill is voided already (nothing
    // is put back twice); throws when the bill is not stored or a write fails.
    bool voidBackdatedSale(const QString &orderId, const QList<core::CartItem> &lines,
            bool stockWasDeducted, const QString &staffName);

Q_SIGNALS:
    void pendingChanged(qint64 pending);
    void lastErrorChanged();
    void reconcileResultChanged();

private:
    struct Shared;

    PosRepository(Shared &shared, QString shopId);

    // Invariant 1.
    void afterWrite();
    // The next queue number of today and, in `dayStartMs`, today's local midnight.
    qint64 queueNoAfter(qint64 &dayStartMs);
    void requestPush();

    void rewriteOrderLines(const QString &orderId, const base::Json &items);
    // One back-dated line's stock by `amount` sold units (negative takes out).
    void moveBackdatedLine(StockBook &book, const core::CartItem &item, qint64 amount,
            const QString &reason, const QString &user);

    // saveOrderMap; `absentId`, when it is the map's id, was found in no shop just before,
    // so the map is stored as a new sale without looking it up again.
    void writeOrderMap(const base::Json &order, const std::optional<QString> &absentId);
    // Takes `count` as the store's pending orders, telling listeners when it changed.
    void setPending(qint64 count);
    std::map<QString, qint64> branchStocks();
    std::optional<core::Product> decodeProduct(const base::Json &row, const base::Json &raw);
    std::optional<core::Product> productFrom(
            const base::Json &row, const base::Json &raw, const std::map<QString, qint64> &stocks);
    std::optional<core::Product> toProduct(const base::Json &row);
    // Drops the decoded products whose revision rose since the cache was filled.
    void refreshProductCache();

    std::unique_ptr<Shared> _ownedShared; // set in the device scope only
    Shared &_shared;
    QString _shopId;
    qint64 _pending = 0;
    std::optional<QString> _lastError;
    std::optional<StockReconcileResult> _reconcileResult;
};

} // namespace data
