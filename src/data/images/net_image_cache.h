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
//  4. A failed download gives its callers nullopt. A cache destroyed while callers wait
//     resumes every one of them, from the event loop, with base::Error: the cache is gone
//     and nothing of it may be used again.
//  5. Downloads are capped at kMaxBodyBytes, so a hostile address cannot exhaust memory.
//  6. The shop server's files are private: a download from the server setAccess names (same
//     scheme, host and port, and an address sync accepts) carries the session's token in
//     `Authorization`, as every other call to the server does; no other address ever
//     receives it.
//
// One instance for the process, owned by app. Event-loop thread.

#include "base/async/shared_outcome.h"

#include <QCoro/QCoroTask>
#include <nlohmann/json_fwd.hpp>

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <list>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QUrl;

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

    // The server whose files need the session's token, and that token (invariant 6); read
    // at every download, so a new address or a refreshed token applies at once. Empty
    // functions (the default) send no token anywhere.
    void setAccess(std::function<QString()> serverUrl,
            std::function<std::optional<QString>()> token);

private:
    struct PrefetchQueue;
    using Result = std::optional<QByteArray>;

    QCoro::Task<> runLoad(QString url, base::SharedOutcome<Result> outcome);
    QCoro::Task<Result> fetch(QString url);
    QCoro::Task<> prefetchWorker(std::shared_ptr<PrefetchQueue> queue);
    void remember(const QString &url, const QByteArray &bytes);
    std::optional<QString> folder();
    QNetworkAccessManager &client();
    std::optional<QByteArray> tokenFor(const QUrl &url) const;

    QString _folderPath;
    std::optional<std::optional<QString>> _folder; // outer: looked up yet; inner: usable
    QNetworkAccessManager *_client = nullptr; // child, made on first use
    std::list<QString> _order; // insertion order of _mem
    QHash<QString, QByteArray> _mem;
    QHash<QString, base::SharedOutcome<Result>> _inflight;
    std::function<QString()> _serverUrl;
    std::function<std::optional<QString>()> _token;
};

// The storage-file addresses inside a JSON value: texts that begin with "http" and contain
// "/api/files/", found through maps and lists at any depth.
QStringList imageUrlsIn(const nlohmann::ordered_json &value); // base::Json

} // namespace data
