#include "local_core/sync/sync_engine.h"

#include "base/error.h"
#include "base/json_reader.h"
#include "base/sqlite.h"
#include "local_core/local_db.h"
#include "local_core/local_product.h"
#include "local_core/store/outbox_store.h"
#include "local_core/store/pulls_store.h"
#include "local_core/sync/sync_cursor.h"
#include "local_core/sync/sync_failure.h"
#include "local_core/sync/sync_target.h"

#include <QCoro/QCoroTimer>

#include <QCryptographicHash>
#include <QElapsedTimer>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <exception>
#include <functional>
#include <map>

namespace local_core {

namespace {

QString unexpectedText(const QString &what)
{
    return QStringLiteral("ບໍ່ຄາດຄິດ: ") + what;
}

QString stoppedText()
{
    return QStringLiteral("ບ່ອນເກັບຂໍ້ມູນປິດແລ້ວ");
}

SyncFailure stoppedFailure()
{
    return SyncFailure(SyncFailureKind::retryable, stoppedText(), QStringLiteral("store closed"));
}

} // namespace

SyncEngine::SyncEngine(
        LocalDb &db, SyncTarget &target, int maxTries, int batchSize, PullPaging paging)
    : _db(db)
    , _target(target)
    , _maxTries(maxTries)
    , _batchSize(batchSize)
    , _paging(paging)
{ }

int SyncEngine::parkedCount(const std::optional<std::set<QString>> &shops) const
{
    return int(_db.outbox().outboxParkedCount(_maxTries, kParkedWindow, shops));
}

void SyncEngine::noteParked(SyncReport &report, const std::optional<std::set<QString>> &shops) const
{
    const std::vector<OutboxEntry> parked = _db.outbox().outboxParked(_maxTries, kParkedWindow, shops);
    report.parked = int(parked.size());
    for (const OutboxEntry &job : parked) {
        if (job.lastError) {
            report.parkedReason = *job.lastError;
            break;
        }
    }
}

QString SyncEngine::jobKey(const QString &deviceId, const OutboxEntry &job)
{
    // A rewritten job keeps its seq but is a new write: the digest of its payload tells the
    // versions apart, so the server never answers a newer payload with an older outcome.
    const QByteArray digest =
            QCryptographicHash::hash(job.payloadText.toUtf8(), QCryptographicHash::Sha256);
    return deviceId + QLatin1Char(':') + QString::number(job.seq) + QLatin1Char(':')
            + QString::fromLatin1(digest.toHex().left(16));
}

QCoro::Task<> SyncEngine::push(OutboxEntry job)
{
    const QString key = jobKey(_db.deviceId(), job);
    if (job.op == QLatin1String("order_create"))
        co_await _target.createOrder(job.payload, key);
    else if (job.op == QLatin1String("stock_delta"))
        // The job's own ref id keys the movement, so a repeat of this job is recognised
        // and an earlier job with equal values is never taken for it.
        co_await _target.applyStockDelta(job.payload, job.refId);
    else if (job.op == QLatin1String("order_update"))
        co_await _target.updateOrder(job.payload, key);
    else if (job.op == QLatin1String("order_delete"))
        co_await _target.deleteOrder(job.payload, key);
    else if (job.op == QLatin1String("doc_put"))
        co_await _target.putDoc(job.payload, key);
    else if (job.op == QLatin1String("doc_delete"))
        co_await _target.deleteDoc(job.payload, key);
    else if (job.op == QLatin1String("doc_inc"))
        co_await _target.incDocField(job.payload, key);
    else
        throw SyncFailure(SyncFailureKind::permanent, QStringLiteral("ບໍ່ຮູ້ຈັກງານ: ") + job.op);
}

std::vector<OutboxEntry> SyncEngine::takeWindow(
        const std::optional<std::set<QString>> &shops) const
{
    // Parked jobs are left out of the window itself, so a head of parked jobs never keeps
    // the waiting ones behind it from the server.
    if (!shops) {
        std::vector<OutboxEntry> window = _db.outbox().outboxTakeWaiting(kWindow, _maxTries);
        if (window.size() > size_t(_batchSize))
            window.resize(size_t(_batchSize));
        return window;
    }
    // Passed-over jobs stay at the head, so the window widens past them: a fixed one would
    // show nothing but another shop's jobs once a few hundred of them wait.
    for (qint64 n = kWindow;; n *= 2) {
        const std::vector<OutboxEntry> head = _db.outbox().outboxTakeWaiting(int(n), _maxTries);
        std::vector<OutboxEntry> window;
        for (const OutboxEntry &job : head) {
            if (window.size() == size_t(_batchSize))
                break;
            const auto shop = job.payload.find("shopId");
            if (shop != job.payload.end() && shop->is_string()
                    && shops->count(QString::fromStdString(shop->get<std::string>())))
                window.push_back(job);
        }
        if (window.size() == size_t(_batchSize) || head.size() < size_t(n) || n > INT_MAX / 2)
            return window;
    }
}

QCoro::Task<SyncReport> SyncEngine::drain(std::optional<std::set<QString>> shops)
{
    SyncReport report;
    if (_stopped) {
        report.stopped = true;
        report.message = stoppedText();
        co_return report;
    }
    // The list is fixed for the pass: jobs queued meanwhile wait for the next one.
    std::vector<OutboxEntry> window = takeWindow(shops);

    for (size_t i = 0; i < window.size(); ++i) {
        // Read again: while an earlier job of the pass was on its way, this one may have
        // been deleted (its order deleted before it ever left) or given a newer payload.
        std::optional<OutboxEntry> current = _db.outbox().outboxJob(window[i].seq);
        if (!current)
            continue;
        const OutboxEntry job = std::move(*current);

        if (job.op == QLatin1String("order_update")
                && _db.outbox().outboxIsParked(QStringLiteral("order_create"), job.refId, _maxTries)) {
            _db.outbox().outboxFail(job.seq, QStringLiteral("ລໍບິນທີ່ສົ່ງບໍ່ໄດ້"), LocalDb::TryCount::Keep);
            ++report.held;
            continue;
        }

        std::optional<SyncFailure> failure;
        std::optional<QString> unexpected;
        _db.outbox().outboxPushStarted(job.seq);
        try {
            co_await push(job);
        } catch (const SyncFailure &f) {
            failure = f;
        } catch (const std::exception &e) {
            unexpected = base::errorText(e);
        } catch (...) {
            unexpected = QStringLiteral("?");
        }
        _db.outbox().outboxPushEnded(job.seq);
        if (_stopped) {
            report.stopped = true;
            report.message = stoppedText();
            co_return report;
        }

        if (!failure && !unexpected) {
            try {
                _db.outbox().outboxDone(job);
                ++report.pushed;
                continue;
            } catch (const std::exception &e) {
                unexpected = base::errorText(e);
            }
        }

        ++report.failed;
        if (failure && failure->isRetryable()) {
            // The failure passes by itself: the job keeps its tries, so a shop offline for
            // a while never parks its sales, and the pass ends to keep the queue's order.
            _db.outbox().outboxFail(job.seq, failure->text(), LocalDb::TryCount::Keep);
            noteParked(report, shops);
            report.stopped = true;
            report.message = failure->message();
            co_return report;
        }
        const QString reason = failure ? failure->text() : unexpectedText(*unexpected);
        if (failure && failure->parksAtOnce())
            _db.outbox().outboxPark(job.seq, reason, _maxTries);
        else
            _db.outbox().outboxFail(job.seq, reason, LocalDb::TryCount::Add);
    }
    noteParked(report, shops);
    co_return report;
}

bool SyncEngine::applyDoc(const QString &shopId, const RemoteDoc &doc, bool mayWait)
{
    if (doc.col == QLatin1String("products")) {
        return doc.deleted ? _db.pulls().applyRemoteProductDelete(shopId, doc.docId, mayWait)
                           : _db.pulls().applyRemoteProduct(shopId, doc.docId, doc.payload, mayWait);
    }
    if (mayWait && _db.outbox().hasPendingDocJob(shopId, doc.col, doc.docId))
        return false;
    if (doc.deleted)
        _db.pulls().applyRemoteDocDelete(shopId, doc.col, doc.docId);
    else
        _db.pulls().applyRemoteDoc(shopId, doc.col, doc.docId, doc.payload);
    return true;
}

namespace {

// Tells the variants' openings among the movements by their key.
void markOpenings(
        const SyncTarget &target, const QString &shopId, std::vector<RemoteStockMove> &moves)
{
    for (RemoteStockMove &m : moves) {
        if (m.variant.isEmpty() || m.key.isEmpty())
            continue;
        const QString key =
                target.stockMoveKey(m.device, variantOpeningRef(shopId, m.product, m.variant));
        m.opening = !key.isEmpty() && key == m.key;
    }
}

// Tells among the movements the once-changes this device made too, by their key.
void markOnceChanges(LocalDb &db, const SyncTarget &target, const QString &shopId,
        std::vector<RemoteStockMove> &moves)
{
    const QStringList refs = db.pulls().onceStockRefs(shopId);
    if (refs.isEmpty())
        return;
    std::map<QString, QString> byKey;
    for (const QString &ref : refs)
        if (const QString key = target.stockMoveKey(QString(), ref); !key.isEmpty())
            byKey.emplace(key, ref);
    for (RemoteStockMove &m : moves)
        if (const auto it = byKey.find(m.key); !m.key.isEmpty() && it != byKey.end())
            m.onceRef = it->second;
}

// What one page's apply step did.
struct PageResult
{
    int applied = 0;
    int skipped = 0;
    int quarantined = 0;
    QStringList products; // written or removed
};

const QString kDocsStream = QStringLiteral("docs");
const QString kOrdersStream = QStringLiteral("orders");

// True for a failure of the store itself (a full disk, an I/O error, a lock), which stops the
// pull with its page unwritten, as against a fault of the record being written.
bool isStoreFault(const base::SqlError &e)
{
    switch (e.code() & 0xff) {
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
    case SQLITE_TOOBIG:
    case SQLITE_RANGE:
        return false;
    default:
        return true;
    }
}

// Writes one pulled record in a savepoint of its page. A record that cannot be written (a
// line that is not a map, a value of the wrong kind) is rolled back alone and kept aside
// with its reason: one bad record written by any device must not hold its stream, and with
// it every later sale and document, away from every device of the shop for good. A failure
// of the store itself still escapes and leaves the page for the next pull.
void applyOrQuarantine(LocalDb &db, const QString &shopId, const QString &stream,
        const QString &recordId, const std::function<base::Json()> &recordJson,
        const std::function<bool()> &apply, PageResult &r)
{
    std::optional<QString> reason;
    try {
        bool applied = false;
        db.atomically([&] { applied = apply(); });
        db.pulls().clearQuarantined(shopId, stream, recordId);
        ++(applied ? r.applied : r.skipped);
        return;
    } catch (const base::SqlError &e) {
        if (isStoreFault(e))
            throw;
        reason = base::errorText(e);
    } catch (const std::bad_alloc &) {
        throw;
    } catch (const std::exception &e) {
        reason = base::errorText(e);
    }
    db.pulls().quarantineRecord(shopId, stream, recordId, recordJson(), *reason);
    ++r.quarantined;
}

base::Json docJson(const RemoteDoc &d)
{
    return {{"col", d.col.toStdString()}, {"docId", d.docId.toStdString()}, {"payload", d.payload},
            {"deleted", d.deleted}};
}

RemoteDoc docFromJson(const base::Json &j)
{
    RemoteDoc d;
    d.col = base::jTextOnly(j, "col");
    d.docId = base::jTextOnly(j, "docId");
    if (const auto p = j.find("payload"); p != j.end() && p->is_object())
        d.payload = *p;
    d.deleted = j.value("deleted", false);
    return d;
}

base::Json orderJson(const RemoteOrder &o)
{
    return {{"orderUid", o.orderUid.toStdString()}, {"shop", o.shop.toStdString()},
            {"dateMs", o.dateMs}, {"queueNo", o.queueNo ? base::Json(*o.queueNo) : base::Json()},
            {"payload", o.payload}, {"deleted", o.deleted}};
}

RemoteOrder orderFromJson(const base::Json &j)
{
    RemoteOrder o;
    o.orderUid = base::jTextOnly(j, "orderUid");
    o.shop = base::jTextOnly(j, "shop");
    if (const auto v = j.find("dateMs"); v != j.end() && v->is_number_integer())
        o.dateMs = v->get<qint64>();
    if (const auto v = j.find("queueNo"); v != j.end() && v->is_number_integer())
        o.queueNo = v->get<qint64>();
    if (const auto p = j.find("payload"); p != j.end() && p->is_object())
        o.payload = *p;
    o.deleted = j.value("deleted", false);
    return o;
}

QString docRecordId(const RemoteDoc &d)
{
    return d.col + QLatin1Char('/') + d.docId;
}

// Records written in one go at the start of a pull, and the time one slice of a page should
// hold the event loop.
constexpr size_t kFirstSlice = 100;
constexpr qint64 kSliceBudgetMs = 8;

// The next slice from what the last one cost: about kSliceBudgetMs of work, never more than
// the page nor fewer than 10 records.
size_t nextSlice(size_t n, qint64 tookMs, size_t pageSize)
{
    const size_t fit = tookMs <= 0 ? n * 2 : size_t(double(n) * kSliceBudgetMs / double(tookMs));
    return std::clamp(std::min(fit, n * 2), std::min<size_t>(10, pageSize), pageSize);
}

// Records a page asked for by bytes: about `pageBytes` at the mean size of a sample of the
// records of the page that just came, never more than `pageSize` nor fewer than 10.
template<typename Record>
int pageForBytes(const std::vector<Record> &came, const std::function<size_t(const Record &)> &bytesOf,
        long long pageBytes, int pageSize)
{
    if (!bytesOf || came.empty() || pageBytes <= 0)
        return pageSize;
    constexpr size_t kSample = 16;
    const size_t step = std::max<size_t>(1, came.size() / kSample);
    double total = 0;
    size_t counted = 0;
    for (size_t i = 0; i < came.size(); i += step, ++counted)
        total += double(bytesOf(came[i]));
    const double mean = counted ? total / double(counted) : 0;
    if (mean <= 0)
        return pageSize;
    return int(std::clamp<double>(std::floor(double(pageBytes) / mean), std::min(10, pageSize), pageSize));
}

// The one pull loop, shared by the three streams: pages of at most `pageSize` from `cursor`
// through `fetch` (asked for with the page's size: `pageSize`, or fewer by bytes where
// `bytesOf` tells a record's size), each handed whole (moved, with the cursor of its last record) to `apply`, which
// writes the page and its cursor in one transaction. The next page is asked for before the
// current one is written, so the server and the network work while the store does. Ends
// at an empty page, a SyncFailure (its message in the report; the page is not counted; also
// once `stopped` says the store was closed meanwhile) or after `maxPages` pages (more set).
// A page shorter than asked is no end: a server cuts a page by its bytes too (the stand-in at
// 16 MB), so only the cursor reaching the end, an empty page, says there is no more. An error of
// `apply` escapes, after the page already asked for has come back: no request of the pull
// outlives it.
template<typename Record>
QCoro::Task<PullReport> pullStream(std::function<QCoro::Task<std::vector<Record>>(std::optional<QString>, int)> fetch,
        std::function<PageResult(std::vector<Record>, QString)> apply, std::optional<QString> cursor,
        int pageSize, int maxPages, std::function<bool()> stopped,
        std::function<size_t(const Record &)> bytesOf = {}, long long pageBytes = 0,
        int firstPageSize = INT_MAX)
{
    PullReport report;
    size_t slice = std::min(size_t(pageSize), kFirstSlice);
    std::optional<QCoro::Task<std::vector<Record>>> next;
    // What the page on its way was asked for with: from the stream's beginning, a small page
    // first.
    int ask = cursor ? pageSize : std::clamp(firstPageSize, 1, pageSize);
    next.emplace(fetch(cursor, ask));
    for (int page = 1; page <= maxPages; ++page) {
        std::vector<Record> records;
        try {
            QCoro::Task<std::vector<Record>> asked = std::move(*next);
            next.reset();
            records = co_await std::move(asked);
            if (stopped())
                throw stoppedFailure();
        } catch (const SyncFailure &f) {
            report.message = f.message();
            break;
        }
        ++report.pages;
        if (records.empty())
            break;
        const QString pageCursor = records.back().cursor;
        ask = pageForBytes(records, bytesOf, pageBytes, pageSize);
        if (page < maxPages)
            next.emplace(fetch(pageCursor, ask));
        std::exception_ptr failed;
        try {
            // A page is written in slices, each with the cursor of its last record, sized
            // so that one slice keeps the event loop for about kSliceBudgetMs: a page of 500
            // products costs far more than a frame on a slow till. Between slices the loop
            // runs (the counter shows what came in; the cashier can sell).
            size_t at = 0;
            while (at < records.size()) {
                const size_t n = std::min(records.size() - at, slice);
                std::vector<Record> part(std::make_move_iterator(records.begin() + at),
                        std::make_move_iterator(records.begin() + at + n));
                const QString partCursor = part.back().cursor;
                QElapsedTimer took;
                took.start();
                const PageResult r = apply(std::move(part), partCursor);
                report.applied += r.applied;
                report.skipped += r.skipped;
                report.quarantined += r.quarantined;
                report.products += r.products;
                at += n;
                slice = nextSlice(n, took.elapsed(), size_t(pageSize));
                if (at < records.size()) {
                    const std::chrono::milliseconds turn(0);
                    QCoro::Task<> pause = QCoro::sleepFor(turn);
                    co_await std::move(pause);
                    if (stopped())
                        throw stoppedFailure();
                }
            }
        } catch (const SyncFailure &f) {
            // Closed between two slices: what was written stays, with its cursor.
            report.message = f.message();
            failed = std::current_exception();
        } catch (...) {
            failed = std::current_exception();
        }
        if (failed) {
            if (next) {
                try {
                    QCoro::Task<std::vector<Record>> asked = std::move(*next);
                    next.reset();
                    co_await std::move(asked);
                } catch (...) {
                    // The page's own error is the one that counts.
                }
            }
            if (report.message)
                break;
            std::rethrow_exception(failed);
        }
        if (page == maxPages) {
            report.more = true;
            break;
        }
        // Back to the event loop between pages: a page that came in while the last one was
        // written would otherwise be written in the same turn, and the window would wait for
        // both (a first pull of a large catalogue is pages after pages).
        const std::chrono::milliseconds turn(0);
        QCoro::Task<> pause = QCoro::sleepFor(turn);
        co_await std::move(pause);
    }
    co_return report;
}

// The server's count of the shop's products, asked for beside the first page of documents
// and stored under `key` as soon as it comes, so the counter can tell how far a large
// catalogue has come in from its next look on (an empty value: nothing to show). A target
// that cannot count or cannot be reached leaves nothing, and neither does a store closed
// meanwhile.
QCoro::Task<> noteProductsTotal(SyncTarget *target, LocalDb *db, QString shopId, QString key,
        std::function<bool()> stopped)
{
    std::optional<qint64> total;
    try {
        QCoro::Task<std::optional<qint64>> counting = target->countDocs(shopId, QStringLiteral("products"));
        total = co_await std::move(counting);
    } catch (const SyncFailure &) {
        co_return; // the pull goes on without a figure to show
    }
    if (stopped() || !total)
        co_return;
    db->setMeta(key, *total > 0 ? QString::number(*total) : QString());
}

bool applyOrder(LocalDb &db, const QString &shopId, const RemoteOrder &o)
{
    return o.deleted ? db.pulls().applyRemoteOrderDelete(shopId, o.orderUid)
                     : db.pulls().applyRemoteOrder(o.orderUid, o.shop, o.queueNo, o.dateMs, o.payload);
}

void addUp(PullReport &sum, const PullReport &stream)
{
    sum.applied += stream.applied;
    sum.skipped += stream.skipped;
    sum.quarantined += stream.quarantined;
    sum.products += stream.products;
    sum.pages += stream.pages;
    sum.message = stream.message;
    sum.more = stream.more;
}

} // namespace

QString SyncEngine::firstPullTotalKey(const QString &shopId)
{
    return QStringLiteral("pull_products_total_") + shopId;
}

QCoro::Task<PullReport> SyncEngine::pull(QString shopId)
{
    PullReport report;
    if (_stopped) {
        report.message = stoppedText();
        co_return report;
    }
    // Records kept aside by an earlier session are tried again once per session: the
    // program may have been updated to one that can write them.
    if (_retriedQuarantine.insert(shopId).second)
        retryQuarantined(shopId, report);
    const std::function<bool()> stopped = [this] { return _stopped; };
    const QString docsKind = QStringLiteral("docs");
    const QString stockKind = QStringLiteral("stock");
    SyncTarget &target = _target;
    LocalDb &db = _db;
    const int pageSize = _paging.pageSize;
    const int maxPages = _paging.maxPages;
    // Each stream's task is made by a statement of its own and awaited by the next: GCC 12
    // mishandles temporaries that live across a co_await in one full expression.

    // 1. Documents and products. With the first page ever read, the number of products on
    // the server, asked for at the same time: the first page is not held behind the count.
    const QString totalKey = firstPullTotalKey(shopId);
    std::optional<QCoro::Task<>> counting;
    if (!_db.pulls().pullCursorFor(shopId, docsKind) && !_db.getMeta(totalKey))
        counting.emplace(noteProductsTotal(&target, &db, shopId, totalKey, stopped));
    std::function<QCoro::Task<std::vector<RemoteDoc>>(std::optional<QString>, int)> fetchDocs =
            [&target, shopId](std::optional<QString> c, int n) {
                return target.fetchDocsSince(std::move(c), n, shopId);
            };
    // A document's size as it came: its JSON, and its names.
    std::function<size_t(const RemoteDoc &)> docBytes = [](const RemoteDoc &d) {
        return d.payload.dump().size() + size_t(d.col.size() + d.docId.size() + d.cursor.size());
    };
    std::function<PageResult(std::vector<RemoteDoc>, QString)> applyDocs =
            [this, &db, shopId, docsKind](std::vector<RemoteDoc> docs, QString cursor) {
                PageResult r;
                db.atomicallyPulled([&] {
                    // Asked once for the slice: on a first pull nothing waits, and nothing
                    // the slice writes queues a job.
                    const bool mayWait = db.outbox().hasPendingDocJobs(shopId);
                    for (const RemoteDoc &d : docs) {
                        const int applied = r.applied;
                        applyOrQuarantine(
                                db, shopId, kDocsStream, docRecordId(d), [&d] { return docJson(d); },
                                [&] { return applyDoc(shopId, d, mayWait); }, r);
                        if (r.applied > applied && d.col == QLatin1String("products"))
                            r.products << d.docId;
                    }
                    db.pulls().setPullCursorFor(shopId, docsKind, cursor);
                });
                return r;
            };
    QCoro::Task<PullReport> docsTask = pullStream<RemoteDoc>(std::move(fetchDocs), std::move(applyDocs),
            _db.pulls().pullCursorFor(shopId, docsKind), pageSize, maxPages, stopped, std::move(docBytes), _paging.pageBytes,
            _paging.firstPageSize);
    PullReport docs;
    std::exception_ptr docsFailed;
    try {
        docs = co_await std::move(docsTask);
    } catch (...) {
        docsFailed = std::current_exception();
    }
    // The pull waits for its count before it marks the stream read to its end (below): a
    // count stored after that would show its figure again. No request of the pull outlives it.
    if (counting) {
        QCoro::Task<> counted = std::move(*counting);
        counting.reset();
        std::exception_ptr countFailed;
        try {
            co_await std::move(counted);
        } catch (...) {
            countFailed = std::current_exception();
        }
        if (countFailed && !docsFailed) // else the stream's own error is the one that counts
            std::rethrow_exception(countFailed);
    }
    if (docsFailed)
        std::rethrow_exception(docsFailed);
    addUp(report, docs);
    if (!report.message && !report.more && _db.getMeta(totalKey).value_or(QString()) != QString())
        _db.setMeta(totalKey, QString());
    // Stock and orders wait until the documents they refer to are in.
    if (report.message || report.more)
        co_return report;

    // 2. Stock movements. Each page is applied with its cursor in one transaction, so a
    // page is never added to the stock twice.
    std::function<QCoro::Task<std::vector<RemoteStockMove>>(std::optional<QString>, int)> fetchMoves =
            [&target, shopId](std::optional<QString> c, int n) {
                return target.fetchStockMovesSince(std::move(c), n, shopId);
            };
    std::function<PageResult(std::vector<RemoteStockMove>, QString)> applyMoves =
            [&db, &target, shopId](std::vector<RemoteStockMove> moves, QString cursor) {
                markOpenings(target, shopId, moves);
                LocalDb::StockPageResult r;
                db.atomicallyPulled([&] {
                    markOnceChanges(db, target, shopId, moves);
                    r = db.pulls().applyRemoteStockPage(shopId, moves, cursor);
                });
                return PageResult{r.applied, r.skipped};
            };
    QCoro::Task<PullReport> stockTask = pullStream<RemoteStockMove>(std::move(fetchMoves),
            std::move(applyMoves), _db.pulls().pullCursorFor(shopId, stockKind), pageSize, maxPages, stopped);
    const PullReport stock = co_await std::move(stockTask);
    addUp(report, stock);
    if (report.message) {
        report.more = false;
        co_return report;
    }

    // 3. Orders.
    std::function<QCoro::Task<std::vector<RemoteOrder>>(std::optional<QString>, int)> fetchOrders =
            [&target, shopId](std::optional<QString> c, int n) {
                return target.fetchOrdersSince(std::move(c), n, shopId);
            };
    std::function<PageResult(std::vector<RemoteOrder>, QString)> applyOrders =
            [&db, shopId](std::vector<RemoteOrder> orders, QString cursor) {
                PageResult r;
                db.atomicallyPulled([&] {
                    for (const RemoteOrder &o : orders)
                        applyOrQuarantine(
                                db, shopId, kOrdersStream, o.orderUid, [&o] { return orderJson(o); },
                                [&] { return applyOrder(db, shopId, o); }, r);
                    db.pulls().setPullCursor(shopId, cursor);
                });
                return r;
            };
    QCoro::Task<PullReport> ordersTask = pullStream<RemoteOrder>(std::move(fetchOrders),
            std::move(applyOrders), _db.pulls().pullCursor(shopId), pageSize, maxPages, stopped);
    const PullReport orders = co_await std::move(ordersTask);
    addUp(report, orders);
    report.more = orders.more || stock.more;
    co_return report;
}

void SyncEngine::retryQuarantined(const QString &shopId, PullReport &report)
{
    PageResult r;
    for (const LocalDb::QuarantinedRecord &held : _db.pulls().quarantined(shopId)) {
        if (held.stream == kDocsStream) {
            const RemoteDoc d = docFromJson(held.record);
            const int applied = r.applied;
            applyOrQuarantine(
                    _db, shopId, kDocsStream, held.recordId, [&] { return held.record; },
                    [&] { return applyDoc(shopId, d); }, r);
            if (r.applied > applied && d.col == QLatin1String("products"))
                r.products << d.docId;
        } else if (held.stream == kOrdersStream) {
            const RemoteOrder o = orderFromJson(held.record);
            applyOrQuarantine(
                    _db, shopId, kOrdersStream, held.recordId, [&] { return held.record; },
                    [&] { return applyOrder(_db, shopId, o); }, r);
        }
    }
    report.applied += r.applied;
    report.skipped += r.skipped;
    report.quarantined += r.quarantined;
    report.products += r.products;
}

QCoro::Task<std::vector<base::Json>> SyncEngine::reconcileStock(QString shopId)
{
    // The count always starts at the first movement: the stored pull cursor is not used.
    std::map<QString, double> totals;
    LocalDb::VariantCount variants; // variants are counted apart, each on its own
    std::set<QString> keys; // of every movement the server holds
    std::optional<QString> cursor;
    // Other devices' changes of variants past the pull's position: not in the local stock yet.
    const std::optional<SyncCursor> pulled =
            SyncCursor::parse(_db.pulls().pullCursorFor(shopId, QStringLiteral("stock")));
    const QString device = _db.deviceId();
    for (int page = 1;; ++page) {
        if (_stopped)
            throw stoppedFailure();
        std::vector<RemoteStockMove> moves =
                co_await _target.fetchStockMovesSince(cursor, kReconcilePageSize, shopId);
        if (_stopped)
            throw stoppedFailure();
        if (moves.empty())
            break;
        markOpenings(_target, shopId, moves);
        for (const RemoteStockMove &m : moves) {
            if (m.variant.isEmpty()) {
                totals[m.product] += m.delta; // whichever device made it
            } else {
                const QString key = variantStockKey(m.product, m.variant);
                variants.totals[key] += m.delta;
                if (m.opening)
                    variants.opened.insert(key);
                const std::optional<SyncCursor> at = SyncCursor::parse(m.cursor);
                if (m.device != device
                        && (!pulled
                                || (at
                                        && std::pair(at->updated, at->id)
                                                > std::pair(pulled->updated, pulled->id))))
                    variants.unseen[key] += m.delta;
            }
            if (!m.key.isEmpty())
                keys.insert(m.key);
        }
        cursor = moves.back().cursor;
        if (moves.size() < size_t(kReconcilePageSize))
            break;
        if (page == kReconcileMaxPages)
            throw SyncFailure(
                    SyncFailureKind::retryable, QStringLiteral("ການເຄື່ອນໄຫວສະຕັອກຫຼາຍເກີນ — ລອງໃໝ່"));
    }
    // A queued change whose movement the server holds (its reply was lost) is in the totals
    // already: counting it again would leave the stock wrong for good, since pulls skip
    // this device's own movements.
    const SyncTarget &target = _target;
    co_return _db.pulls().applyStockReconcile(
            shopId, totals, cursor, [&target, &keys](const QString &device, const QString &refId) {
                const QString key = target.stockMoveKey(device, refId);
                return !key.isEmpty() && keys.count(key) > 0;
            },
            variants);
}

} // namespace local_core
