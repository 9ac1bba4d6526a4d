#pragma once

// Copies the store's write-ahead log back into its file on a thread of its own. SQLite does
// that copy, and the flush of the file to the disk after it, inside the commit that grows the
// log past its mark (kPages): a pause of tens of milliseconds on a busy disk, taken by
// whichever write on the event loop happened to cross the mark (a sale, a pulled page).
// Installed on the loop's connection, the checkpointer takes the place of SQLite's automatic
// checkpoint: a commit past the mark only asks the worker, which copies over a connection of
// its own. The copy is passive: it never waits for, nor holds up, a reader or a writer of the
// loop's connection, and copies only what no reader still needs; a later request copies the
// rest. The log is as durable as before; only where its pages are copied back moved.
//
// A loop's connection that does not flush (its synchronous setting OFF: a store set not to
// wait for the disk) has no flush to keep off the loop, and the copy is then the commit's own,
// as SQLite's is: copied in the commit, the log is whole in the file when the next write
// starts, which starts it over. Handed to the worker, the copy of writes without a pause stayed
// incomplete whenever the next write started, the log grew to eight times the mark, and the
// loop paid more for asking and for writing an ever longer log than for the copy itself.
//
// A worker that cannot open its connection leaves the copies to the commits, as SQLite would.
// The end waits for a copy under way, before the loop's connection closes.

#include <QString>
#include <QThreadPool>

#include <atomic>
#include <memory>

struct sqlite3;

namespace base {
class Database;
}

namespace local_core {

class WalCheckpointer
{
public:
    static constexpr int kPages = 1000; // SQLite's own mark for its automatic checkpoint

    // `db` is the loop's connection to the file at `path`, in WAL mode; it must outlive this.
    WalCheckpointer(sqlite3 *db, QString path);
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer &) = delete;
    WalCheckpointer &operator=(const WalCheckpointer &) = delete;

    // Copies the worker made, and waits for the one under way (for tests).
    int copies() const { return _copies.load(); }
    void waitIdle();

private:
    static int onCommit(void *self, sqlite3 *db, const char *name, int pages);
    void copy();

    sqlite3 *_db;
    QString _path;
    std::atomic<bool> _asked{false};
    std::atomic<bool> _failed{false}; // the worker could not open its connection
    std::atomic<int> _copies{0};
    std::unique_ptr<base::Database> _own; // the worker's connection; touched by its tasks only
    QThreadPool _worker;
};

} // namespace local_core
