/*
 * Lets minizip read and write archives in a QByteArray by handing it callbacks that move a cursor
 * over the array. ZipReader walks the central directory once in its constructor, then inflates
 * entries whole or in pieces. Both ways open an entry through openEntry, which sets the entry's
 * own cap, and report what they inflate to countInflated, which keeps the total. A minizip handle
 * has one current entry, so starting either kind of read closes a piecewise read still open.
 * ZipWriter adds entries to its array, which is a complete archive only once finish has closed the
 * handle.
 */
#include "core/sheet/zip_archive.h"

#include "base/error.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <QDateTime>

#include <atomic>
#include <cstring>

namespace core {

namespace {

// One open "file" of minizip's I/O layer: a byte array and a position in it.
struct MemoryStream
{
    QByteArray *bytes = nullptr;
    qint64 pos = 0;
};

voidpf ZCALLBACK zipMemOpen(voidpf opaque, const void *, int)
{
    auto *stream = new MemoryStream;
    stream->bytes = static_cast<QByteArray *>(opaque);
    return stream;
}

// Gives fewer bytes than asked at the end of the array: with 10 bytes and the cursor at 8, a
// request for 5 copies 2 and returns 2.
uLong ZCALLBACK zipMemRead(voidpf, voidpf s, void *buf, uLong size)
{
    auto *stream = static_cast<MemoryStream *>(s);
    const qint64 left = stream->bytes->size() - stream->pos;
    const qint64 n = std::max<qint64>(0, std::min<qint64>(left, qint64(size)));
    if (n > 0)
        std::memcpy(buf, stream->bytes->constData() + stream->pos, size_t(n));
    stream->pos += n;
    return uLong(n);
}

// Overwrites at the cursor and grows the array only when the write runs past its end: 4 bytes
// written at 98 of 100 resize it to 102. minizip depends on the overwriting, as it seeks back to
// fill in an entry's header after its data.
uLong ZCALLBACK zipMemWrite(voidpf, voidpf s, const void *buf, uLong size)
{
    auto *stream = static_cast<MemoryStream *>(s);
    const qint64 end = stream->pos + qint64(size);
    if (end > stream->bytes->size())
        stream->bytes->resize(end);
    std::memcpy(stream->bytes->data() + stream->pos, buf, size);
    stream->pos = end;
    return size;
}

ZPOS64_T ZCALLBACK zipMemTell(voidpf, voidpf s)
{
    return ZPOS64_T(static_cast<MemoryStream *>(s)->pos);
}

long ZCALLBACK zipMemSeek(voidpf, voidpf s, ZPOS64_T offset, int origin)
{
    auto *stream = static_cast<MemoryStream *>(s);
    qint64 base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = stream->pos;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = stream->bytes->size();
    else if (origin != ZLIB_FILEFUNC_SEEK_SET)
        return -1;
    // The offset arrives unsigned, so a backward move comes as a wrapped value that the cast turns
    // negative again. The end itself is a valid target, which appending needs; a target beyond it
    // is refused.
    const qint64 target = base + qint64(offset);
    if (target < 0 || target > stream->bytes->size())
        return -1;
    stream->pos = target;
    return 0;
}

int ZCALLBACK zipMemClose(voidpf, voidpf s)
{
    delete static_cast<MemoryStream *>(s);
    return 0;
}

int ZCALLBACK zipMemError(voidpf, voidpf)
{
    return 0;
}

// minizip copies this table when it opens an archive, so the table may be a local, but the array
// behind opaque must keep its address until the handle is closed. Both State structs hold theirs
// on the heap for that.
zlib_filefunc64_def memoryFileFuncs(QByteArray *bytes)
{
    zlib_filefunc64_def f{};
    f.zopen64_file = zipMemOpen;
    f.zread_file = zipMemRead;
    f.zwrite_file = zipMemWrite;
    f.ztell64_file = zipMemTell;
    f.zseek64_file = zipMemSeek;
    f.zclose_file = zipMemClose;
    f.zerror_file = zipMemError;
    f.opaque = bytes;
    return f;
}

[[noreturn]] void throwZipRead(const QString &detail)
{
    throw base::DecodeError(workbookReadErrorText(), detail);
}

} // namespace

QString workbookReadErrorText()
{
    return QStringLiteral("ໄຟລ໌ Excel ນີ້ອ່ານບໍ່ໄດ້ ຫຼື ໃຫຍ່ເກີນໄປ");
}

struct ZipReader::State
{
    QByteArray bytes;
    ZipLimits limits;
    unzFile file = nullptr;
    // The entry read piece by piece, while one is.
    bool pieceOpen = false;
    QString pieceEntry;
    qint64 pieceCap = 0;
    qint64 pieceInflated = 0;
    // What this reader and those opened again from it have inflated in all.
    std::shared_ptr<std::atomic<qint64>> inflatedTotal = std::make_shared<std::atomic<qint64>>(0);
};

ZipReader::ZipReader(QByteArray bytes, ZipLimits limits) : _state(std::make_unique<State>())
{
    _state->bytes = std::move(bytes);
    _state->limits = limits;
    zlib_filefunc64_def funcs = memoryFileFuncs(&_state->bytes);
    _state->file = unzOpen2_64("memory", &funcs);
    if (!_state->file)
        throwZipRead(QStringLiteral("not a zip archive"));
    unz_global_info64 info{};
    if (unzGetGlobalInfo64(_state->file, &info) != UNZ_OK)
        throwZipRead(QStringLiteral("no central directory"));
    // The declared count is refused before the walk, and the walk below counts for itself, so a
    // directory whose count disagrees with its records is still bounded.
    if (qint64(info.number_entry) > limits.maxEntries)
        throwZipRead(QStringLiteral("too many entries: %1").arg(qint64(info.number_entry)));
    int rc = unzGoToFirstFile(_state->file);
    while (rc == UNZ_OK) {
        if (qint64(_entries.size()) >= limits.maxEntries)
            throwZipRead(QStringLiteral("too many entries"));
        unz_file_info64 fi{};
        char name[1024];
        if (unzGetCurrentFileInfo64(_state->file, &fi, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            throwZipRead(QStringLiteral("unreadable entry"));
        Entry e;
        e.name = QString::fromUtf8(name, qsizetype(std::min<uLong>(fi.size_filename, sizeof name - 1)));
        e.folder = e.name.endsWith(u'/');
        e.storedSize = qint64(fi.compressed_size);
        e.size = qint64(fi.uncompressed_size);
        _entries.push_back(std::move(e));
        rc = unzGoToNextFile(_state->file);
    }
    if (rc != UNZ_END_OF_LIST_OF_FILE)
        throwZipRead(QStringLiteral("broken central directory"));
}

ZipReader::~ZipReader()
{
    if (_state->file)
        unzClose(_state->file);
}

bool ZipReader::contains(const QString &name) const
{
    for (const Entry &e : _entries)
        if (e.name == name)
            return true;
    return false;
}

std::unique_ptr<ZipReader> ZipReader::openAgain() const
{
    // Builds a separate minizip handle with its own cursor and current entry. The archive bytes
    // are implicitly shared and read only through constData, so they are not copied.
    auto again = std::make_unique<ZipReader>(_state->bytes, _state->limits);
    again->_state->inflatedTotal = _state->inflatedTotal;
    return again;
}

qint64 ZipReader::openEntry(const QString &name, qint64 &declared)
{
    const QByteArray utf8 = name.toUtf8();
    // Case-sensitive look-up (1), as the package format names its parts.
    if (unzLocateFile(_state->file, utf8.constData(), 1) != UNZ_OK)
        throwZipRead(QStringLiteral("missing entry %1").arg(name));
    unz_file_info64 fi{};
    if (unzGetCurrentFileInfo64(_state->file, &fi, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        throwZipRead(QStringLiteral("unreadable entry %1").arg(name));
    if (unzOpenCurrentFile(_state->file) != UNZ_OK)
        throwZipRead(QStringLiteral("cannot open entry %1").arg(name));
    const ZipLimits &lim = _state->limits;
    declared = qint64(fi.uncompressed_size);
    // With the default limits, 10,000 stored bytes times 200 is 2,000,000, below the 4 MiB floor,
    // so the cap is 4 MiB; 100,000 stored bytes give 20,000,000; 1,000,000 give 200,000,000, which
    // maxEntryBytes brings down to 128 MiB.
    const qint64 ratioCap = std::max(lim.ratioFloorBytes, qint64(fi.compressed_size) * lim.maxRatio);
    return std::min(lim.maxEntryBytes, ratioCap);
}

void ZipReader::countInflated(const QString &name, qint64 n)
{
    // fetch_add returns the value before this addition, so each of two threads judges a total that
    // holds its own bytes. At 100 of 120, two additions of 15 see 115 and 130, and just the second
    // throws. Relaxed order is enough because the counter guards no other data.
    const qint64 before = _state->inflatedTotal->fetch_add(n, std::memory_order_relaxed);
    if (before + n > _state->limits.maxTotalBytes) {
        // Cleared before the throw so that a later closePieces does not close the entry a second
        // time.
        _state->pieceOpen = false;
        unzCloseCurrentFile(_state->file);
        throwZipRead(QStringLiteral("entry %1 inflates past the total of %2 bytes")
                             .arg(name)
                             .arg(_state->limits.maxTotalBytes));
    }
}

QByteArray ZipReader::read(const QString &name)
{
    closePieces();
    qint64 declared = 0;
    const qint64 cap = openEntry(name, declared);
    const qint64 totalLeft =
            _state->limits.maxTotalBytes - _state->inflatedTotal->load(std::memory_order_relaxed);
    QByteArray out;
    // The declared size is only a hint, so the reservation is also bounded by the entry's cap, the
    // remaining total and 64 MiB. An entry declared as 1 GiB reserves at most 64 MiB, and append
    // grows the array if more really comes.
    out.reserve(qsizetype(
            std::clamp<qint64>(declared, 0, std::min<qint64>({cap, totalLeft, 64 << 20}))));
    char chunk[64 * 1024];
    for (;;) {
        const int n = unzReadCurrentFile(_state->file, chunk, sizeof chunk);
        if (n < 0) {
            unzCloseCurrentFile(_state->file);
            throwZipRead(QStringLiteral("corrupt entry %1 (%2)").arg(name).arg(n));
        }
        if (n == 0)
            break;
        if (qint64(out.size()) + n > cap) {
            unzCloseCurrentFile(_state->file);
            throwZipRead(QStringLiteral("entry %1 inflates past %2 bytes").arg(name).arg(cap));
        }
        countInflated(name, n);
        out.append(chunk, n);
    }
    // minizip compares the CRC when an entry read to its end is closed, so the content counts as
    // good only after this call.
    if (unzCloseCurrentFile(_state->file) != UNZ_OK)
        throwZipRead(QStringLiteral("bad checksum in %1").arg(name));
    return out;
}

void ZipReader::openPieces(const QString &name)
{
    closePieces();
    qint64 declared = 0;
    _state->pieceCap = openEntry(name, declared);
    _state->pieceEntry = name;
    _state->pieceInflated = 0;
    // Set last: if openEntry throws, no piecewise read is marked open.
    _state->pieceOpen = true;
}

void ZipReader::closePieces()
{
    if (_state->pieceOpen)
        unzCloseCurrentFile(_state->file);
    _state->pieceOpen = false;
}

bool ZipReader::readPiece(QByteArray &piece, qsizetype pieceBytes)
{
    if (!_state->pieceOpen)
        return false;
    const QString &name = _state->pieceEntry;
    // A request of zero would fill nothing and look like the end of the entry.
    pieceBytes = std::max<qsizetype>(pieceBytes, 1);
    piece.resize(pieceBytes); // in place when the array is large enough and not shared
    qsizetype filled = 0;
    // A piece is filled from as many of minizip's reads as it takes.
    while (filled < pieceBytes) {
        const int n = unzReadCurrentFile(_state->file, piece.data() + filled,
                unsigned(std::min<qsizetype>(pieceBytes - filled, 1 << 20)));
        if (n < 0) {
            closePieces();
            throwZipRead(QStringLiteral("corrupt entry %1 (%2)").arg(name).arg(n));
        }
        if (n == 0)
            break;
        if (_state->pieceInflated + n > _state->pieceCap) {
            closePieces();
            throwZipRead(QStringLiteral("entry %1 inflates past %2 bytes")
                                 .arg(name)
                                 .arg(_state->pieceCap));
        }
        countInflated(name, n);
        _state->pieceInflated += n;
        filled += n;
    }
    piece.truncate(filled);
    // Data and the end come in separate calls: 600 KiB in pieces of 256 KiB gives 256, 256 and 88,
    // and the fourth call returns false after the checksum test.
    if (filled > 0)
        return true;
    _state->pieceOpen = false;
    if (unzCloseCurrentFile(_state->file) != UNZ_OK)
        throwZipRead(QStringLiteral("bad checksum in %1").arg(name));
    return false;
}

struct ZipWriter::State
{
    QByteArray bytes;
    zipFile file = nullptr;
};

ZipWriter::ZipWriter() : _state(std::make_unique<State>())
{
    zlib_filefunc64_def funcs = memoryFileFuncs(&_state->bytes);
    // A failed open leaves file null, which add reports by throwing and finish by returning an
    // empty array.
    _state->file = zipOpen2_64("memory", APPEND_STATUS_CREATE, nullptr, &funcs);
}

ZipWriter::~ZipWriter()
{
    if (_state->file)
        zipClose(_state->file, nullptr);
}

void ZipWriter::add(const QString &name, const QByteArray &content)
{
    if (!_state->file)
        throw base::Error(workbookReadErrorText(), QStringLiteral("zip writer not open"));
    const bool folder = name.endsWith(u'/');
    zip_fileinfo info{};
    const QDateTime now = QDateTime::currentDateTime();
    info.tmz_date.tm_year = uInt(now.date().year());
    info.tmz_date.tm_mon = uInt(now.date().month() - 1);
    info.tmz_date.tm_mday = uInt(now.date().day());
    info.tmz_date.tm_hour = uInt(now.time().hour());
    info.tmz_date.tm_min = uInt(now.time().minute());
    info.tmz_date.tm_sec = uInt(now.time().second());
    const QByteArray utf8 = name.toUtf8();
    const int zip64 = content.size() >= 0xffffffffLL ? 1 : 0;
    if (zipOpenNewFileInZip64(_state->file, utf8.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                              folder ? 0 : Z_DEFLATED, folder ? 0 : Z_DEFAULT_COMPRESSION, zip64)
        != ZIP_OK)
        throw base::Error(workbookReadErrorText(), QStringLiteral("cannot add %1").arg(name));
    int rc = ZIP_OK;
    if (!folder && !content.isEmpty())
        rc = zipWriteInFileInZip(_state->file, content.constData(), unsigned(content.size()));
    // The entry is closed even after a failed write, so the handle is not left inside it; both
    // results are judged afterwards.
    const int closed = zipCloseFileInZip(_state->file);
    if (rc != ZIP_OK || closed != ZIP_OK)
        throw base::Error(workbookReadErrorText(), QStringLiteral("cannot write %1").arg(name));
}

QByteArray ZipWriter::finish()
{
    if (!_state->file)
        return {};
    // zipClose writes the central directory into the array, so the bytes can be moved out only
    // after it. The handle is gone whatever the result, and nulling it keeps the destructor from
    // closing it again.
    const int rc = zipClose(_state->file, nullptr);
    _state->file = nullptr;
    if (rc != ZIP_OK)
        return {};
    return std::move(_state->bytes);
}

} // namespace core
