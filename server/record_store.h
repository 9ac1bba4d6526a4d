#pragma once

// The server's records, in one SQLite file. Every collection shares one table; a record is its
// id, its shop, its times and its fields as JSON text. Thread-safe: one writing connection,
// one lock, and every write is a transaction under that lock; lists read on connections of
// their own, outside the lock (see list()). Creates and updates that arrive while another
// write commits share the next commit (a group): each runs in a savepoint of the group's
// transaction, so a refused one leaves the others of its group standing, and each caller is
// answered only once the group's commit is done. The WAL is checkpointed by a thread of its own,
// never on a writer's path; only a WAL that writes without pause kept from starting over makes
// the writes wait, under the lock, while that thread starts it over. Accounts and records
// looked up by id alone are read outside the lock, as lists are. The lock keeps these invariants:
//  1. `updated` grows strictly with commit order across the whole server (UpdateClock), so a
//     client that read everything up to (updated, id) never misses a later commit.
//  2. A record's unique key is unique within its shop, checked and written atomically.
//  3. The change listener hears commits in commit order (realtime events follow it).
//  4. A write made under an idempotency key stores the key and its outcome in the write's own
//     transaction: a repeat of the key in the same shop returns that outcome and writes
//     nothing, also after a restart. Keys are kept kIdempotencyKeepMs (pruned as new ones
//     come); only successful writes keep their key, so a refused one can be tried again.
//  5. The first page of a list in (updated, id) order, the page a cursor reader asks for,
//     holds at most kPageBytes of stored fields and kPageValues JSON values, and at least one
//     record, whatever `perPage` says: with the request limits (request_body.h) a page always
//     fits a client's reply limits, however large the records a shop's devices wrote.
//  6. A sorted list holds, per matched record, its sort keys (each capped, see SortOrder) and
//     its id, and reads the fields of the page's records only after the sort: the memory of
//     one list does not grow with the size of the records it sorts.
//  7. A `docs` record's `payload` is a map or the JSON text of one (400 otherwise), whoever
//     writes it: every device decodes the shop's documents from it.
//  8. A document stored before invariant 7 held, with a payload no device can read, is kept
//     (a delete would spread to the good copies devices hold) but marked unreadable: lists,
//     cursor pages, served(), the batch's lists and change events leave it out as if it were
//     not there, so a cursor moves past it. A write that gives it a payload clears the mark;
//     a create under its unique key (a device that never received it) is such a write.
//     get() and the batch's get() and findUnique() still see it, for the write paths.
//  9. A row's `subset` column holds its record's subset field (CollectionSpec) when that is a
//     text, and is NULL otherwise, after every write and from the first open of an older
//     file: a filter naming the set by its text (a shop's products among its documents)
//     lists and counts that set's rows from the index, never decoding the others.
// Access rules are the callers'; the store only ever reads or writes inside the shop given.

#include "base/json.h"
#include "server/filter.h"
#include "server/sort_order.h"
#include "server/update_clock.h"

#include <QString>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;

namespace base {
class Clock;
class Database;
} // namespace base

namespace server {

struct CollectionSpec;

struct ChangeEvent
{
    const CollectionSpec *collection = nullptr;
    std::string shop;
    std::string action; // "create", "update" or "delete"
    base::Json record;
};

struct ListQuery
{
    const CollectionSpec *collection = nullptr;
    std::string shop;
    Filter filter;
    SortOrder sort;
    int page = 1;
    int perPage = 30;
    bool skipTotal = false;
};

struct ListPage
{
    std::vector<base::Json> items;
    qint64 totalItems = -1; // -1 when the count was skipped
    // The most bytes of rows and sort keys the list held at once while it read and sorted,
    // the page it returns aside (invariant 6).
    qint64 peakHeldBytes = 0;
};

struct UnreadableRecord
{
    std::string collection, shop, id;
};

struct Credential
{
    std::string userId;
    std::string passwordHash;
};

class RecordStore
{
public:
    using Listener = std::function<void(const ChangeEvent &)>;
    class Batch;

    // Opens (creating when needed) the database at `path`. Throws base::SqlError.
    RecordStore(const QString &path, const base::Clock &clock);
    // The clock given at construction.
    const base::Clock &clock() const { return _wall; }
    ~RecordStore();

    // Called under the write lock right after each commit; must be quick and must not call
    // back into the store.
    void setListener(Listener listener);

    static constexpr qint64 kIdempotencyKeepMs = 7LL * 24 * 3600 * 1000;
    // Size bounds of a first page (invariant 5), well inside a client's 64 MB and 500,000
    // values per reply.
    static constexpr qint64 kPageBytes = 16LL * 1024 * 1024;
    static constexpr qint64 kPageValues = 400000;

    // Throws ApiError: 400 `validation_not_unique` on the unique field or a taken id. With
    // `idempotencyKey`, a key already used in the shop returns its first outcome (invariant 4).
    base::Json create(const CollectionSpec &c, const std::string &shop, base::Json fields, const std::string &id = {},
                      const std::string &idempotencyKey = {});
    // Several records in one transaction; an id already stored in the same shop is skipped
    // (a batch sent again after a lost reply). Returns how many were stored.
    int createBatch(const CollectionSpec &c, const std::string &shop,
                    std::vector<std::pair<std::string, base::Json>> records);
    std::optional<base::Json> get(const CollectionSpec &c, const std::string &shop, const std::string &id);
    // get() as a device is answered: nullopt for a record marked unreadable (invariant 8).
    std::optional<base::Json> served(const CollectionSpec &c, const std::string &shop, const std::string &id);
    // The records marked unreadable, at most `limit` of them, and how many there are: the
    // operator's way to find them (the server names them in its log at start).
    std::vector<UnreadableRecord> unreadableRecords(size_t limit, qint64 *total = nullptr);
    // Lays `changes` over the stored fields. Throws ApiError 404, or 400 on the unique field.
    // With `ifUpdated`, throws ApiError 412 unless the record's `updated` is still that text,
    // checked under the write lock: a client that read a record and writes back a value
    // computed from it loses no change made in between.
    base::Json update(const CollectionSpec &c, const std::string &shop, const std::string &id,
                      const base::Json &changes, const std::optional<std::string> &ifUpdated = {},
                      const std::string &idempotencyKey = {});
    // Throws ApiError 404. Returns the record as it was.
    base::Json remove(const CollectionSpec &c, const std::string &shop, const std::string &id);
    ListPage list(const ListQuery &query);

    // Accounts: the public record lives in `users`, the password hash in a table of its own,
    // both written in one transaction. `shop` empty: the account's own id becomes its shop.
    // Throws ApiError 400 `validation_not_unique` on `email` when the e-mail is taken.
    base::Json createAccount(base::Json fields, const std::string &emailKey, const std::string &passwordHash,
                             const std::string &shop);
    std::optional<Credential> credential(const std::string &emailKey);
    // A record in any shop: token holders are looked up before their shop is known, and
    // stored files are served by record id.
    std::optional<base::Json> find(const CollectionSpec &c, const std::string &id);
    std::optional<base::Json> findUser(const std::string &id);

    // Across shops, for the vendor console: every account of every shop in creation order;
    // how many records of `c` a shop holds; and how many it holds of every collection but
    // the accounts.
    std::vector<base::Json> allAccounts();
    qint64 countRecords(const CollectionSpec &c, const std::string &shop);
    qint64 countShopRecords(const std::string &shop);
    // Removes every record, account and credential of `shops` in one transaction; each
    // removed record is heard by the listener as a delete.
    void purgeShops(const std::vector<std::string> &shops);
    // When each account last signed in (epoch ms), kept beside the records: noting it
    // changes no record, so no client hears of it.
    void noteSignIn(const std::string &userId, qint64 ms);
    std::map<std::string, qint64> lastSignIns();

    // Stored bytes of one shop's records, and the most a shop may store: a write that would
    // take its shop past the quota is refused (507) before anything is written; removals and
    // writes that shrink are always taken.
    static constexpr qint64 kDefaultShopQuota = 2LL * 1024 * 1024 * 1024;
    void setShopQuota(qint64 bytes);
    qint64 shopBytes(const std::string &shop);

    // Several reads and writes of one shop as one transaction under the write lock: `work`
    // reads and writes through the batch and returns the outcome, which is kept under
    // `idempotencyKey` (when not empty) in the same transaction. A key already used in the
    // shop returns its first outcome with `replayed` set and runs nothing. A throw from
    // `work` writes nothing. Listeners hear the batch's writes after the commit.
    struct BatchOutcome
    {
        base::Json outcome;
        bool replayed = false;
    };
    BatchOutcome transact(const std::string &shop, const std::string &idempotencyKey,
                          const std::function<base::Json(Batch &)> &work);

    // Creates and updates asked for and not yet answered: those waiting for a group and those
    // of the group committing.
    int unansweredWrites();

    // Ends all access; later calls answer 503. Used on shutdown so no write is half-done.
    void close();

private:
    // One record by id; with `readableOnly`, none when it is kept unreadable.
    std::optional<base::Json> readOne(
            const CollectionSpec &c, const std::string &shop, const std::string &id, bool readableOnly);
    struct GroupedWrite;
    using GroupedWork = std::function<base::Json(std::vector<ChangeEvent> &)>;
    // Runs `work` under the write lock inside the transaction of the group it joins, and
    // returns once that group committed; rethrows what `work` threw (its savepoint rolled
    // back) or what failed the commit (then nothing of the group is stored). The listener
    // hears the events `work` adds after the commit.
    base::Json writeInGroup(const GroupedWork &work);
    void commitGroup(const std::vector<GroupedWrite *> &group) noexcept;
    void startCheckpoints();
    void stopCheckpoints();
    void checkpointLoop();
    static int walCommitted(void *store, sqlite3 *db, const char *name, int pages);

    // `unreadable`, when given, is set when the record stays marked unreadable (invariant 8).
    base::Json updateLocked(const CollectionSpec &c, const std::string &shop, const std::string &id,
                            const base::Json &changes, const std::optional<std::string> &ifUpdated,
                            bool *unreadable = nullptr);
    void markUnreadableRecords();
    void fillSubsets();
    // The id of the record kept unreadable under the unique key `fields` name, if any.
    std::optional<std::string> unreadableHolderLocked(const CollectionSpec &c, const std::string &shop,
                                                      const base::Json &fields);
    base::Database &db();
    void notify(const CollectionSpec &c, const std::string &shop, const char *action, const base::Json &record);
    std::optional<base::Json> replayLocked(const std::string &shop, const std::string &key);
    void rememberLocked(const std::string &shop, const std::string &key, const base::Json &outcome);
    qint64 shopBytesLocked(const std::string &shop);
    // Adds `delta` bytes to the shop's stored figure; throws ApiError 507 when growing it past
    // the quota.
    void chargeLocked(const std::string &shop, qint64 delta);
    base::Json insertLocked(const CollectionSpec &c, const std::string &shop, base::Json fields, std::string id);

    std::unique_ptr<base::Database> takeReader();
    void giveBack(std::unique_ptr<base::Database> reader);

    static constexpr size_t kIdleReaders = 8;

    std::mutex _lock;
    std::unique_ptr<base::Database> _db;
    QString _path;
    std::mutex _readersLock;
    std::vector<std::unique_ptr<base::Database>> _readers; // idle read-only connections
    bool _closed = false;
    const base::Clock &_wall;
    UpdateClock _clock;
    Listener _listener;
    std::map<std::string, qint64> _shopBytes; // under _lock, read from the file on first use
    qint64 _shopQuota = kDefaultShopQuota;

    // The group being committed and the writes waiting for the next one.
    std::mutex _groupLock;
    std::condition_variable _groupDone;
    std::vector<GroupedWrite *> _waiting;
    bool _committing = false;
    int _unanswered = 0;

    // The checkpointing thread, woken when the WAL grew past kCheckpointPages since the last
    // checkpoint.
    static constexpr int kCheckpointPages = 1000;
    std::mutex _checkpointLock;
    std::condition_variable _checkpointWanted;
    bool _checkpointDue = false;
    bool _checkpointStop = false;
    std::thread _checkpointer;
};

// The reads and writes of one transact() call, all inside its shop. Valid only inside `work`.
class RecordStore::Batch
{
public:
    std::optional<base::Json> get(const CollectionSpec &c, const std::string &id);
    // Every record of the collection, oldest first (by `created`, then id).
    std::vector<base::Json> all(const CollectionSpec &c);
    // `limit` records from `offset` in the order of all(), and how many there are.
    std::vector<base::Json> page(const CollectionSpec &c, qint64 offset, qint64 limit);
    qint64 count(const CollectionSpec &c);
    // The record stored under the collection's unique key `key`.
    std::optional<base::Json> findUnique(const CollectionSpec &c, const std::string &key);
    // Records the filter matches, oldest first.
    std::vector<base::Json> matching(const CollectionSpec &c, const Filter &filter);
    // Records whose (updated, id) comes after the given pair, in that order.
    std::vector<base::Json> after(const CollectionSpec &c, const std::string &updated, const std::string &id);
    base::Json create(const CollectionSpec &c, base::Json fields);
    base::Json update(const CollectionSpec &c, const std::string &id, const base::Json &changes);
    const std::string &shop() const { return _shop; }

private:
    friend class RecordStore;
    Batch(RecordStore &store, std::string shop) : _store(store), _shop(std::move(shop)) {}
    RecordStore &_store;
    std::string _shop;
    std::vector<ChangeEvent> _events;
};

} // namespace server
