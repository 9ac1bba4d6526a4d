/*
 * Inflates entries of an archive ahead of their reader and queues the pieces between two threads.
 * Whichever thread holds _streamMutex does the inflating through stepLocked: run on the feed's own
 * thread, or take when it finds nothing waiting. _mutex guards the queue and is held only for
 * short hand-overs, while _changed signals new pieces, freed room, an error or the stop. Where
 * both mutexes are held, _streamMutex is taken first.
 */
#include "core/sheet/zip_feed.h"

namespace core {

ZipFeed::ZipFeed(const ZipReader &zip, std::vector<QString> names, Tuning tuning)
    : _names(std::move(names))
    , _tuning(tuning)
    , _zip(zip.openAgain())
{
    _thread = std::thread([this] { run(); });
}

ZipFeed::~ZipFeed()
{
    {
        const std::lock_guard lock(_mutex);
        // Set under the lock so the feed's thread cannot miss it between testing its condition and
        // going to sleep.
        _stop = true;
    }
    _changed.notify_all();
    if (_thread.joinable())
        _thread.join();
}

bool ZipFeed::stepLocked()
{
    if (_next >= _names.size())
        return false;
    QByteArray piece;
    {
        const std::lock_guard lock(_mutex);
        if (_error)
            std::rethrow_exception(_error);
        if (!_spare.empty()) {
            piece = std::move(_spare.back());
            _spare.pop_back();
        }
    }
    bool more = false;
    try {
        if (!_entryOpen) {
            _zip->openPieces(_names[_next]);
            _entryOpen = true;
        }
        // Inflation runs without _mutex, so take can empty the queue meanwhile.
        more = _zip->readPiece(piece, _tuning.pieceBytes);
    } catch (...) {
        _next = _names.size(); // nothing more is inflated
        {
            const std::lock_guard lock(_mutex);
            if (!_error)
                _error = std::current_exception();
            _failed.store(true, std::memory_order_release);
        }
        _changed.notify_all();
        throw;
    }
    {
        const std::lock_guard lock(_mutex);
        if (more) {
            _waitingBytes += piece.size();
            _pieces.push_back({_next, std::move(piece), false});
        } else {
            // The end is queued as an empty piece of its own, after readPiece has tested the
            // checksum, which is what finish relies on.
            _pieces.push_back({_next, {}, true});
        }
    }
    _changed.notify_all();
    if (!more) {
        _entryOpen = false;
        ++_next;
    }
    return true;
}

void ZipFeed::run()
{
    for (;;) {
        {
            std::unique_lock lock(_mutex);
            // Room is tested before inflating, so the cap can be passed by a piece: one byte under
            // 16 MiB still admits 256 KiB.
            _changed.wait(lock,
                    [&] { return _stop || _error || _waitingBytes < _tuning.maxWaitingBytes; });
            if (_stop || _error)
                return;
        }
        const std::lock_guard stream(_streamMutex);
        try {
            if (!stepLocked())
                return;
        } catch (...) {
            return; // kept for the reading thread
        }
    }
}

bool ZipFeed::take(size_t index, QByteArray &into, bool wait)
{
    std::vector<QByteArray> got;
    bool ended = false;
    for (;;) {
        {
            const std::lock_guard lock(_mutex);
            if (_error)
                std::rethrow_exception(_error);
            // An index must not go back, nor be waited for again after its end was returned, since
            // its end marker is gone by then.
            while (!_pieces.empty() && _pieces.front().index < index) {
                _waitingBytes -= _pieces.front().bytes.size();
                _pieces.pop_front();
            }
            while (!_pieces.empty() && _pieces.front().index == index && !ended) {
                Piece &p = _pieces.front();
                ended = p.last;
                _waitingBytes -= p.bytes.size();
                if (!p.bytes.isEmpty())
                    got.push_back(std::move(p.bytes));
                _pieces.pop_front();
            }
        }
        _changed.notify_all(); // room for more pieces
        if (ended || !got.empty() || !wait)
            break;
        // Nothing waiting: the next piece inflated here, unless the feed's thread is at it.
        std::unique_lock stream(_streamMutex, std::try_to_lock);
        if (stream.owns_lock()) {
            stepLocked();
            continue;
        }
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [&] { return _error || !_pieces.empty(); });
    }
    qsizetype size = into.size();
    for (const QByteArray &b : got)
        size += b.size();
    // Capacity at least doubles when it grows, so repeated takes copy little: 1 MiB needing 1.25
    // MiB becomes 2 MiB.
    if (size > into.capacity())
        into.reserve(std::max(size, into.capacity() * 2));
    for (const QByteArray &b : got)
        into.append(b);
    if (!got.empty()) {
        const std::lock_guard lock(_mutex);
        for (QByteArray &b : got)
            _spare.push_back(std::move(b));
    }
    return ended;
}

void ZipFeed::finish(size_t index)
{
    QByteArray rest;
    while (!take(index, rest, true))
        rest.clear();
}

void ZipFeed::check()
{
    // The acquire load pairs with the release store in stepLocked. _error is set before the flag
    // and not reset, so it is not null below.
    if (!_failed.load(std::memory_order_acquire))
        return;
    const std::lock_guard lock(_mutex);
    std::rethrow_exception(_error);
}

} // namespace core
