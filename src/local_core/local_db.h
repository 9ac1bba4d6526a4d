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
    static constexpr int kSchemaVersion = 10;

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

    ~LocalDb() override;

    // The connection itself, for diagnostics, tests and benchmarks.
    base::Database &database() { return *_db; }
    // The worker copying the write-ahead log back into the file (none without the log).
    WalCheckpointer *walCheckpointer() { return _checkpointer.get(); }

    // Raised whenever the catalogue changes other than in stock; starts at 0 at each opening.
    int productsRevision() const { return _productsRevision; }
    // The products ("shop/id") whose revision rose after `revision`, so a cache of decoded
    // products drops only those; none when the store no longer remembers that far back.
    std::optional<std::vector<QString>> productsChangedSince(int revision) const;

    // --- The areas -----------------------------------------------------------------------
    // Each owns the SQL of its tables and says in its header what each call does; the
    // invariants above hold for all of them. Callers include the area's header.
    OrdersStore &orders() { return *_orders; }          // local_core/store/orders_store.h
    ReportsStore &reports() { return *_reports; }       // local_core/store/reports_store.h
    CatalogueStore &catalogue() { return *_catalogue; } // local_core/store/catalogue_store.h
    DocumentsStore &documents() { return *_documents; } // local_core/store/documents_store.h
    OutboxStore &outbox() { return *_outbox; }          // local_core/store/outbox_store.h
    PullsStore &pulls() { return *_pulls; }             // local_core/store/pulls_store.h

    // --- Change stream -------------------------------------------------------------------
    // Subscribes `fn` to the change stream, only events equal to `col` when it is given;
    // `fn` receives events fired after this call, until `context` is destroyed.
    QMetaObject::Connection docChanges(
            QObject *context, std::function<void(const QString &)> fn, const QString &col = {});
    // The same stream with what each event says changed (StoreChange).
    QMetaObject::Connection changeDetails(QObject *context,
            std::function<void(const StoreChange &)> fn, const QString &col = {});

    // --- Meta ----------------------------------------------------------------------------
    std::optional<QString> getMeta(const QString &key);
    void setMeta(const QString &key, const QString &value);
    QString deviceId();

    // --- Transactions --------------------------------------------------------------------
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

    // --- Stock reconciliation (PullsStore::applyStockReconcile) ----------------------------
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
    qint64 nextLocalSeq();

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
    std::set<qint64> _inFlight;
    std::optional<QString> _deviceId;
    quint64 _firedSerial = 0;
    quint64 _deliveringSerial = 0;
    int _atomicDepth = 0;          // atomically() blocks running
    std::vector<StoreChange> _held; // what they wrote, fired when the outermost ends
    std::optional<qint64> _heldLocalSeq; // the last local number they handed out, not stored yet

    // The areas, each owning the SQL of its tables (local_core/store/).
    friend class StoreArea;
    std::unique_ptr<OrdersStore> _orders;
    std::unique_ptr<ReportsStore> _reports;
    std::unique_ptr<CatalogueStore> _catalogue;
    std::unique_ptr<DocumentsStore> _documents;
    std::unique_ptr<OutboxStore> _outbox;
    std::unique_ptr<PullsStore> _pulls;
};

} // namespace local_core
