/*
 * Serves web pictures from memory, then disk, then the network. load answers from memory or joins
 * the download in _inflight; otherwise it starts runLoad, which calls fetch and passes the result
 * to every waiter. prefetch sends a list of URLs through load with a few workers, and imageUrlsIn
 * gathers such URLs from JSON. Coroutines here can outlive the cache, so after a wait they test a
 * QPointer before touching members.
 */
#include "data/images/net_image_cache.h"

#include "base/async.h"
#include "base/error.h"
#include "base/http.h"
#include "base/json.h"
#include "base/log.h"
#include "base/paths.h"
#include "data/net/server_address.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSaveFile>
#include <QSet>
#include <QUrl>

namespace data {

// Shared by the workers of one prefetch call and held by shared_ptr, so it stays valid even if the
// cache is destroyed while they wait.
struct NetImageCache::PrefetchQueue
{
    QStringList urls;
    qsizetype next = 0;
    int loaded = 0;
};

NetImageCache::NetImageCache(QString folder, QObject *parent)
    : QObject(parent)
    , _folderPath(std::move(folder))
{ }

NetImageCache::~NetImageCache()
{
    // Invariant 4. From the event loop: a waiter must not run inside this destructor.
    const auto gone = std::make_exception_ptr(base::Error(
            QStringLiteral("ບໍ່ມີບ່ອນເກັບຮູບແລ້ວ"), QStringLiteral("the picture cache was closed")));
    for (base::SharedOutcome<Result> &download : _inflight)
        download.failLater(gone);
}

void NetImageCache::setAccess(
        std::function<QString()> serverUrl, std::function<std::optional<QString>()> token)
{
    _serverUrl = std::move(serverUrl);
    _token = std::move(token);
}

std::optional<QByteArray> NetImageCache::tokenFor(const QUrl &url) const
{
    // Each nullopt here means that fetch sends the request without an Authorization header, not
    // that the download is given up.
    if (!_serverUrl || !_token)
        return std::nullopt;
    const std::optional<QString> token = _token();
    if (!token || token->isEmpty())
        return std::nullopt;
    QUrl server;
    try {
        // The address sync refuses gets no token from here either.
        server = guardServerUrl(_serverUrl(), recordRefusedDomains());
    } catch (const std::exception &) {
        return std::nullopt;
    }
    // Fills in the scheme's default port, so an https address without a port equals the same one
    // with :443, and http likewise with :80.
    const auto portOf = [](const QUrl &u) {
        return u.port(u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
    };
    if (url.scheme().compare(server.scheme(), Qt::CaseInsensitive) != 0
            || url.host().compare(server.host(), Qt::CaseInsensitive) != 0
            || portOf(url) != portOf(server))
        return std::nullopt;
    return token->toUtf8();
}

QString NetImageCache::defaultFolder()
{
    return base::appDataPath(QStringLiteral("img_cache"));
}

QString NetImageCache::cacheKey(const QString &url)
{
    // Hashing gives a name of fixed length without "/" or "?", whatever the URL contains.
    return QString::fromLatin1(
            QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex());
}

std::optional<QString> NetImageCache::folder()
{
    if (!_folder) {
        const QString path = _folderPath.isEmpty() ? defaultFolder() : _folderPath;
        if (QDir().mkpath(path)) {
            _folder.emplace(path);
        } else {
            base::logLine(QStringLiteral("NetImageCache: no disk cache at ") + path);
            // Sets the outer optional around an empty inner one, so the failure is remembered and
            // mkpath is not tried again; assigning nullopt would reset the outer one and repeat
            // the attempt on each call.
            _folder.emplace(std::nullopt);
        }
    }
    return *_folder;
}

QString NetImageCache::cacheFilePath(const QString &url)
{
    const auto dir = folder();
    return dir ? QDir(*dir).filePath(cacheKey(url)) : QString();
}

QNetworkAccessManager &NetImageCache::client()
{
    if (!_client)
        _client = new QNetworkAccessManager(this);
    return *_client;
}

std::optional<QByteArray> NetImageCache::peek(const QString &url) const
{
    const auto it = _mem.constFind(url);
    if (it == _mem.constEnd())
        return std::nullopt;
    return it.value();
}

void NetImageCache::remember(const QString &url, const QByteArray &bytes)
{
    // Replacing in place keeps one _order entry per URL; a second one would make eviction and
    // memoryCount disagree with _mem.
    if (auto it = _mem.find(url); it != _mem.end()) {
        it.value() = bytes;
        return;
    }
    // Eviction goes by insertion, as peek does not reorder: with 400 pictures held, adding another
    // drops the one at the front, even if it was just shown.
    while (int(_order.size()) >= kMaxEntries) {
        _mem.remove(_order.front());
        _order.pop_front();
    }
    _order.push_back(url);
    _mem.insert(url, bytes);
}

QCoro::Task<std::optional<QByteArray>> NetImageCache::load(QString url)
{
    if (auto bytes = peek(url))
        co_return bytes;
    base::SharedOutcome<Result> download;
    if (const auto it = _inflight.constFind(url); it != _inflight.constEnd()) {
        download = it.value();
    } else {
        // Must precede runLoad, which starts running as soon as it is called: a disk hit finishes
        // without suspending and removes the entry, so inserting afterwards would leave a finished
        // download behind.
        _inflight.insert(url, download);
        // Run by the cache, not by this caller, so the download completes for the others
        // even when the view that asked first goes away.
        base::spawn(runLoad(url, download), QStringLiteral("NetImageCache.load"));
    }
    // Throws when the cache is destroyed meanwhile (invariant 4).
    co_return co_await download;
}

QCoro::Task<> NetImageCache::runLoad(QString url, base::SharedOutcome<Result> outcome)
{
    QPointer<NetImageCache> self(this);
    Result result;
    // A failure is logged and leaves result empty, so the outcome is still completed and no waiter
    // hangs.
    try {
        result = co_await fetch(url);
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("NetImageCache: ") + e.what());
    }
    // Removed before completing, so a caller that asks again after a failure starts a new download
    // instead of joining the finished one. Failures are not remembered.
    if (self)
        self->_inflight.remove(url);
    outcome.complete(std::move(result)); // ignored when the destructor ended it first
}

QCoro::Task<NetImageCache::Result> NetImageCache::fetch(QString url)
{
    QPointer<NetImageCache> self(this);
    // Worked out before the wait, so writing the disk copy later needs no member of the cache.
    const QString path = cacheFilePath(url);
    if (!path.isEmpty()) {
        QFile file(path);
        // A missing file has size 0, so it is skipped like an empty one and the download goes
        // ahead.
        if (file.size() > 0 && file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            if (!bytes.isEmpty()) {
                remember(url, bytes);
                co_return bytes;
            }
        }
    }

    // Only web addresses: the network manager would also open file: and qrc: URLs.
    const QUrl qurl(url);
    const QString scheme = qurl.scheme().toLower();
    if (!qurl.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        co_return std::nullopt;

    base::HttpRequest req;
    req.url = qurl;
    req.timeoutMs = kTimeoutMs;
    req.maxBodyBytes = kMaxBodyBytes;
    if (const std::optional<QByteArray> token = tokenFor(qurl))
        req.setHeader("Authorization", *token);
    const base::HttpReply reply = co_await base::send(client(), req);
    // self is tested first because the cache, and the network manager it owns, may be gone after
    // the wait. Any status but 200 stores nothing, so a later load asks again.
    if (!self || reply.status != 200 || reply.body.isEmpty())
        co_return std::nullopt;

    self->remember(url, reply.body);
    if (!path.isEmpty()) {
        // The picture is good whether or not the disk copy can be written; a full disk must
        // not make every picture fail to show.
        QSaveFile file(path);
        // The tests stop at the first failure; without commit, QSaveFile discards its temporary
        // file and the final path is left as it was.
        if (!file.open(QIODevice::WriteOnly) || file.write(reply.body) != reply.body.size()
                || !file.commit())
            base::logLine(
                    QStringLiteral("NetImageCache: disk copy not written: ") + file.errorString());
    }
    co_return reply.body;
}

QCoro::Task<int> NetImageCache::prefetch(QStringList urls)
{
    auto queue = std::make_shared<PrefetchQueue>(); // shared by the workers
    QSet<QString> seen;
    for (const QString &url : urls) {
        // For the list A, A, B with B already in memory, only one A is queued. A URL held on disk
        // is still queued, and counts as loaded once read.
        if (url.startsWith(QLatin1String("http")) && !_mem.contains(url) && !seen.contains(url)) {
            seen.insert(url);
            queue->urls.append(url);
        }
    }
    // Each worker starts when it is called, so they run side by side although they are awaited one
    // after another below.
    std::vector<QCoro::Task<>> workers;
    for (int i = 0; i < kPrefetchWorkers; ++i)
        workers.push_back(prefetchWorker(queue));
    for (auto &worker : workers)
        co_await std::move(worker);
    co_return queue->loaded;
}

QCoro::Task<> NetImageCache::prefetchWorker(std::shared_ptr<PrefetchQueue> queue)
{
    const QPointer<NetImageCache> self(this);
    while (queue->next < queue->urls.size()) {
        if (!self)
            throw base::Error(QStringLiteral("ບໍ່ມີບ່ອນເກັບຮູບແລ້ວ"),
                    QStringLiteral("the picture cache was closed"));
        // The index moves on before the co_await, so no other worker takes the same URL; on a
        // single thread this needs no lock.
        const QString url = queue->urls.at(queue->next++);
        // If the cache is destroyed during this wait, load throws, and the error passes through
        // the worker to whoever awaits prefetch.
        const Result bytes = co_await self->load(url);
        if (bytes)
            ++queue->loaded;
    }
}

namespace {

void collectUrls(const base::Json &value, QStringList &out)
{
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>());
        if (text.startsWith(QLatin1String("http")) && text.contains(QLatin1String("/api/files/")))
            out.append(text);
    } else if (value.is_object() || value.is_array()) {
        // Iterating an object yields its values, so keys are never collected. Repeated addresses
        // stay in the list; prefetch drops them.
        for (const auto &item : value)
            collectUrls(item, out);
    }
}

} // namespace

QStringList imageUrlsIn(const base::Json &value)
{
    QStringList out;
    collectUrls(value, out);
    return out;
}

} // namespace data

#include "moc_net_image_cache.cpp"
