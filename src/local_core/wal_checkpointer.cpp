#include "local_core/wal_checkpointer.h"

#include "base/sqlite.h"

#include <QDebug>

#include <sqlite3.h>

namespace local_core {

namespace {

// Past this many pages the log is copied in the commit, as SQLite does at its own mark. The
// worker copies while the loop goes on writing, so under writes without a pause its copy can
// stay incomplete whenever the next write starts, and only a complete copy lets that write
// start the log over: the log then grows by every page written for as long as the writes last
// (over a gigabyte in a minute of saves). A copy in the commit is complete before the next write.
constexpr int kLogRestartPages = 8 * WalCheckpointer::kPages;

// Whether the connection flushes to the disk: its synchronous setting is not OFF. A commit's
// hook may run statements on its connection. When the setting cannot be read, it flushes.
bool loopFlushes(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA synchronous", -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return true;
    }
    const bool flushes = sqlite3_step(st) != SQLITE_ROW || sqlite3_column_int(st, 0) != 0;
    sqlite3_finalize(st);
    return flushes;
}

} // namespace

WalCheckpointer::WalCheckpointer(sqlite3 *db, QString path) : _db(db), _path(std::move(path))
{
    _worker.setMaxThreadCount(1);
    sqlite3_wal_hook(_db, &WalCheckpointer::onCommit, this);
}

WalCheckpointer::~WalCheckpointer()
{
    sqlite3_wal_hook(_db, nullptr, nullptr);
    _worker.waitForDone();
    _own.reset();
}

void WalCheckpointer::waitIdle()
{
    _worker.waitForDone();
}

int WalCheckpointer::onCommit(void *self, sqlite3 *db, const char *name, int pages)
{
    auto *me = static_cast<WalCheckpointer *>(self);
    if (pages < kPages)
        return SQLITE_OK;
    if (me->_failed.load()) {
        // What SQLite's own hook does: a passive copy in the commit.
        sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        return SQLITE_OK;
    }
    if (pages >= kLogRestartPages) {
        // The same copy, once the worker's is over: two copies at once cannot both run.
        me->_worker.waitForDone();
        sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        return SQLITE_OK;
    }
    if (me->_asked.load())
        return SQLITE_OK; // a copy is on its way; only this thread sets the flag
    if (!loopFlushes(db)) {
        // No flush to keep off the loop: the copy is the commit's own, as SQLite's is.
        sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        return SQLITE_OK;
    }
    me->_asked.store(true);
    me->_worker.start([me] { me->copy(); });
    return SQLITE_OK;
}

void WalCheckpointer::copy()
{
    // Cleared first: a commit past the mark while this copy runs asks for one more.
    _asked.store(false);
    try {
        if (!_own) {
            _own = std::make_unique<base::Database>(_path);
            // The copy flushes the file to the disk, as the loop's connection would.
            _own->exec("PRAGMA synchronous = FULL");
        }
    } catch (const base::SqlError &e) {
        qWarning().noquote() << "store: the write-ahead log is copied back by the commits:"
                             << e.message() << e.detail();
        _own.reset();
        _failed.store(true);
        return;
    }
    const int rc = sqlite3_wal_checkpoint_v2(
            _own->handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc == SQLITE_OK)
        _copies.fetch_add(1);
    else if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
        qWarning().noquote() << "store: copying the write-ahead log back failed:"
                             << QString::fromUtf8(sqlite3_errstr(rc));
}

} // namespace local_core
