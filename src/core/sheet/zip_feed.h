#pragma once

// Entries of an archive inflated ahead on a thread of their own, in a given order, and handed
// in pieces to the thread that reads them, so the reading of one entry's first bytes overlaps
// the inflation of the rest (and whatever the reading thread does before it). When the reading
// thread finds no piece waiting and the feed's thread is not inflating one just then (it has
// not started yet, say), it inflates the next piece itself rather than wait; only a piece the
// feed's thread is inflating is waited for, which on a machine with no core to spare may take
// a scheduler's turn. The bounds are the archive's own (zip_archive.h), counted together with
// the reader the feed was opened from; the pieces waiting to be taken are capped too. A
// refusal on the feed's thread comes back to the reading thread as the same exception at its
// next take (or check()); the feed's destruction stops its thread within a piece and joins it.

#include "core/sheet/zip_archive.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace core {

class ZipFeed
{
public:
    struct Tuning
    {
        qsizetype pieceBytes = 256 * 1024;
        qint64 maxWaitingBytes = 16LL * 1024 * 1024; // inflated and not yet taken
    };

    // Starts inflating `names` (entries `zip` holds), in that order. Throws std::system_error
    // when no thread can be started.
    ZipFeed(const ZipReader &zip, std::vector<QString> names, Tuning tuning);
    ~ZipFeed();
    ZipFeed(const ZipFeed &) = delete;
    ZipFeed &operator=(const ZipFeed &) = delete;

    // Appends to `into` the pieces of entry `index` (of `names`) that have arrived; with `wait`,
    // first waits until at least one more has or the entry has ended. True once the entry's
    // last piece is in `into`. Entries are taken in order: pieces of an earlier entry still
    // waiting are dropped. Rethrows the feed thread's error.
    bool take(size_t index, QByteArray &into, bool wait);
    // Waits for the end of entry `index`, dropping its pieces: its bounds and checksum held.
    void finish(size_t index);
    // Rethrows the feed thread's error, if there is one, without waiting.
    void check();

private:
    struct Piece
    {
        size_t index = 0;
        QByteArray bytes;
        bool last = false;
    };
    // With _streamMutex held: the next piece inflated (or the current entry's end) and queued;
    // false once every entry has ended. A refusal is kept for both threads and rethrown.
    bool stepLocked();
    void run();

    std::vector<QString> _names;
    Tuning _tuning;
    // The inflation, by whichever thread holds _streamMutex.
    std::mutex _streamMutex;
    std::unique_ptr<ZipReader> _zip;
    size_t _next = 0; // the entry being inflated
    bool _entryOpen = false;
    // What the threads hand each other, under _mutex.
    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<Piece> _pieces;
    std::vector<QByteArray> _spare; // taken pieces, to be inflated into again
    qint64 _waitingBytes = 0;
    std::exception_ptr _error;
    std::atomic<bool> _failed = false; // _error is set (read without the lock by check())
    bool _stop = false;
    std::thread _thread;
};

} // namespace core
