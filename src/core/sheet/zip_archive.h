#pragma once

// ZIP archives held in memory, read and written through minizip. Reading is bounded: an
// archive is outside input, so the number of entries, the bytes one entry and all entries may
// inflate to, and an entry's inflation ratio are all capped; past a cap the read throws
// base::DecodeError with a Lao message.

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace core {

struct ZipLimits
{
    qint64 maxEntries = 10'000;
    qint64 maxEntryBytes = 128LL * 1024 * 1024;
    qint64 maxTotalBytes = 256LL * 1024 * 1024;
    // An entry may inflate to at most this many times its stored size once past
    // `ratioFloorBytes` (zeros inflate a thousandfold; sheets of real data a few dozen times).
    qint64 maxRatio = 200;
    qint64 ratioFloorBytes = 4LL * 1024 * 1024;
};

// The text of every read failure of a workbook file.
QString workbookReadErrorText();

class ZipReader
{
public:
    struct Entry
    {
        QString name;
        bool folder = false;
        qint64 storedSize = 0;
        qint64 size = 0; // as the directory declares it; reading never trusts it
    };

    // Throws base::DecodeError when `bytes` are no ZIP archive or hold too many entries.
    explicit ZipReader(QByteArray bytes, ZipLimits limits = {});
    ~ZipReader();
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    const std::vector<Entry> &entries() const { return _entries; }
    bool contains(const QString &name) const;
    // The inflated content of the entry; throws base::DecodeError when it is missing, corrupt
    // or past a limit (counting toward the total of this reader).
    QByteArray read(const QString &name);
    // The same content piece by piece: after openPieces, each readPiece inflates the next
    // `pieceBytes` (fewer at the end) into `piece`, reusing its array when that is large enough
    // and not shared, until it returns false at the entry's end (its checksum checked). Same
    // bounds and errors as read(); reading anything else ends the piece by piece reading.
    void openPieces(const QString &name);
    bool readPiece(QByteArray &piece, qsizetype pieceBytes);
    // A second reader over the same bytes, for another thread: what either inflates counts
    // toward one total (kept atomically), so two readers together stay within the limits.
    std::unique_ptr<ZipReader> openAgain() const;

private:
    struct State;
    // Opens the entry as minizip's current file; the bytes it may inflate to (the entry's own
    // bounds; the total is counted as it goes). `declared` is the size the directory gives.
    qint64 openEntry(const QString &name, qint64 &declared);
    // Counts `n` more inflated bytes toward the total; throws past the total's limit.
    void countInflated(const QString &name, qint64 n);
    void closePieces();
    std::unique_ptr<State> _state;
    std::vector<Entry> _entries;
};

class ZipWriter
{
public:
    ZipWriter();
    ~ZipWriter();
    ZipWriter(const ZipWriter &) = delete;
    ZipWriter &operator=(const ZipWriter &) = delete;

    // A folder entry when `name` ends with "/" (its content is ignored). Throws base::Error
    // when minizip refuses the entry.
    void add(const QString &name, const QByteArray &content);
    // The archive; empty when it could not be finished. The writer takes no entries after.
    QByteArray finish();

private:
    struct State;
    std::unique_ptr<State> _state;
};

} // namespace core
