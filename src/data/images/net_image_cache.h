#pragma once

// Network pictures (product photos, transfer receipts, logos, storefronts) cached in memory
// and on disk, so they are not fetched again on every redraw or screen.
//
// Invariants:
//  1. At most one download per URL at a time: every caller of load() for a URL that is being
//     fetched awaits that same download (views, prefetch workers alike).
//  2. The memory cache holds at most kMaxEntries pictures; adding a new one beyond that drops
//     the oldest inserted. Setting an entry again keeps its place.
//  3. A disk file exists only for a complete, non-empty 200 reply, and appears whole (written
//     aside, then renamed): a 404, an empty body, a cut-off download or a crash mid-write
//     leaves nothing that a later start would take for the picture.
//  4. Loading never fails to its caller: every failure gives nullopt.
//  5. Downloads are capped at kMaxBodyBytes, so a hostile address cannot exhaust memory.
//
// One instance for the process, owned by app. Event-loop thread.

#include <QCoro/QCoroTask>
#include <nlohmann/json_fwd.hpp>

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <list>
#include <memory>
#include <optional>

class QNetworkAccessManager;
template <typename T> class QPromise;

namespace data {

class NetImageCache : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxEntries = 400;
    static constexpr qint64 kMaxBodyBytes = 10 * 1024 * 1024;
    static constexpr int kTimeoutMs = 20000;
    static constexpr int kPrefetchWorkers = 3;

    // `folder` is the disk cache; empty uses "img_cache" in the application support folder.
    // It is made on first use; when it cannot be made the cache works from memory only.
    explicit NetImageCache(QString folder = {}, QObject *parent = nullptr);
    ~NetImageCache() override;

    static QString defaultFolder();
    // The disk file name of a URL: SHA-1 of its UTF-8 bytes as 40 lowercase hex digits.
    static QString cacheKey(const QString &url);
    // The disk file of `url`, or empty when there is no cache folder.
    QString cacheFilePath(const QString &url);

    // The memory copy only; never waits.
    std::optional<QByteArray> peek(const QString &url) const;
    // The picture at `url`: from memory, from disk, or downloaded (invariant 1).
    QCoro::Task<std::optional<QByteArray>> load(QString url);
    // Loads the distinct "http" URLs not yet in memory, kPrefetchWorkers at a time; gives how
    // many gave bytes.
    QCoro::Task<int> prefetch(QStringList urls);

    int memoryCount() const { return int(_order.size()); }

private:
    struct PrefetchQueue;
    using Result = std::optional<QByteArray>;

    QCoro::Task<> runLoad(QString url, QPromise<Result> promise);
    QCoro::Task<Result> fetch(QString url);
    QCoro::Task<> prefetchWorker(std::shared_ptr<PrefetchQueue> queue);
    void remember(const QString &url, const QByteArray &bytes);
    std::optional<QString> folder();
    QNetworkAccessManager &client();

    QString _folderPath;
    std::optional<std::optional<QString>> _folder; // outer: looked up yet; inner: usable
    QNetworkAccessManager *_client = nullptr; // child, made on first use
    std::list<QString> _order; // insertion order of _mem
    QHash<QString, QByteArray> _mem;
    QHash<QString, QFuture<Result>> _inflight;
};

// The storage-file addresses inside a JSON value: texts that begin with "http" and contain
// "/api/files/", found through maps and lists at any depth.
QStringList imageUrlsIn(const nlohmann::ordered_json &value); // base::Json

} // namespace data
