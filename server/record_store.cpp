#include "server/record_store.h"

#include "base/clock.h"
#include "base/json_parse.h"
#include "base/sqlite.h"
#include "server/api_error.h"
#include "server/collections.h"
#include "server/random_text.h"
#include "server/request_body.h"
#include "server/time_text.h"

#include <sqlite3.h>

#include <QScopeGuard>

#include <algorithm>
#include <stdexcept>

namespace server {

namespace {

const char *const kSchema = R"sql(
PRAGMA journal_mode = WAL;
PRAGMA synchronous = NORMAL;
CREATE TABLE IF NOT EXISTS records (
    collection TEXT NOT NULL,
    id TEXT NOT NULL,
    shop TEXT NOT NULL,
    ukey TEXT,
    created TEXT NOT NULL,
    updated TEXT NOT NULL,
    data TEXT NOT NULL,
    unreadable INTEGER NOT NULL DEFAULT 0,
    subset TEXT,
    PRIMARY KEY (collection, id)
) WITHOUT ROWID;
CREATE UNIQUE INDEX IF NOT EXISTS records_unique ON records (collection, shop, ukey) WHERE ukey IS NOT NULL;
CREATE INDEX IF NOT EXISTS records_by_updated ON records (collection, shop, updated, id);
CREATE INDEX IF NOT EXISTS records_by_created ON records (collection, shop, created, id);
CREATE TABLE IF NOT EXISTS idempotency_keys (
    shop TEXT NOT NULL,
    key TEXT NOT NULL,
    created_ms INTEGER NOT NULL,
    outcome TEXT NOT NULL,
    PRIMARY KEY (shop, key)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS idempotency_keys_by_age ON idempotency_keys (created_ms);
CREATE TABLE IF NOT EXISTS credentials (
    user_id TEXT PRIMARY KEY,
    email_key TEXT NOT NULL UNIQUE,
    password_hash TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS sign_ins (
    user_id TEXT PRIMARY KEY,
    last_ms INTEGER NOT NULL
) WITHOUT ROWID;
)sql";

// Past this many pages in the WAL, a checkpoint waits for its turn between the writes.
constexpr int kCheckpointLimitPages = 16000;

// Keys the server owns: a client cannot set them through the fields of a write.
const char *const kReservedKeys[] = {"id", "created", "updated", "collectionId", "collectionName", "expand"};
// Never stored among the public fields of an account.
const char *const kSecretKeys[] = {"password", "passwordConfirm", "oldPassword", "tokenKey"};

bool validId(const std::string &id)
{
    return id.size() == 15 && std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
           });
}

void stripReserved(const CollectionSpec &c, base::Json &fields)
{
    for (const char *k : kReservedKeys)
        fields.erase(k);
    if (c.auth)
        for (const char *k : kSecretKeys)
            fields.erase(k);
}

// The unique key's stored form: a non-empty text or number; anything else stores none.
std::optional<std::string> uniqueKeyOf(const CollectionSpec &c, const base::Json &fields)
{
    if (!c.uniqueField)
        return std::nullopt;
    auto it = fields.find(c.uniqueField);
    if (it == fields.end())
        return std::nullopt;
    if (it->is_string()) {
        if (it->get_ref<const std::string &>().empty())
            return std::nullopt;
        return it->get<std::string>();
    }
    if (it->is_number())
        return it->dump();
    return std::nullopt;
}

// The text the collection's subset field holds, kept in the row's `subset` column. Only a
// text: a list looks a set up there for a filter that asks for the field as a text no other
// kind of value equals (Filter::equalText), so every record such a filter can match has it.
std::optional<std::string> subsetOf(const CollectionSpec &c, const base::Json &fields)
{
    if (!c.subsetField)
        return std::nullopt;
    const auto it = fields.find(c.subsetField);
    if (it == fields.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

void bindOptional(base::Statement &st, int i, const std::optional<std::string> &v)
{
    if (v)
        st.bind(i, *v);
    else
        st.bind(i, nullptr);
}

// Values of a record as a client's JSON reader counts them: every scalar, list and map.
size_t countJsonValues(const base::Json &v)
{
    size_t n = 1;
    if (v.is_structured())
        for (const base::Json &child : v)
            n += countJsonValues(child);
    return n;
}

// A record stays within what one request may carry, also when updates add up: otherwise a
// few writes inside the limits would make a record no client can read (invariant 5).
void checkRecordSize(const base::Json &fields, const std::string &text)
{
    if (text.size() > kRecordBodyLimit)
        throw ApiError(413, "The record is too large.");
    if (countJsonValues(fields) > kRequestMaxValues)
        throw ApiError::badRequest("The record holds too many values.");
}

// Invariant 7: a shop document's `payload` is the document, a map, or the JSON text of one.
// A device decodes every pulled document from it; anything else would reach every device of
// the shop as a record none can read.
bool unreadableDocument(const CollectionSpec &c, const base::Json &fields)
{
    if (std::string_view(c.name) != "docs")
        return false;
    const auto it = fields.find("payload");
    if (it == fields.end() || it->is_null() || it->is_object())
        return false;
    if (it->is_string()) {
        const auto v = base::tryParseBoundedJson(it->get_ref<const std::string &>(), requestLimits());
        if (v && v->is_object())
            return false;
    }
    return true;
}

void checkDocumentPayload(const CollectionSpec &c, const base::Json &fields)
{
    if (!unreadableDocument(c, fields))
        return;
    throw ApiError::invalidField("payload", "validation_invalid_value", "The payload must be a JSON object.",
                                 "Failed to process the submitted data.");
}

ApiError notUnique(const std::string &field)
{
    return ApiError::invalidField(field, "validation_not_unique", "Value must be unique.", "Failed to create record.");
}

// Stored fields, read in one linear pass (they came in through the bounded request reader).
base::Json storedFields(const std::string &text)
{
    auto v = base::tryParseBoundedJson(text);
    if (!v)
        throw std::runtime_error("a stored record is not valid JSON");
    return std::move(*v);
}

base::Json toRecord(const CollectionSpec &c, const std::string &id, const std::string &created,
                    const std::string &updated, const base::Json &data)
{
    base::Json r = base::Json::object();
    r["collectionId"] = c.id;
    r["collectionName"] = c.name;
    r["id"] = id;
    if (data.is_object())
        for (auto it = data.begin(); it != data.end(); ++it)
            r[it.key()] = it.value();
    r["created"] = created;
    r["updated"] = updated;
    return r;
}

} // namespace

RecordStore::RecordStore(const QString &path, const base::Clock &clock)
    : _db(std::make_unique<base::Database>(path)), _path(path), _wall(clock), _clock(clock)
{
    _db->exec(kSchema);
    markUnreadableRecords();
    fillSubsets();
    auto &st = _db->cached("SELECT max(updated) FROM records");
    if (st.step() && !st.isNull(0))
        if (auto ms = parseRecordTime(st.textStd(0)))
            _clock.observe(*ms);
    st.reset();
    startCheckpoints();
}

RecordStore::~RecordStore()
{
    stopCheckpoints();
}

// One create or update waiting for its group's commit.
struct RecordStore::GroupedWrite
{
    const GroupedWork *work = nullptr;
    base::Json result;
    std::exception_ptr error;
    std::vector<ChangeEvent> events;
    bool done = false;
};

base::Json RecordStore::writeInGroup(const GroupedWork &work)
{
    GroupedWrite mine;
    mine.work = &work;
    std::unique_lock queue(_groupLock);
    _waiting.push_back(&mine);
    ++_unanswered;
    while (!mine.done) {
        if (_committing) {
            _groupDone.wait(queue);
            continue;
        }
        // No group is committing: this caller commits every write waiting, its own among them.
        _committing = true;
        std::vector<GroupedWrite *> group;
        group.swap(_waiting);
        queue.unlock();
        commitGroup(group);
        queue.lock();
        for (GroupedWrite *w : group)
            w->done = true;
        _unanswered -= int(group.size());
        _committing = false;
        _groupDone.notify_all();
    }
    queue.unlock();
    if (mine.error)
        std::rethrow_exception(mine.error);
    return std::move(mine.result);
}

int RecordStore::unansweredWrites()
{
    std::lock_guard queue(_groupLock);
    return _unanswered;
}

void RecordStore::commitGroup(const std::vector<GroupedWrite *> &group) noexcept
{
    std::lock_guard guard(_lock);
    try {
        base::Database &d = db();
        base::Transaction tx(d);
        for (GroupedWrite *w : group) {
            d.cached("SAVEPOINT grouped_write").run();
            try {
                w->result = (*w->work)(w->events);
                d.cached("RELEASE grouped_write").run();
            } catch (...) {
                w->error = std::current_exception();
                w->events.clear();
                d.cached("ROLLBACK TO grouped_write").run();
                d.cached("RELEASE grouped_write").run();
            }
        }
        tx.commit();
    } catch (...) {
        // The group's transaction did not commit: none of its writes is stored.
        const std::exception_ptr failed = std::current_exception();
        for (GroupedWrite *w : group) {
            if (!w->error)
                w->error = failed;
            w->events.clear();
        }
        return;
    }
    // A listener that throws fails the request it heard, as a lone write's would, and the
    // others of the group are still heard.
    for (GroupedWrite *w : group) {
        try {
            // The events themselves, not copies of their records, made under the write lock.
            if (_listener)
                for (const ChangeEvent &e : w->events)
                    _listener(e);
        } catch (...) {
            w->error = std::current_exception();
        }
    }
}

int RecordStore::walCommitted(void *store, sqlite3 *, const char *, int pages)
{
    auto *self = static_cast<RecordStore *>(store);
    if (pages >= kCheckpointPages) {
        std::lock_guard guard(self->_checkpointLock);
        if (!self->_checkpointDue) {
            self->_checkpointDue = true;
            self->_checkpointWanted.notify_one();
        }
    }
    return SQLITE_OK;
}

void RecordStore::startCheckpoints()
{
    if (_path == QLatin1String(":memory:") || _path.isEmpty())
        return;
    // The hook replaces SQLite's own checkpoint after a commit, which would run on the
    // committing request's thread.
    sqlite3_wal_hook(_db->handle(), &RecordStore::walCommitted, this);
    _checkpointer = std::thread([this] { checkpointLoop(); });
}

void RecordStore::stopCheckpoints()
{
    {
        std::lock_guard guard(_checkpointLock);
        _checkpointStop = true;
        _checkpointWanted.notify_one();
    }
    if (_checkpointer.joinable())
        _checkpointer.join();
}

void RecordStore::checkpointLoop()
{
    std::unique_ptr<base::Database> own;
    for (;;) {
        {
            std::unique_lock guard(_checkpointLock);
            _checkpointWanted.wait(guard, [this] { return _checkpointDue || _checkpointStop; });
            if (_checkpointStop)
                return;
            _checkpointDue = false;
        }
        try {
            if (!own) {
                own = std::make_unique<base::Database>(_path);
                // A connection knows its file is in WAL mode only once it has read it; until
                // then a checkpoint through it copies nothing and says so with -1.
                own->exec("SELECT count(*) FROM sqlite_schema");
            }
            // Passive: copies what no reader still needs and never waits for the writer, whose
            // next transaction starts the WAL over once all of it was copied.
            int logged = 0;
            int copied = 0;
            sqlite3_wal_checkpoint_v2(own->handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &copied);
            // The WAL starts over only when a write begins with all of it copied. Writes that
            // never pause for as long as a copy takes always find the last commit not yet
            // copied, even when every copy took all it saw, so the WAL would grow without end.
            // Past kCheckpointLimitPages the copy runs once more under the store's lock, which
            // keeps this process's writes out: it waits for the lists still reading the WAL and
            // the next write starts it over (writes wait meanwhile, rarely and briefly).
            if (logged > kCheckpointLimitPages) {
                std::lock_guard writes(_lock);
                sqlite3_wal_checkpoint_v2(own->handle(), nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
            }
        } catch (const std::exception &) {
            own.reset(); // tried again at the next threshold
        }
    }
}

// Invariant 8. A file written before every write checked its payload may hold documents no
// device can read. The first open of such a file (user_version below 1) finds and marks them;
// later writes keep the mark right, so the scan runs once per file.
void RecordStore::markUnreadableRecords()
{
    base::Transaction tx(*_db);
    auto &column = _db->cached("SELECT 1 FROM pragma_table_info('records') WHERE name = 'unreadable'");
    const bool hasColumn = column.step();
    column.reset();
    if (!hasColumn)
        _db->exec("ALTER TABLE records ADD COLUMN unreadable INTEGER NOT NULL DEFAULT 0");
    _db->exec("CREATE INDEX IF NOT EXISTS records_unreadable ON records (collection, shop, id) WHERE unreadable = 1");
    auto &version = _db->cached("PRAGMA user_version");
    const qint64 fileVersion = version.step() ? version.int64(0) : 0;
    version.reset();
    if (fileVersion >= 1) {
        tx.commit();
        return;
    }
    const CollectionSpec &docs = *findCollection("docs");
    std::vector<std::string> unreadable;
    auto &scan = _db->cached("SELECT id, data FROM records WHERE collection = 'docs'");
    while (scan.step()) {
        const auto fields = base::tryParseBoundedJson(scan.textStd(1));
        if (!fields || !fields->is_object() || unreadableDocument(docs, *fields))
            unreadable.push_back(scan.textStd(0));
    }
    scan.reset();
    auto &mark = _db->cached("UPDATE records SET unreadable = 1 WHERE collection = 'docs' AND id = ?1");
    for (const std::string &id : unreadable) {
        mark.bindAll(id);
        mark.run();
    }
    _db->exec("PRAGMA user_version = 1");
    tx.commit();
}

// A file written before rows kept their subset (user_version below 2) gains the column and
// has it filled from every stored record of a collection that has a subset field, once; the
// records themselves are left as they are. Writes keep it right from then on.
void RecordStore::fillSubsets()
{
    base::Transaction tx(*_db);
    auto &column = _db->cached("SELECT 1 FROM pragma_table_info('records') WHERE name = 'subset'");
    const bool hasColumn = column.step();
    column.reset();
    if (!hasColumn)
        _db->exec("ALTER TABLE records ADD COLUMN subset TEXT");
    // A set's list in cursor order, and its count, read this index alone: it holds every
    // column a list judges a row by (invariant 9), so the set's rows themselves, fields and
    // all, are read only for the page. Rows in no set (every order, movement and account)
    // are left out of it, so their writes do not pay for it. The statements that read a set
    // name it (INDEXED BY): without statistics SQLite would rather walk the shop's rows in
    // the order asked for and read each one to look at its set.
    _db->exec("CREATE INDEX IF NOT EXISTS records_by_subset "
              "ON records (collection, shop, subset, unreadable, updated, id, created) "
              "WHERE subset IS NOT NULL");
    auto &version = _db->cached("PRAGMA user_version");
    const qint64 fileVersion = version.step() ? version.int64(0) : 0;
    version.reset();
    if (fileVersion >= 2) {
        tx.commit();
        return;
    }
    auto &scan = _db->cached("SELECT id, data FROM records WHERE collection = ?1");
    auto &fill = _db->cached("UPDATE records SET subset = ?3 WHERE collection = ?1 AND id = ?2");
    for (const CollectionSpec &c : allCollections()) {
        if (!c.subsetField)
            continue;
        std::vector<std::pair<std::string, std::string>> subsets; // id, subset
        scan.bindAll(std::string(c.name));
        while (scan.step()) {
            // Fields that do not read mark the record unreadable (invariant 8): no list has it.
            const auto fields = base::tryParseBoundedJson(scan.textStd(1));
            if (!fields || !fields->is_object())
                continue;
            if (std::optional<std::string> subset = subsetOf(c, *fields))
                subsets.emplace_back(scan.textStd(0), std::move(*subset));
        }
        scan.reset();
        for (const auto &[id, subset] : subsets) {
            fill.bindAll(std::string(c.name), id, subset);
            fill.run();
        }
    }
    _db->exec("PRAGMA user_version = 2");
    tx.commit();
}

std::vector<UnreadableRecord> RecordStore::unreadableRecords(size_t limit, qint64 *total)
{
    std::lock_guard guard(_lock);
    base::Database &d = db();
    if (total) {
        auto &count = d.cached("SELECT count(*) FROM records WHERE unreadable = 1");
        *total = count.step() ? count.int64(0) : 0;
        count.reset();
    }
    std::vector<UnreadableRecord> out;
    auto &st = d.cached("SELECT collection, shop, id FROM records WHERE unreadable = 1 ORDER BY collection, shop, id "
                        "LIMIT ?1");
    st.bindAll(qint64(limit));
    while (st.step())
        out.push_back(UnreadableRecord{st.textStd(0), st.textStd(1), st.textStd(2)});
    st.reset();
    return out;
}

void RecordStore::setListener(Listener listener)
{
    std::lock_guard guard(_lock);
    _listener = std::move(listener);
}

base::Database &RecordStore::db()
{
    if (!_db)
        throw ApiError(503, "The server is shutting down.");
    return *_db;
}

void RecordStore::notify(const CollectionSpec &c, const std::string &shop, const char *action, const base::Json &record)
{
    if (_listener)
        _listener(ChangeEvent{&c, shop, action, record});
}

std::optional<base::Json> RecordStore::replayLocked(const std::string &shop, const std::string &key)
{
    if (key.empty())
        return std::nullopt;
    auto &st = db().cached("SELECT outcome FROM idempotency_keys WHERE shop = ?1 AND key = ?2 AND created_ms >= ?3");
    st.bindAll(shop, key, _wall.nowMs() - kIdempotencyKeepMs);
    std::optional<base::Json> out;
    if (st.step())
        out = storedFields(st.textStd(0));
    st.reset();
    return out;
}

void RecordStore::setShopQuota(qint64 bytes)
{
    std::lock_guard guard(_lock);
    _shopQuota = bytes;
}

qint64 RecordStore::shopBytes(const std::string &shop)
{
    std::lock_guard guard(_lock);
    return shopBytesLocked(shop);
}

qint64 RecordStore::shopBytesLocked(const std::string &shop)
{
    auto known = _shopBytes.find(shop);
    if (known != _shopBytes.end())
        return known->second;
    auto &st = db().cached("SELECT COALESCE(SUM(length(CAST(data AS BLOB))), 0) FROM records WHERE shop = ?1");
    st.bindAll(shop);
    const qint64 bytes = st.step() ? st.int64(0) : 0;
    st.reset();
    _shopBytes.emplace(shop, bytes);
    return bytes;
}

void RecordStore::chargeLocked(const std::string &shop, qint64 delta)
{
    const qint64 bytes = shopBytesLocked(shop);
    if (delta > 0 && bytes + delta > _shopQuota)
        throw ApiError(507, "The shop's storage is full.");
    // Counted before the commit: a write that fails after this point leaves the figure a
    // little high until the next start, which only ever refuses early, never stores more.
    _shopBytes[shop] = std::max<qint64>(0, bytes + delta);
}

void RecordStore::rememberLocked(const std::string &shop, const std::string &key, const base::Json &outcome)
{
    if (key.empty())
        return;
    base::Database &d = db();
    const qint64 now = _wall.nowMs();
    auto &prune = d.cached("DELETE FROM idempotency_keys WHERE created_ms < ?1");
    prune.bindAll(now - kIdempotencyKeepMs);
    prune.run();
    auto &ins = d.cached("INSERT OR REPLACE INTO idempotency_keys (shop, key, created_ms, outcome) VALUES (?1, ?2, ?3, ?4)");
    ins.bindAll(shop, key, now, outcome.dump());
    ins.run();
}

base::Json RecordStore::insertLocked(const CollectionSpec &c, const std::string &shop, base::Json fields, std::string id)
{
    base::Database &d = db();
    if (id.empty()) {
        // 36^15 ids: a clash is practically impossible, but a retry costs nothing.
        for (int tries = 0; tries < 5; ++tries) {
            id = randomText(15);
            auto &probe = d.cached("SELECT 1 FROM records WHERE collection = ?1 AND id = ?2");
            probe.bindAll(std::string(c.name), id);
            const bool taken = probe.step();
            probe.reset();
            if (!taken)
                break;
        }
    } else {
        auto invalidId = [] {
            return ApiError::invalidField("id", "validation_invalid_id", "The id must be 15 characters of a-z and 0-9.",
                                          "Failed to create record.");
        };
        if (!validId(id))
            throw invalidId();
        auto &probe = d.cached("SELECT shop FROM records WHERE collection = ?1 AND id = ?2");
        probe.bindAll(std::string(c.name), id);
        const bool taken = probe.step();
        const std::string owner = taken ? probe.textStd(0) : std::string();
        probe.reset();
        // The caller's own record again is a duplicate; another shop's id is refused like any
        // id the server will not take, without saying that it exists elsewhere.
        if (taken && owner == (shop.empty() ? id : shop))
            throw notUnique("id");
        if (taken)
            throw invalidId();
    }
    fields[c.shopField] = shop.empty() ? id : shop;
    const std::string recordShop = fields[c.shopField].get<std::string>();
    const auto ukey = uniqueKeyOf(c, fields);
    if (ukey) {
        auto &probe = d.cached("SELECT 1 FROM records WHERE collection = ?1 AND shop = ?2 AND ukey = ?3");
        probe.bindAll(std::string(c.name), recordShop, *ukey);
        const bool taken = probe.step();
        probe.reset();
        if (taken)
            throw notUnique(c.uniqueField);
    }
    checkDocumentPayload(c, fields);
    const std::string text = fields.dump();
    checkRecordSize(fields, text);
    chargeLocked(recordShop, qint64(text.size()));
    const std::string now = formatRecordTime(_clock.next());
    auto &ins = d.cached("INSERT INTO records (collection, id, shop, ukey, created, updated, data, subset) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    ins.bindAll(std::string(c.name), id, recordShop);
    bindOptional(ins, 4, ukey);
    ins.bind(5, now).bind(6, now).bind(7, text);
    bindOptional(ins, 8, subsetOf(c, fields));
    ins.run();
    return toRecord(c, id, now, now, fields);
}

base::Json RecordStore::create(const CollectionSpec &c, const std::string &shop, base::Json fields, const std::string &id,
                              const std::string &idempotencyKey)
{
    if (!fields.is_object())
        throw ApiError::badRequest("Failed to create record.");
    stripReserved(c, fields);
    return writeInGroup([&](std::vector<ChangeEvent> &events) {
        if (auto first = replayLocked(shop, idempotencyKey))
            return std::move(*first);
        // A device writes a document it never received when the stored one is kept unreadable
        // (invariant 8): its write takes the stored record's place, as the write of a device
        // that had found it would.
        if (const std::optional<std::string> hidden = unreadableHolderLocked(c, shop, fields)) {
            bool unreadable = false;
            base::Json record = updateLocked(c, shop, *hidden, fields, std::nullopt, &unreadable);
            rememberLocked(shop, idempotencyKey, record);
            if (!unreadable)
                events.push_back(ChangeEvent{&c, shop, "update", record});
            return record;
        }
        base::Json record = insertLocked(c, shop, std::move(fields), id);
        rememberLocked(shop, idempotencyKey, record);
        events.push_back(ChangeEvent{&c, record[c.shopField].get<std::string>(), "create", record});
        return record;
    });
}

std::optional<std::string> RecordStore::unreadableHolderLocked(const CollectionSpec &c, const std::string &shop,
                                                               const base::Json &fields)
{
    const auto ukey = uniqueKeyOf(c, fields);
    if (!ukey || shop.empty())
        return std::nullopt;
    auto &st = db().cached(
            "SELECT id FROM records WHERE collection = ?1 AND shop = ?2 AND ukey = ?3 AND unreadable = 1");
    st.bindAll(std::string(c.name), shop, *ukey);
    std::optional<std::string> id;
    if (st.step())
        id = st.textStd(0);
    st.reset();
    return id;
}

int RecordStore::createBatch(const CollectionSpec &c, const std::string &shop,
                             std::vector<std::pair<std::string, base::Json>> records)
{
    std::lock_guard guard(_lock);
    base::Database &d = db();
    base::Transaction tx(d);
    std::vector<base::Json> stored;
    for (auto &[id, fields] : records) {
        if (!fields.is_object())
            throw ApiError::badRequest("Failed to create record.");
        stripReserved(c, fields);
        std::string useId = id;
        if (!useId.empty()) {
            auto &probe = d.cached("SELECT shop FROM records WHERE collection = ?1 AND id = ?2");
            probe.bindAll(std::string(c.name), useId);
            const bool exists = probe.step();
            const std::string owner = exists ? probe.textStd(0) : std::string();
            probe.reset();
            if (exists && owner == shop)
                continue; // already stored by an earlier delivery of this batch
            if (exists || !validId(useId))
                useId.clear(); // another shop's id, or not an id of ours: store under a new one
        }
        stored.push_back(insertLocked(c, shop, std::move(fields), useId));
    }
    tx.commit();
    for (const base::Json &r : stored)
        notify(c, shop, "create", r);
    return int(stored.size());
}

std::optional<base::Json> RecordStore::get(const CollectionSpec &c, const std::string &shop, const std::string &id)
{
    return readOne(c, shop, id, false);
}

std::optional<base::Json> RecordStore::served(const CollectionSpec &c, const std::string &shop, const std::string &id)
{
    return readOne(c, shop, id, true);
}

std::optional<base::Json> RecordStore::readOne(
        const CollectionSpec &c, const std::string &shop, const std::string &id, bool readableOnly)
{
    std::lock_guard guard(_lock);
    auto &st = db().cached(readableOnly
                    ? "SELECT created, updated, data FROM records WHERE collection = ?1 AND id = ?2 AND shop = ?3 "
                      "AND unreadable = 0"
                    : "SELECT created, updated, data FROM records WHERE collection = ?1 AND id = ?2 AND shop = ?3");
    st.bindAll(std::string(c.name), id, shop);
    std::optional<base::Json> out;
    if (st.step())
        out = toRecord(c, id, st.textStd(0), st.textStd(1), storedFields(st.textStd(2)));
    st.reset();
    return out;
}

std::optional<base::Json> RecordStore::findUser(const std::string &id)
{
    return find(usersCollection(), id);
}

std::optional<base::Json> RecordStore::find(const CollectionSpec &c, const std::string &id)
{
    // Every request looks its signed-in account up here. It reads a committed snapshot on a
    // reader's connection, as a list does, so it never waits for a group's commit to end.
    std::unique_ptr<base::Database> reader = takeReader();
    auto returnReader = qScopeGuard([&] { giveBack(std::move(reader)); });
    auto &st = reader->cached("SELECT created, updated, data FROM records WHERE collection = ?1 AND id = ?2");
    auto resetStatement = qScopeGuard([&] { st.reset(); });
    st.bindAll(std::string(c.name), id);
    if (!st.step())
        return std::nullopt;
    const std::string created = st.textStd(0);
    const std::string updated = st.textStd(1);
    const std::string data = st.textStd(2);
    st.reset();
    return toRecord(c, id, created, updated, storedFields(data));
}

base::Json RecordStore::update(const CollectionSpec &c, const std::string &shop, const std::string &id,
                               const base::Json &changes, const std::optional<std::string> &ifUpdated,
                               const std::string &idempotencyKey)
{
    if (!changes.is_object())
        throw ApiError::badRequest("Failed to update record.");
    return writeInGroup([&](std::vector<ChangeEvent> &events) {
        // Before the If-Match check: the repeat of a stored write names the `updated` it read
        // before that write.
        if (auto first = replayLocked(shop, idempotencyKey))
            return std::move(*first);
        bool unreadable = false;
        base::Json record = updateLocked(c, shop, id, changes, ifUpdated, &unreadable);
        rememberLocked(shop, idempotencyKey, record);
        if (!unreadable) // a record no device can read is announced to none (invariant 8)
            events.push_back(ChangeEvent{&c, shop, "update", record});
        return record;
    });
}

base::Json RecordStore::updateLocked(const CollectionSpec &c, const std::string &shop, const std::string &id,
                                     const base::Json &changes, const std::optional<std::string> &ifUpdated,
                                     bool *unreadable)
{
    if (!changes.is_object())
        throw ApiError::badRequest("Failed to update record.");
    base::Json clean = changes;
    stripReserved(c, clean);
    base::Database &d = db();
    auto &st = d.cached(
            "SELECT created, data, updated, unreadable FROM records WHERE collection = ?1 AND id = ?2 AND shop = ?3");
    st.bindAll(std::string(c.name), id, shop);
    if (!st.step()) {
        st.reset();
        throw ApiError::notFound();
    }
    const std::string created = st.textStd(0);
    const qint64 before = qint64(st.textStd(1).size());
    base::Json fields = storedFields(st.textStd(1));
    const std::string stamp = st.textStd(2);
    // A write that gives the record a payload checks it (below), which makes it readable.
    const bool stillUnreadable = st.int64(3) != 0 && !clean.contains("payload");
    st.reset();
    if (unreadable)
        *unreadable = stillUnreadable;
    if (ifUpdated && *ifUpdated != stamp)
        throw ApiError(412, "The record was changed since it was read.");
    for (auto it = clean.begin(); it != clean.end(); ++it)
        fields[it.key()] = it.value();
    // A record never leaves its shop (callers refuse such writes; this keeps the rule whole).
    if (!fields[c.shopField].is_string() || fields[c.shopField].get<std::string>() != shop)
        throw ApiError::forbidden();
    const auto ukey = uniqueKeyOf(c, fields);
    if (ukey) {
        auto &probe = d.cached("SELECT 1 FROM records WHERE collection = ?1 AND shop = ?2 AND ukey = ?3 AND id <> ?4");
        probe.bindAll(std::string(c.name), shop, *ukey, id);
        const bool taken = probe.step();
        probe.reset();
        if (taken)
            throw ApiError::invalidField(c.uniqueField, "validation_not_unique", "Value must be unique.",
                                         "Failed to update record.");
    }
    if (clean.contains("payload"))
        checkDocumentPayload(c, fields);
    const std::string text = fields.dump();
    checkRecordSize(fields, text);
    chargeLocked(shop, qint64(text.size()) - before);
    const std::string now = formatRecordTime(_clock.next());
    auto &upd = d.cached("UPDATE records SET ukey = ?4, updated = ?5, data = ?6, unreadable = ?7, subset = ?8 "
                         "WHERE collection = ?1 AND id = ?2 AND shop = ?3");
    upd.bindAll(std::string(c.name), id, shop);
    bindOptional(upd, 4, ukey);
    upd.bind(5, now).bind(6, text).bind(7, stillUnreadable);
    bindOptional(upd, 8, subsetOf(c, fields));
    upd.run();
    return toRecord(c, id, created, now, fields);
}

RecordStore::BatchOutcome RecordStore::transact(const std::string &shop, const std::string &idempotencyKey,
                                                const std::function<base::Json(Batch &)> &work)
{
    if (shop.empty())
        throw ApiError::forbidden();
    std::lock_guard guard(_lock);
    base::Transaction tx(db());
    if (auto first = replayLocked(shop, idempotencyKey))
        return BatchOutcome{std::move(*first), true};
    Batch batch(*this, shop);
    base::Json outcome = work(batch);
    rememberLocked(shop, idempotencyKey, outcome);
    tx.commit();
    for (const ChangeEvent &e : batch._events)
        notify(*e.collection, shop, e.action.c_str(), e.record);
    return BatchOutcome{std::move(outcome), false};
}

namespace {

std::vector<base::Json> readBatchRecords(base::Statement &st, const CollectionSpec &c)
{
    std::vector<base::Json> out;
    while (st.step())
        out.push_back(toRecord(c, st.textStd(0), st.textStd(1), st.textStd(2), storedFields(st.textStd(3))));
    st.reset();
    return out;
}

} // namespace

std::optional<base::Json> RecordStore::Batch::get(const CollectionSpec &c, const std::string &id)
{
    auto &st = _store.db().cached(
            "SELECT id, created, updated, data FROM records WHERE collection = ?1 AND id = ?2 AND shop = ?3");
    st.bindAll(std::string(c.name), id, _shop);
    std::vector<base::Json> found = readBatchRecords(st, c);
    if (found.empty())
        return std::nullopt;
    return std::move(found.front());
}

std::vector<base::Json> RecordStore::Batch::all(const CollectionSpec &c)
{
    auto &st = _store.db().cached("SELECT id, created, updated, data FROM records WHERE collection = ?1 AND shop = ?2 "
                                  "AND unreadable = 0 ORDER BY created, id");
    st.bindAll(std::string(c.name), _shop);
    return readBatchRecords(st, c);
}

std::vector<base::Json> RecordStore::Batch::page(const CollectionSpec &c, qint64 offset, qint64 limit)
{
    auto &st = _store.db().cached("SELECT id, created, updated, data FROM records WHERE collection = ?1 AND shop = ?2 "
                                  "AND unreadable = 0 ORDER BY created, id LIMIT ?3 OFFSET ?4");
    st.bindAll(std::string(c.name), _shop, limit, offset);
    return readBatchRecords(st, c);
}

qint64 RecordStore::Batch::count(const CollectionSpec &c)
{
    auto &st = _store.db().cached("SELECT count(*) FROM records WHERE collection = ?1 AND shop = ?2 AND unreadable = 0");
    st.bindAll(std::string(c.name), _shop);
    const qint64 n = st.step() ? st.int64(0) : 0;
    st.reset();
    return n;
}

std::optional<base::Json> RecordStore::Batch::findUnique(const CollectionSpec &c, const std::string &key)
{
    auto &st = _store.db().cached(
            "SELECT id, created, updated, data FROM records WHERE collection = ?1 AND shop = ?2 AND ukey = ?3");
    st.bindAll(std::string(c.name), _shop, key);
    std::vector<base::Json> found = readBatchRecords(st, c);
    if (found.empty())
        return std::nullopt;
    return std::move(found.front());
}

std::vector<base::Json> RecordStore::Batch::matching(const CollectionSpec &c, const Filter &filter)
{
    // Equality on the subset field reads that set's rows alone (invariant 9).
    const std::optional<std::string> subset = c.subsetField ? filter.equalText(c.subsetField) : std::nullopt;
    auto &st = subset ? _store.db().cached("SELECT id, created, updated, data FROM records "
                                           "INDEXED BY records_by_subset WHERE collection = ?1 AND shop = ?2 "
                                           "AND subset = ?3 AND unreadable = 0 ORDER BY created, id")
                      : _store.db().cached("SELECT id, created, updated, data FROM records WHERE collection = ?1 "
                                           "AND shop = ?2 AND unreadable = 0 ORDER BY created, id");
    st.bindAll(std::string(c.name), _shop);
    if (subset)
        st.bind(3, *subset);
    std::vector<base::Json> out;
    while (st.step()) {
        base::Json rec = toRecord(c, st.textStd(0), st.textStd(1), st.textStd(2), storedFields(st.textStd(3)));
        if (filter.matches(rec))
            out.push_back(std::move(rec));
    }
    st.reset();
    return out;
}

std::vector<base::Json> RecordStore::Batch::after(const CollectionSpec &c, const std::string &updated,
                                                  const std::string &id)
{
    auto &st = _store.db().cached("SELECT id, created, updated, data FROM records WHERE collection = ?1 AND shop = ?2 "
                                  "AND unreadable = 0 AND (updated > ?3 OR (updated = ?3 AND id > ?4)) ORDER BY updated, id");
    st.bindAll(std::string(c.name), _shop, updated, id);
    return readBatchRecords(st, c);
}

base::Json RecordStore::Batch::create(const CollectionSpec &c, base::Json fields)
{
    if (!fields.is_object())
        throw ApiError::badRequest("Failed to create record.");
    stripReserved(c, fields);
    base::Json record = _store.insertLocked(c, _shop, std::move(fields), {});
    _events.push_back(ChangeEvent{&c, _shop, "create", record});
    return record;
}

base::Json RecordStore::Batch::update(const CollectionSpec &c, const std::string &id, const base::Json &changes)
{
    bool unreadable = false;
    base::Json record = _store.updateLocked(c, _shop, id, changes, std::nullopt, &unreadable);
    if (!unreadable)
        _events.push_back(ChangeEvent{&c, _shop, "update", record});
    return record;
}

base::Json RecordStore::remove(const CollectionSpec &c, const std::string &shop, const std::string &id)
{
    std::lock_guard guard(_lock);
    base::Database &d = db();
    base::Transaction tx(d);
    auto &st = d.cached("SELECT created, updated, data FROM records WHERE collection = ?1 AND id = ?2 AND shop = ?3");
    st.bindAll(std::string(c.name), id, shop);
    if (!st.step()) {
        st.reset();
        throw ApiError::notFound();
    }
    const qint64 stored = qint64(st.textStd(2).size());
    base::Json record = toRecord(c, id, st.textStd(0), st.textStd(1), storedFields(st.textStd(2)));
    st.reset();
    auto &del = d.cached("DELETE FROM records WHERE collection = ?1 AND id = ?2 AND shop = ?3");
    del.bindAll(std::string(c.name), id, shop);
    del.run();
    chargeLocked(shop, -stored);
    if (c.auth) {
        auto &cred = d.cached("DELETE FROM credentials WHERE user_id = ?1");
        cred.bindAll(id);
        cred.run();
        auto &seen = d.cached("DELETE FROM sign_ins WHERE user_id = ?1");
        seen.bindAll(id);
        seen.run();
    }
    tx.commit();
    notify(c, shop, "delete", record);
    return record;
}

std::unique_ptr<base::Database> RecordStore::takeReader()
{
    {
        std::lock_guard guard(_readersLock);
        if (_closed)
            throw ApiError(503, "The server is shutting down.");
        if (!_readers.empty()) {
            auto r = std::move(_readers.back());
            _readers.pop_back();
            return r;
        }
    }
    return std::make_unique<base::Database>(_path, base::Database::Mode::ReadOnly);
}

void RecordStore::giveBack(std::unique_ptr<base::Database> reader)
{
    std::lock_guard guard(_readersLock);
    if (!_closed && _readers.size() < kIdleReaders)
        _readers.push_back(std::move(reader));
}

namespace {

// A stored row as read by a list, its fields still as text.
struct StoredRow
{
    std::string id, created, updated, data;
};

// The fields a list can judge a row by without reading its stored fields: the row's own
// columns, which toRecord() puts into every record unchanged (a record's shop field always
// names the shop of its row).
const std::vector<std::string_view> &columnFields(const CollectionSpec &c)
{
    static const std::vector<std::string_view> shop = {"id", "created", "updated", "collectionId", "collectionName", "shop"};
    static const std::vector<std::string_view> shopId = {"id", "created", "updated", "collectionId", "collectionName", "shopId"};
    return std::string_view(c.shopField) == "shopId" ? shopId : shop;
}

// The columns of a list of one set (invariant 9): every row it reads holds the subset field
// as the set's text, so that field is judged from the row as well.
std::vector<std::string_view> subsetColumnFields(const CollectionSpec &c)
{
    std::vector<std::string_view> fields = columnFields(c);
    fields.push_back(c.subsetField);
    return fields;
}

// The record a row is judged by from its columns, made once per list and filled in for each
// row (setRowColumns). `subset`, when given, is the text every row of the list holds in the
// subset field.
base::Json columnRecord(const CollectionSpec &c, const std::string &shop, const std::optional<std::string> &subset)
{
    base::Json r = base::Json::object();
    r["collectionId"] = c.id;
    r["collectionName"] = c.name;
    r["id"] = "";
    r[c.shopField] = shop;
    if (subset)
        r[c.subsetField] = *subset;
    r["created"] = "";
    r["updated"] = "";
    return r;
}

void setRowColumns(base::Json &record, const StoredRow &row)
{
    record["id"] = row.id;
    record["created"] = row.created;
    record["updated"] = row.updated;
}

bool sortsOnColumns(const SortOrder &sort, const std::vector<std::string_view> &columns)
{
    for (const SortOrder::Key &k : sort.keys())
        if (k.path.size() != 1 || std::find(columns.begin(), columns.end(), k.path.front()) == columns.end())
            return false;
    return true;
}

} // namespace

ListPage RecordStore::list(const ListQuery &q)
{
    const CollectionSpec &c = *q.collection;
    const bool indexOrder = q.sort.empty() || q.sort.followsUpdatedIndex();
    const qint64 perPage = std::max(1, q.perPage);
    const qint64 offset = qint64(std::max(1, q.page) - 1) * perPage;
    ListPage page;

    // Every record of the list is in the shop asked for: a filter naming another shop
    // matches nothing, and no row needs reading to say so.
    if (const auto shop = q.filter.equalText(c.shopField); shop && *shop != q.shop) {
        page.totalItems = q.skipTotal ? -1 : 0;
        return page;
    }
    // A cursor filter bounds `updated` from below: the scan starts there in the index.
    const std::string bound = q.filter.lowerBound("updated").value_or(std::string());
    // Equality on the unique field reads the one row the unique index names. The rows
    // stored with that key are all the filter can match (equalText), and it still decides.
    const std::optional<std::string> unique =
            c.uniqueField ? q.filter.equalText(c.uniqueField) : std::nullopt;
    // Else equality on the subset field reads that set's rows alone, from their index
    // (invariant 9); the filter still decides.
    const std::optional<std::string> subset =
            !unique && c.subsetField ? q.filter.equalText(c.subsetField) : std::nullopt;
    // A filter and sort on the row's columns alone judge rows before their stored fields
    // are read: only the rows a page returns are decoded.
    const std::vector<std::string_view> columns = subset ? subsetColumnFields(c) : columnFields(c);
    const bool byColumns = q.filter.readsOnly(columns) && (indexOrder || sortsOnColumns(q.sort, columns));
    // A set's rows judged by their columns are judged from the set's index alone, without
    // reading the rows: the page's rows are read by id afterwards.
    const bool indexOnly = subset && byColumns;
    // Invariant 5: only the first page of the index order is cut by size. Pages after it are
    // counted by records, so a client paging by number never loses one between two pages.
    const bool sizeBound = indexOrder && q.page <= 1;

    // Lists read on a connection of their own, outside the store's lock: one statement sees
    // one snapshot of the database (WAL), which is a prefix of the commit order, so the
    // cursor rule above holds, and no write or other list waits while this one filters and
    // sorts however costly its filter is. A sorted list, and one judged from an index alone,
    // read their page's rows by id afterwards, in the same read transaction, so they still
    // see one snapshot.
    std::unique_ptr<base::Database> reader = takeReader();
    auto returnReader = qScopeGuard([&] { giveBack(std::move(reader)); });
    if (!indexOrder || indexOnly)
        reader->exec("BEGIN");
    auto endRead = qScopeGuard([&] {
        if (reader && reader->inTransaction())
            reader->exec("ROLLBACK");
    });

    // Invariant 6: a sort holds each matched row's keys (capped) and its id, never its fields.
    struct Sorted
    {
        std::vector<SortOrder::Value> keys;
        std::string id;
    };
    std::vector<Sorted> matched;
    qint64 held = 0; // bytes the sort holds now
    auto noteHeld = [&](qint64 transient) { page.peakHeldBytes = std::max(page.peakHeldBytes, held + transient); };
    auto full = [&](const StoredRow &row) {
        return toRecord(c, row.id, row.created, row.updated, storedFields(row.data));
    };
    qint64 count = 0;
    qint64 pageBytes = 0;
    qint64 pageValues = 0;
    bool cut = false;
    // False when the page is not empty and `rec` would take it past the size bounds.
    auto fits = [&](const base::Json &rec, qint64 bytes) {
        const qint64 values = qint64(countJsonValues(rec));
        if (!page.items.empty() && (pageBytes + bytes > kPageBytes || pageValues + values > kPageValues))
            return false;
        pageBytes += bytes;
        pageValues += values;
        return true;
    };
    base::Statement &st = unique
            ? reader->cached("SELECT id, created, updated, data FROM records WHERE collection = ?1 AND shop = ?2 "
                             "AND ukey = ?4 AND updated >= ?3 AND unreadable = 0 ORDER BY updated, id")
            : indexOnly
            ? reader->cached("SELECT id, created, updated FROM records INDEXED BY records_by_subset "
                             "WHERE collection = ?1 AND shop = ?2 AND subset = ?4 AND unreadable = 0 "
                             "AND updated >= ?3 ORDER BY updated, id")
            : subset
            ? reader->cached("SELECT id, created, updated, data FROM records INDEXED BY records_by_subset "
                             "WHERE collection = ?1 AND shop = ?2 AND subset = ?4 AND unreadable = 0 "
                             "AND updated >= ?3 ORDER BY updated, id")
            : reader->cached("SELECT id, created, updated, data FROM records "
                             "WHERE collection = ?1 AND shop = ?2 AND updated >= ?3 AND unreadable = 0 "
                             "ORDER BY updated, id");
    st.bindAll(std::string(c.name), q.shop, bound);
    if (unique)
        st.bind(4, *unique);
    else if (subset)
        st.bind(4, *subset);
    auto resetStatement = qScopeGuard([&] { st.reset(); });
    base::Statement &one = reader->cached(
            "SELECT id, created, updated, data FROM records WHERE collection = ?1 AND id = ?2 AND shop = ?3");
    auto resetOne = qScopeGuard([&] { one.reset(); });
    // The stored fields of a row judged by its columns, once a page takes it.
    auto readFields = [&](StoredRow &row) {
        if (!indexOnly) {
            row.data = st.textStd(3);
            return;
        }
        one.bindAll(std::string(c.name), row.id, q.shop);
        const bool found = one.step();
        if (found)
            row.data = one.textStd(3);
        one.reset();
        if (!found) // the read transaction keeps every row its scan saw
            throw std::runtime_error("a listed record left the list's snapshot");
    };
    base::Json judged = byColumns ? columnRecord(c, q.shop, subset) : base::Json();
    while (st.step()) {
        // A row judged by its columns has its stored fields copied only once a page takes it.
        StoredRow row{st.textStd(0), st.textStd(1), st.textStd(2), byColumns ? std::string() : st.textStd(3)};
        const auto rowBytes = [&row] {
            return qint64(row.data.size() + row.id.size() + row.created.size() + row.updated.size());
        };
        noteHeld(rowBytes());
        base::Json decoded;
        if (byColumns)
            setRowColumns(judged, row);
        else
            decoded = full(row);
        const base::Json &rec = byColumns ? judged : decoded;
        if (!q.filter.matches(rec))
            continue;
        if (!indexOrder) {
            Sorted m{q.sort.keysOf(rec), std::move(row.id)};
            held += qint64(sizeof(Sorted) + m.id.size());
            for (const SortOrder::Value &v : m.keys)
                held += qint64(sizeof(SortOrder::Value) + v.text.size());
            noteHeld(0);
            matched.push_back(std::move(m));
            continue;
        }
        if (count >= offset && count < offset + perPage && !cut) {
            if (byColumns) {
                readFields(row);
                noteHeld(rowBytes());
            }
            base::Json item = byColumns ? full(row) : std::move(decoded);
            if (sizeBound && !fits(item, qint64(row.data.size()))) {
                cut = true;
                if (q.skipTotal)
                    break;
            } else {
                page.items.push_back(std::move(item));
            }
        }
        ++count;
        if (q.skipTotal && count >= offset + perPage)
            break;
    }
    st.reset();
    if (!indexOrder) {
        std::stable_sort(matched.begin(), matched.end(),
                         [&](const Sorted &a, const Sorted &b) { return q.sort.less(a.keys, b.keys); });
        count = qint64(matched.size());
        for (qint64 i = offset; i < count && i < offset + perPage; ++i) {
            one.bindAll(std::string(c.name), matched[size_t(i)].id, q.shop);
            if (one.step())
                page.items.push_back(full(StoredRow{one.textStd(0), one.textStd(1), one.textStd(2), one.textStd(3)}));
            one.reset();
        }
    }
    page.totalItems = q.skipTotal ? -1 : count;
    return page;
}

base::Json RecordStore::createAccount(base::Json fields, const std::string &emailKey, const std::string &passwordHash,
                                      const std::string &shop)
{
    const CollectionSpec &c = usersCollection();
    stripReserved(c, fields);
    std::lock_guard guard(_lock);
    base::Database &d = db();
    base::Transaction tx(d);
    auto &probe = d.cached("SELECT 1 FROM credentials WHERE email_key = ?1");
    probe.bindAll(emailKey);
    const bool taken = probe.step();
    probe.reset();
    if (taken)
        throw ApiError::invalidField("email", "validation_not_unique", "The email is invalid or already in use.",
                                     "Failed to create record.");
    base::Json record = insertLocked(c, shop, std::move(fields), {});
    auto &cred = d.cached("INSERT INTO credentials (user_id, email_key, password_hash) VALUES (?1, ?2, ?3)");
    cred.bindAll(record["id"].get<std::string>(), emailKey, passwordHash);
    cred.run();
    tx.commit();
    notify(c, record[c.shopField].get<std::string>(), "create", record);
    return record;
}

std::vector<base::Json> RecordStore::allAccounts()
{
    const CollectionSpec &c = usersCollection();
    std::lock_guard guard(_lock);
    auto &st = db().cached("SELECT id, created, updated, data FROM records WHERE collection = ?1 ORDER BY created, id");
    st.bindAll(std::string(c.name));
    std::vector<base::Json> out;
    while (st.step())
        out.push_back(toRecord(c, st.textStd(0), st.textStd(1), st.textStd(2), storedFields(st.textStd(3))));
    st.reset();
    return out;
}

qint64 RecordStore::countRecords(const CollectionSpec &c, const std::string &shop)
{
    std::lock_guard guard(_lock);
    auto &st = db().cached("SELECT COUNT(*) FROM records WHERE collection = ?1 AND shop = ?2");
    st.bindAll(std::string(c.name), shop);
    const qint64 n = st.step() ? st.int64(0) : 0;
    st.reset();
    return n;
}

qint64 RecordStore::countShopRecords(const std::string &shop)
{
    std::lock_guard guard(_lock);
    auto &st = db().cached("SELECT COUNT(*) FROM records WHERE shop = ?1 AND collection <> ?2");
    st.bindAll(shop, std::string(usersCollection().name));
    const qint64 n = st.step() ? st.int64(0) : 0;
    st.reset();
    return n;
}

void RecordStore::purgeShops(const std::vector<std::string> &shops)
{
    std::lock_guard guard(_lock);
    base::Database &d = db();
    base::Transaction tx(d);
    std::vector<ChangeEvent> gone;
    for (const std::string &shop : shops) {
        auto &st = d.cached("SELECT collection, id, created, updated, data FROM records WHERE shop = ?1");
        st.bindAll(shop);
        while (st.step()) {
            const CollectionSpec *c = findCollection(st.textStd(0));
            if (c)
                gone.push_back(ChangeEvent{c, shop, "delete",
                                           toRecord(*c, st.textStd(1), st.textStd(2), st.textStd(3),
                                                    storedFields(st.textStd(4)))});
        }
        st.reset();
        auto &cred = d.cached("DELETE FROM credentials WHERE user_id IN "
                              "(SELECT id FROM records WHERE collection = ?1 AND shop = ?2)");
        cred.bindAll(std::string(usersCollection().name), shop);
        cred.run();
        auto &seen = d.cached("DELETE FROM sign_ins WHERE user_id IN "
                              "(SELECT id FROM records WHERE collection = ?1 AND shop = ?2)");
        seen.bindAll(std::string(usersCollection().name), shop);
        seen.run();
        auto &del = d.cached("DELETE FROM records WHERE shop = ?1");
        del.bindAll(shop);
        del.run();
        auto &keys = d.cached("DELETE FROM idempotency_keys WHERE shop = ?1");
        keys.bindAll(shop);
        keys.run();
    }
    tx.commit();
    for (const std::string &shop : shops)
        _shopBytes.erase(shop);
    for (const ChangeEvent &e : gone)
        notify(*e.collection, e.shop, "delete", e.record);
}

void RecordStore::noteSignIn(const std::string &userId, qint64 ms)
{
    std::lock_guard guard(_lock);
    auto &st = db().cached("INSERT INTO sign_ins (user_id, last_ms) VALUES (?1, ?2) "
                           "ON CONFLICT (user_id) DO UPDATE SET last_ms = excluded.last_ms");
    st.bindAll(userId, ms);
    st.run();
}

std::map<std::string, qint64> RecordStore::lastSignIns()
{
    std::lock_guard guard(_lock);
    auto &st = db().cached("SELECT user_id, last_ms FROM sign_ins");
    std::map<std::string, qint64> out;
    while (st.step())
        out[st.textStd(0)] = st.int64(1);
    st.reset();
    return out;
}

std::optional<Credential> RecordStore::credential(const std::string &emailKey)
{
    std::lock_guard guard(_lock);
    auto &st = db().cached("SELECT user_id, password_hash FROM credentials WHERE email_key = ?1");
    st.bindAll(emailKey);
    std::optional<Credential> out;
    if (st.step())
        out = Credential{st.textStd(0), st.textStd(1)};
    st.reset();
    return out;
}

void RecordStore::close()
{
    {
        std::lock_guard guard(_readersLock);
        _closed = true;
        _readers.clear();
    }
    stopCheckpoints();
    std::lock_guard guard(_lock);
    _db.reset();
}

} // namespace server
