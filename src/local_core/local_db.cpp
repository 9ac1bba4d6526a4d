// Opening, schema, meta and the change stream of the store. Orders, reports, the catalogue,
// documents, the outbox and pulls are areas of their own (local_core/store/), which the other
// local_db_*.cpp files of this class forward to.

#include "local_core/local_db.h"

#include "base/clock.h"
#include "base/random.h"
#include "base/sqlite.h"
#include "local_core/savepoint.h"
#include "local_core/sql_values.h"
#include "local_core/store/catalogue_store.h"
#include "local_core/store/documents_store.h"
#include "local_core/store/orders_store.h"
#include "local_core/store/outbox_store.h"
#include "local_core/store/pulls_store.h"
#include "local_core/store/reports_store.h"
#include "local_core/store_open_error.h"
#include "local_core/wal_checkpointer.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <span>

namespace local_core {

namespace {

// The schema as numbered migrations: migration N brings a file at version N-1 to version N.
// Each statement is idempotent, so an opening cut off half-way is completed by the next one;
// migration 1 runs at every opening. A change of the schema is a new migration at the end
// (and kSchemaVersion one higher); a migration once shipped is never edited.
const char *const kMigration1[] = {
        "CREATE TABLE IF NOT EXISTS orders ("
        " id TEXT PRIMARY KEY,"
        " shop_id TEXT NOT NULL,"
        " queue_no INTEGER,"
        " date_ms INTEGER NOT NULL,"
        " final_amount REAL NOT NULL DEFAULT 0,"
        " cost REAL NOT NULL DEFAULT 0,"
        " payment_method TEXT,"
        " status TEXT NOT NULL DEFAULT 'pending',"
        " order_type TEXT,"
        " shift_id TEXT,"
        " raw_json TEXT NOT NULL DEFAULT '{}',"
        " synced INTEGER NOT NULL DEFAULT 0,"
        " created_ms INTEGER NOT NULL)",
        "CREATE INDEX IF NOT EXISTS ix_orders_shop_date ON orders(shop_id, date_ms DESC)",
        "CREATE INDEX IF NOT EXISTS ix_orders_status ON orders(shop_id, status)",
        "CREATE INDEX IF NOT EXISTS ix_orders_unsynced ON orders(synced) WHERE synced = 0",
        "CREATE INDEX IF NOT EXISTS ix_orders_shift ON orders(shift_id)",
        "CREATE TABLE IF NOT EXISTS order_items ("
        " order_id TEXT NOT NULL REFERENCES orders(id) ON DELETE CASCADE,"
        " line_no INTEGER NOT NULL,"
        " product_id TEXT,"
        " name TEXT NOT NULL,"
        " qty REAL NOT NULL DEFAULT 0,"
        " price REAL NOT NULL DEFAULT 0,"
        " cost REAL NOT NULL DEFAULT 0,"
        " PRIMARY KEY (order_id, line_no))",
        "CREATE INDEX IF NOT EXISTS ix_items_product ON order_items(product_id)",
        "CREATE TABLE IF NOT EXISTS outbox ("
        " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
        " op TEXT NOT NULL,"
        " ref_id TEXT NOT NULL,"
        " payload TEXT NOT NULL,"
        " created_ms INTEGER NOT NULL,"
        " tries INTEGER NOT NULL DEFAULT 0,"
        " last_error TEXT)",
        "CREATE UNIQUE INDEX IF NOT EXISTS ux_outbox_op_ref ON outbox(op, ref_id)",
        "CREATE TABLE IF NOT EXISTS meta (k TEXT PRIMARY KEY, v TEXT NOT NULL)",
};

const char *const kMigration2[] = {
        "CREATE TABLE IF NOT EXISTS products ("
        " id TEXT NOT NULL,"
        " shop_id TEXT NOT NULL,"
        " name TEXT NOT NULL,"
        " category TEXT NOT NULL DEFAULT '',"
        " price_m REAL NOT NULL DEFAULT 0,"
        " cost REAL NOT NULL DEFAULT 0,"
        " stock INTEGER NOT NULL DEFAULT 0,"
        " low_stock INTEGER NOT NULL DEFAULT 0,"
        " track_stock INTEGER NOT NULL DEFAULT 0,"
        " is_available INTEGER NOT NULL DEFAULT 1,"
        " is_ingredient INTEGER NOT NULL DEFAULT 0,"
        " barcode TEXT NOT NULL DEFAULT '',"
        " sort_order INTEGER NOT NULL DEFAULT 0,"
        " raw_json TEXT NOT NULL DEFAULT '{}',"
        " updated_ms INTEGER NOT NULL,"
        " PRIMARY KEY (shop_id, id))",
        "CREATE INDEX IF NOT EXISTS ix_products_shop ON products(shop_id, is_ingredient, "
        "sort_order)",
        "CREATE INDEX IF NOT EXISTS ix_products_cat ON products(shop_id, category)",
        "CREATE UNIQUE INDEX IF NOT EXISTS ux_products_barcode ON products(shop_id, barcode)"
        " WHERE barcode != ''",
};

const char *const kMigration3[] = {
        "CREATE TABLE IF NOT EXISTS docs ("
        " shop_id TEXT NOT NULL,"
        " col TEXT NOT NULL,"
        " id TEXT NOT NULL,"
        " json TEXT NOT NULL DEFAULT '{}',"
        " updated_ms INTEGER NOT NULL,"
        " deleted INTEGER NOT NULL DEFAULT 0,"
        " PRIMARY KEY (shop_id, col, id))",
        "CREATE INDEX IF NOT EXISTS ix_docs_col ON docs(shop_id, col, deleted)",
};

const char *const kMigration4[] = {
        "CREATE TABLE IF NOT EXISTS orphan_stock ("
        " shop_id TEXT NOT NULL,"
        " product_id TEXT NOT NULL,"
        " delta REAL NOT NULL DEFAULT 0,"
        " PRIMARY KEY (shop_id, product_id))",
};

// Pulled records this device could not write, kept aside with the reason so their stream
// goes on past them (PullsStore::quarantineRecord).
const char *const kMigration5[] = {
        "CREATE TABLE IF NOT EXISTS pull_quarantine ("
        " shop_id TEXT NOT NULL,"
        " stream TEXT NOT NULL,"
        " record_id TEXT NOT NULL,"
        " record_json TEXT NOT NULL,"
        " reason TEXT NOT NULL,"
        " held_ms INTEGER NOT NULL,"
        " PRIMARY KEY (shop_id, stream, record_id))",
};

// The day's highest queue number (OrdersStore::nextDailyQueueNo), asked at every sale, read
// from the index alone: through the date index each of the day's orders is a row lookup.
const char *const kMigration6[] = {
        "CREATE INDEX IF NOT EXISTS ix_orders_day_queue ON orders(shop_id, date_ms, queue_no)"
        " WHERE queue_no IS NOT NULL",
};

// Ranges of a field of the documents the back office reads by date or status
// (DocumentsStore::docsInRange, whose queries repeat these expressions and WHEREs).
const char *const kMigration7[] = {
        "CREATE INDEX IF NOT EXISTS ix_docs_stock_moves_date ON docs(shop_id,"
        " (CASE WHEN json_valid(json) THEN json_extract(json, '$.date') END))"
        " WHERE col = 'stock_movements' AND deleted = 0",
        "CREATE INDEX IF NOT EXISTS ix_docs_agri_sessions_status ON docs(shop_id,"
        " (CASE WHEN json_valid(json) THEN json_extract(json, '$.status') END))"
        " WHERE col = 'agri_sessions' AND deleted = 0",
};

// The count of orders the server has not taken yet (OrdersStore::unsyncedOrders), asked
// after every write: kept by the orders' own triggers in the writer's transaction, so a
// rollback takes its change back with it, instead of counted anew over a backlog of any size.
const char *const kMigration8[] = {
        "CREATE TABLE IF NOT EXISTS store_counts (k TEXT PRIMARY KEY, n INTEGER NOT NULL)",
        "INSERT OR IGNORE INTO store_counts (k, n)"
        " SELECT 'unsynced_orders', COUNT(*) FROM orders WHERE synced = 0",
        "CREATE TRIGGER IF NOT EXISTS tr_count_unsynced_insert AFTER INSERT ON orders"
        " WHEN NEW.synced = 0 BEGIN"
        " UPDATE store_counts SET n = n + 1 WHERE k = 'unsynced_orders'; END",
        "CREATE TRIGGER IF NOT EXISTS tr_count_unsynced_delete AFTER DELETE ON orders"
        " WHEN OLD.synced = 0 BEGIN"
        " UPDATE store_counts SET n = n - 1 WHERE k = 'unsynced_orders'; END",
        "CREATE TRIGGER IF NOT EXISTS tr_count_unsynced_update AFTER UPDATE OF synced ON orders"
        " WHEN (OLD.synced = 0) IS NOT (NEW.synced = 0) BEGIN"
        " UPDATE store_counts SET n = n + (NEW.synced = 0) - (OLD.synced = 0)"
        " WHERE k = 'unsynced_orders'; END",
};

// The ticket gate reads a day's tickets by the time of issue or of use, and the open
// parking tickets (the cars inside), of a season that may hold 100,000 tickets: each through
// an index of its own, as migration 7 indexes the stock ledger's dates. The status reads an
// unknown or missing value as open, as the tickets' decoding does.
const char *const kMigration9[] = {
        "CREATE INDEX IF NOT EXISTS ix_docs_tickets_issuedMs ON docs(shop_id,"
        " (CASE WHEN json_valid(json) THEN json_extract(json, '$.issuedMs') END))"
        " WHERE col = 'tickets' AND deleted = 0",
        "CREATE INDEX IF NOT EXISTS ix_docs_tickets_usedMs ON docs(shop_id,"
        " (CASE WHEN json_valid(json) THEN json_extract(json, '$.usedMs') END))"
        " WHERE col = 'tickets' AND deleted = 0",
        "CREATE INDEX IF NOT EXISTS ix_docs_tickets_open_parking ON docs(shop_id)"
        " WHERE col = 'tickets' AND deleted = 0"
        " AND (CASE WHEN json_valid(json) THEN json_extract(json, '$.kind') END) = 'parking'"
        " AND IFNULL((CASE WHEN json_valid(json) THEN json_extract(json, '$.status') END), '')"
        " NOT IN ('used', 'void')",
};

// The day's highest queue number without reading each of the day's orders: the highest
// number of each hour (UTC) of a shop, kept by the orders' own triggers in the writer's
// transaction. Only rows whose time is a whole number of milliseconds from 1970 on are kept
// by hour; the rest (another kind of value, a time before 1970) are found through an index
// of their own. OrdersStore::nextDailyQueueNo reads the whole hours from here and the part
// of an hour the day starts in, and those rows, from the orders.
#define VX_QUEUE_HOUR_OF(r) r ".date_ms / 3600000"
#define VX_QUEUE_HOURLY(r)                                                                         \
    r ".queue_no IS NOT NULL AND typeof(" r ".date_ms) = 'integer' AND " r ".date_ms >= 0"
// Puts the hour of row `r` ("NEW" or "OLD") back together from the orders.
#define VX_QUEUE_HOUR_AGAIN(r)                                                                     \
    " DELETE FROM order_queue_hours WHERE shop_id = " r ".shop_id AND hour = " VX_QUEUE_HOUR_OF(r) \
    ";"                                                                                            \
    " INSERT INTO order_queue_hours (shop_id, hour, top) SELECT " r ".shop_id, "                 \
    VX_QUEUE_HOUR_OF(r) ", top FROM (SELECT MAX(queue_no) AS top FROM orders"                      \
    " WHERE shop_id = " r ".shop_id AND date_ms >= " VX_QUEUE_HOUR_OF(r) " * 3600000"              \
    " AND date_ms < (" VX_QUEUE_HOUR_OF(r) " + 1) * 3600000 AND queue_no IS NOT NULL"              \
    " AND typeof(date_ms) = 'integer') WHERE top IS NOT NULL;"
#define VX_QUEUE_HOUR_RAISE(r)                                                                     \
    " INSERT INTO order_queue_hours (shop_id, hour, top) VALUES (" r ".shop_id, "                \
    VX_QUEUE_HOUR_OF(r) ", " r ".queue_no) ON CONFLICT (shop_id, hour) DO UPDATE SET"              \
    " top = max(top, excluded.top);"
const char *const kMigration10[] = {
        // `top` keeps the number as the orders hold it, of whatever kind, so that its MAX
        // is the orders' own.
        "CREATE TABLE IF NOT EXISTS order_queue_hours (shop_id TEXT NOT NULL,"
        " hour INTEGER NOT NULL, top, PRIMARY KEY (shop_id, hour)) WITHOUT ROWID",
        "CREATE INDEX IF NOT EXISTS ix_orders_queue_unhourly ON orders(shop_id, date_ms)"
        " WHERE queue_no IS NOT NULL AND (typeof(date_ms) <> 'integer' OR date_ms < 0)",
        "INSERT OR REPLACE INTO order_queue_hours (shop_id, hour, top)"
        " SELECT shop_id, date_ms / 3600000, MAX(queue_no) FROM orders"
        " WHERE queue_no IS NOT NULL AND typeof(date_ms) = 'integer' AND date_ms >= 0"
        " GROUP BY shop_id, date_ms / 3600000",
        "CREATE TRIGGER IF NOT EXISTS tr_queue_hours_insert AFTER INSERT ON orders"
        " WHEN " VX_QUEUE_HOURLY("NEW") " BEGIN" VX_QUEUE_HOUR_RAISE("NEW") " END",
        "CREATE TRIGGER IF NOT EXISTS tr_queue_hours_delete AFTER DELETE ON orders"
        " WHEN " VX_QUEUE_HOURLY("OLD") " BEGIN" VX_QUEUE_HOUR_AGAIN("OLD") " END",
        // A row moved or renumbered: its old hour is put together again from the orders
        // (which already hold the new values), and its new hour raised to it.
        "CREATE TRIGGER IF NOT EXISTS tr_queue_hours_update_old"
        " AFTER UPDATE OF shop_id, date_ms, queue_no ON orders"
        " WHEN (" VX_QUEUE_HOURLY("OLD") ") AND (OLD.shop_id IS NOT NEW.shop_id"
        " OR OLD.date_ms IS NOT NEW.date_ms OR OLD.queue_no IS NOT NEW.queue_no)"
        " BEGIN" VX_QUEUE_HOUR_AGAIN("OLD") " END",
        "CREATE TRIGGER IF NOT EXISTS tr_queue_hours_update_new"
        " AFTER UPDATE OF shop_id, date_ms, queue_no ON orders"
        " WHEN (" VX_QUEUE_HOURLY("NEW") ") AND (OLD.shop_id IS NOT NEW.shop_id"
        " OR OLD.date_ms IS NOT NEW.date_ms OR OLD.queue_no IS NOT NEW.queue_no)"
        " BEGIN" VX_QUEUE_HOUR_RAISE("NEW") " END",
};
#undef VX_QUEUE_HOUR_RAISE
#undef VX_QUEUE_HOUR_AGAIN
#undef VX_QUEUE_HOURLY
#undef VX_QUEUE_HOUR_OF

const std::span<const char *const> kMigrations[] = {kMigration1, kMigration2, kMigration3,
        kMigration4, kMigration5, kMigration6, kMigration7, kMigration8, kMigration9,
        kMigration10};
static_assert(std::size(kMigrations) == LocalDb::kSchemaVersion,
        "the schema version is the number of the last migration");

void runAll(base::Database &db, std::span<const char *const> statements)
{
    for (const char *sql : statements)
        db.exec(sql);
}

bool isReadOnlyCode(int code)
{
    return (code & 0xff) == SQLITE_READONLY;
}

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

[[noreturn]] void throwReadOnly(const QString &path)
{
    throw StoreOpenError(
            StoreOpenError::Kind::ReadOnly, text("ບໍ່ສາມາດບັນທຶກລົງໄຟລ໌ຖານຂໍ້ມູນໄດ້: ໄຟລ໌ນີ້ອ່ານໄດ້ຢ່າງດຽວ"), path);
}

// The stored schema version, or nullopt when the file has no meta table yet (a new file).
// A value that is not a whole number counts as 0, so every version runs again.
std::optional<int> storedVersion(base::Database &db)
{
    {
        auto &st = db.cached("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'meta'");
        ResetOnExit reset(st);
        if (!st.step())
            return std::nullopt;
    }
    auto &st = db.cached("SELECT v FROM meta WHERE k = 'schema_version'");
    ResetOnExit reset(st);
    if (!st.step())
        return 0;
    bool ok = false;
    const qint64 v = st.text(0).trimmed().toLongLong(&ok);
    if (!ok)
        return 0;
    return int(std::clamp<qint64>(
            v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A file with damaged pages (zeroed by a failing disk, bytes flipped) opens like a sound one
// and fails only at the first read or sale, or takes new sales into a broken file: every page
// of the file is checked before the store is used. A year of sales (300 a day, 130 MB) takes
// about 0.2 s, so the check runs in the opening itself, before any screen can sell.
void checkPages(base::Database &db, const QString &path)
{
    QString problem;
    try {
        base::Statement st(db.handle(), "PRAGMA quick_check(1)");
        if (st.step())
            problem = st.text(0);
    } catch (const base::SqlError &e) {
        const int primary = e.code() & 0xff;
        if (primary != SQLITE_NOTADB && primary != SQLITE_CORRUPT)
            throw;
        problem = e.detail();
    }
    if (problem != QLatin1String("ok"))
        throw StoreOpenError(StoreOpenError::Kind::Damaged,
                text("ໄຟລ໌ຖານຂໍ້ມູນເສຍຫາຍ — ຢຸດໄວ້ກ່ອນເພື່ອບໍ່ໃຫ້ບັນທຶກການຂາຍໃໝ່ລົງໄຟລ໌ທີ່ເສຍ: ") + path,
                problem);
}

// Refuses the file before anything is written to it (invariant 6).
void checkOpenable(base::Database &db, const QString &path)
{
    if (sqlite3_db_readonly(db.handle(), "main") == 1)
        throwReadOnly(path);
    std::optional<int> version;
    try {
        // The first read of the file's header: a file that is not a database fails here.
        version = storedVersion(db);
    } catch (const base::SqlError &e) {
        const int primary = e.code() & 0xff;
        if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
            throw StoreOpenError(StoreOpenError::Kind::NotDatabase,
                    text("ໄຟລ໌ຖານຂໍ້ມູນເສຍຫາຍ ຫຼື ບໍ່ແມ່ນໄຟລ໌ຖານຂໍ້ມູນ: ") + path, e.detail());
        throw;
    }
    if (version && *version > LocalDb::kSchemaVersion)
        throw StoreOpenError(StoreOpenError::Kind::NewerSchema,
                text("ຖານຂໍ້ມູນນີ້ມາຈາກແອັບລຸ້ນໃໝ່ກວ່າ (ລຸ້ນຂໍ້ມູນ %1) — ກະລຸນາອັບເດດແອັບ").arg(*version), path);
    checkPages(db, path);
}

} // namespace

LocalDb::LocalDb(std::unique_ptr<base::Database> db, base::Clock &clock, base::Random &random)
    : _db(std::move(db))
    , _clock(clock)
    , _random(random)
    , _orders(std::make_unique<OrdersStore>(*this))
    , _reports(std::make_unique<ReportsStore>(*this))
    , _catalogue(std::make_unique<CatalogueStore>(*this))
    , _documents(std::make_unique<DocumentsStore>(*this))
    , _outbox(std::make_unique<OutboxStore>(*this))
    , _pulls(std::make_unique<PullsStore>(*this))
{ }

LocalDb::~LocalDb() = default;

std::unique_ptr<LocalDb> LocalDb::open(
        const QString &path, base::Clock &clock, base::Random &random)
{
    const QFileInfo info(path);
    // A file without any write permission is read-only (on Windows: its read-only
    // attribute). An administrator's process could still write it, but the shop's store
    // must not be written behind that flag's back.
    constexpr auto anyWrite =
            QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (info.exists() && (!info.isWritable() || !(info.permissions() & anyWrite)))
        throwReadOnly(path);

    // SQLite takes a file of 0 bytes for a new database. A store file is never left that
    // small once opened (its header is written at once), so it is a lost store, and opening
    // it as a new one would hide the loss and sell on from nothing. Its contents may still sit
    // in the write-ahead log, which SQLite then reads.
    const QFileInfo wal(path + QStringLiteral("-wal"));
    if (info.exists() && info.size() == 0 && (!wal.exists() || wal.size() == 0))
        throw StoreOpenError(StoreOpenError::Kind::Empty,
                text("ໄຟລ໌ຖານຂໍ້ມູນວ່າງເປົ່າ (0 ໄບ): ຂໍ້ມູນໃນເຄື່ອງນີ້ເສຍໄປ, ບໍ່ແມ່ນຮ້ານໃໝ່ — ") + path);

    std::unique_ptr<base::Database> db;
    try {
        db = std::make_unique<base::Database>(path);
    } catch (const base::SqlError &e) {
        throw StoreOpenError(
                StoreOpenError::Kind::CannotOpen, text("ເປີດໄຟລ໌ຖານຂໍ້ມູນບໍ່ໄດ້: ") + path, e.detail());
    }
    checkOpenable(*db, path);

    try {
        db->exec("PRAGMA foreign_keys = ON");
        bool wal = false;
        try {
            // A file system without shared memory refuses WAL; the store then goes on in the
            // default rollback journal, which is as durable.
            base::Statement mode(db->handle(), "PRAGMA journal_mode = WAL");
            wal = mode.step() && mode.text(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
        } catch (const base::SqlError &) { }
        // Invariant 2: NORMAL may roll back committed transactions after a power loss.
        db->exec("PRAGMA synchronous = FULL");

        std::unique_ptr<LocalDb> store(new LocalDb(std::move(db), clock, random));
        if (wal) {
            store->_walJournal = true;
            store->_checkpointer =
                    std::make_unique<WalCheckpointer>(store->_db->handle(), store->_db->path());
        }
        store->migrate();
        return store;
    } catch (const base::SqlError &e) {
        if (isReadOnlyCode(e.code()))
            throwReadOnly(path);
        throw;
    }
}

void LocalDb::migrate()
{
    runAll(*_db, kMigrations[0]);
    // Migration 1 has run; a new file, or a version that is not a whole number, goes on from it.
    const int stored = std::max(storedVersion(*_db).value_or(0), 1);
    // No statement here runs inside a transaction: each is idempotent on its own.
    for (int v = stored + 1; v <= kSchemaVersion; ++v)
        runAll(*_db, kMigrations[v - 1]);
    setMeta(QStringLiteral("schema_version"), QString::number(kSchemaVersion));
}

std::optional<QString> LocalDb::getMeta(const QString &key)
{
    auto &st = _db->cached("SELECT v FROM meta WHERE k = ?");
    ResetOnExit reset(st);
    st.bind(1, key);
    if (!st.step())
        return std::nullopt;
    return st.text(0);
}

void LocalDb::setMeta(const QString &key, const QString &value)
{
    _db->cached("INSERT INTO meta (k, v) VALUES (?, ?) ON CONFLICT(k) DO UPDATE SET v = excluded.v")
            .bindAll(key, value)
            .run();
}

QString LocalDb::deviceId()
{
    if (_deviceId)
        return *_deviceId;
    const QString key = QStringLiteral("device_id");
    std::optional<QString> id = getMeta(key);
    if (!id || id->isEmpty()) {
        id = _random.chars(20, base::kIdAlphabet);
        setMeta(key, *id);
    }
    _deviceId = id;
    return *id;
}

namespace {

const QString kLocalSeqKey = QStringLiteral("local_seq");

} // namespace

qint64 LocalDb::nextLocalSeq()
{
    // Strictly rising even when the clock goes back, and unique across restarts: the last
    // number handed out is stored in the transaction that uses it. Inside atomically() it is
    // kept here and stored once, when the outermost block ends (a sale takes one for each of
    // its stock changes and increments, which would each rewrite the same row).
    qint64 last = 0;
    bool ok = true;
    if (_heldLocalSeq)
        last = *_heldLocalSeq;
    else
        last = getMeta(kLocalSeqKey).value_or(QString()).toLongLong(&ok);
    const qint64 next = std::max(_clock.nowMs(), ok ? last + 1 : 0);
    if (_atomicDepth > 0)
        _heldLocalSeq = next;
    else
        setMeta(kLocalSeqKey, QString::number(next));
    return next;
}

void LocalDb::fire(const QString &name)
{
    fire(StoreChange{name, {}, true});
}

void LocalDb::fire(StoreChange change)
{
    if (_atomicDepth > 0) {
        const auto held = std::find_if(_held.begin(), _held.end(),
                [&](const StoreChange &c) { return c.collection == change.collection; });
        if (held == _held.end())
            _held.push_back(std::move(change));
        else
            held->absorb(change);
        return;
    }
    // Invariant 3: queued, so a listener never runs inside the writer's call, and posted
    // events of one object are delivered in the order they were posted.
    const quint64 serial = ++_firedSerial;
    QMetaObject::invokeMethod(
            this,
            [this, change = std::move(change), serial] {
                _deliveringSerial = serial;
                Q_EMIT changed(change.collection);
                Q_EMIT changedIn(change);
            },
            Qt::QueuedConnection);
}

QMetaObject::Connection LocalDb::docChanges(
        QObject *context, std::function<void(const QString &)> fn, const QString &col)
{
    return changeDetails(
            context, [fn = std::move(fn)](const StoreChange &c) { fn(c.collection); }, col);
}

QMetaObject::Connection LocalDb::changeDetails(
        QObject *context, std::function<void(const StoreChange &)> fn, const QString &col)
{
    // Events already fired but not yet delivered belong to writes made before this call.
    const quint64 since = _firedSerial;
    return connect(this, &LocalDb::changedIn, context,
            [this, since, col, fn = std::move(fn)](const StoreChange &change) {
                if (_deliveringSerial <= since)
                    return;
                if (!col.isEmpty() && change.collection != col)
                    return;
                fn(change);
            });
}

void LocalDb::raiseProductsRevision(const QString &shopId, const QString &id)
{
    // Bounded: a cache older than the log is dropped whole, which is always correct.
    static constexpr size_t kKept = 100000;
    ++_productsRevision;
    _revisionLog.emplace_back(_productsRevision, shopId + QLatin1Char('/') + id);
    if (_revisionLog.size() > 2 * kKept) {
        _revisionLog.erase(_revisionLog.begin(), _revisionLog.end() - kKept);
        _revisionLogFloor = _revisionLog.front().first;
    }
}

std::optional<std::vector<QString>> LocalDb::productsChangedSince(int revision) const
{
    if (revision < _revisionLogFloor || revision > _productsRevision)
        return std::nullopt;
    std::vector<QString> keys;
    const auto first = std::upper_bound(_revisionLog.begin(), _revisionLog.end(), revision,
            [](int r, const std::pair<int, QString> &e) { return r < e.first; });
    for (auto it = first; it != _revisionLog.end(); ++it)
        keys.push_back(it->second);
    return keys;
}

void LocalDb::atomically(const std::function<void()> &fn)
{
    ++_atomicDepth;
    try {
        Savepoint tx(*_db);
        fn();
        if (_atomicDepth == 1 && _heldLocalSeq)
            setMeta(kLocalSeqKey, QString::number(*std::exchange(_heldLocalSeq, std::nullopt)));
        tx.release();
    } catch (...) {
        if (--_atomicDepth == 0) {
            _held.clear(); // rolled back: nothing happened
            _heldLocalSeq.reset(); // the stored number is the one before the block
        }
        throw;
    }
    if (--_atomicDepth > 0)
        return;
    std::vector<StoreChange> changes = std::move(_held);
    _held.clear();
    for (StoreChange &change : changes)
        fire(std::move(change));
}

void LocalDb::atomicallyPulled(const std::function<void()> &fn)
{
    if (!_walJournal || _atomicDepth > 0 || _db->inTransaction()) {
        atomically(fn);
        return;
    }
    // Invariant 2: for this commit alone.
    _db->exec("PRAGMA synchronous = NORMAL");
    try {
        atomically(fn);
    } catch (...) {
        _db->exec("PRAGMA synchronous = FULL");
        throw;
    }
    _db->exec("PRAGMA synchronous = FULL");
}

} // namespace local_core

#include "moc_local_db.cpp"
