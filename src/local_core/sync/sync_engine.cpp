#include "local_core/sync/sync_engine.h"

#include "base/error.h"
#include "local_core/local_db.h"
#include "local_core/sync/sync_failure.h"
#include "local_core/sync/sync_target.h"

#include <QCryptographicHash>

#include <climits>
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

SyncEngine::SyncEngine(LocalDb &db, SyncTarget &target, int maxTries, int batchSize)
    : _db(db)
    , _target(target)
    , _maxTries(maxTries)
    , _batchSize(batchSize)
{ }

int SyncEngine::parkedCount(const std::optional<std::set<QString>> &shops) const
{
    return int(_db.outboxParkedCount(_maxTries, kParkedWindow, shops));
}

void SyncEngine::noteParked(SyncReport &report, const std::optional<std::set<QString>> &shops) const
{
    const std::vector<OutboxEntry> parked = _db.outboxParked(_maxTries, kParkedWindow, shops);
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
        std::vector<OutboxEntry> window = _db.outboxTakeWaiting(kWindow, _maxTries);
        if (window.size() > size_t(_batchSize))
            window.resize(size_t(_batchSize));
        return window;
    }
    // Passed-over jobs stay at the head, so the window widens past them: a fixed one would
    // show nothing but another shop's jobs once a few hundred of them wait.
    for (qint64 n = kWindow;; n *= 2) {
        const std::vector<OutboxEntry> head = _db.outboxTakeWaiting(int(n), _maxTries);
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
        std::optional<OutboxEntry> current = _db.outboxJob(window[i].seq);
        if (!current)
            continue;
        const OutboxEntry job = std::move(*current);

        if (job.op == QLatin1String("order_update")
                && _db.outboxIsParked(QStringLiteral("order_create"), job.refId, _maxTries)) {
            _db.outboxFail(job.seq, QStringLiteral("ລໍບິນທີ່ສົ່ງບໍ່ໄດ້"), LocalDb::TryCount::Keep);
            ++report.held;
            continue;
        }

        std::optional<SyncFailure> failure;
        std::optional<QString> unexpected;
        _db.outboxPushStarted(job.seq);
        try {
            co_await push(job);
        } catch (const SyncFailure &f) {
            failure = f;
        } catch (const std::exception &e) {
            unexpected = base::errorText(e);
        } catch (...) {
            unexpected = QStringLiteral("?");
        }
        _db.outboxPushEnded(job.seq);
        if (_stopped) {
            report.stopped = true;
            report.message = stoppedText();
            co_return report;
        }

        if (!failure && !unexpected) {
            try {
                _db.outboxDone(job);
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
            _db.outboxFail(job.seq, failure->text(), LocalDb::TryCount::Keep);
            noteParked(report, shops);
            report.stopped = true;
            report.message = failure->message();
            co_return report;
        }
        _db.outboxFail(job.seq, failure ? failure->text() : unexpectedText(*unexpected),
                LocalDb::TryCount::Add);
    }
    noteParked(report, shops);
    co_return report;
}

bool SyncEngine::applyDoc(const QString &shopId, const RemoteDoc &doc)
{
    if (doc.col == QLatin1String("products")) {
        return doc.deleted ? _db.applyRemoteProductDelete(shopId, doc.docId)
                           : _db.applyRemoteProduct(shopId, doc.docId, doc.payload);
    }
    if (_db.hasPendingDocJob(shopId, doc.col, doc.docId))
        return false;
    if (doc.deleted)
        _db.applyRemoteDocDelete(shopId, doc.col, doc.docId);
    else
        _db.applyRemoteDoc(shopId, doc.col, doc.docId, doc.payload);
    return true;
}

QCoro::Task<PullReport> SyncEngine::pull(QString shopId)
{
    PullReport report;
    if (_stopped) {
        report.message = stoppedText();
        co_return report;
    }
    const QString docsKind = QStringLiteral("docs");
    const QString stockKind = QStringLiteral("stock");

    // 1. Documents and products.
    std::optional<QString> cursor = _db.pullCursorFor(shopId, docsKind);
    for (int page = 1; page <= kPullMaxPages; ++page) {
        std::vector<RemoteDoc> records;
        try {
            records = co_await _target.fetchDocsSince(cursor, kPullPageSize, shopId);
            if (_stopped)
                throw stoppedFailure();
        } catch (const SyncFailure &f) {
            report.message = f.message();
            break;
        }
        ++report.pages;
        if (records.empty())
            break;
        cursor = records.back().cursor;
        _db.atomically([&] {
            for (const RemoteDoc &d : records)
                ++(applyDoc(shopId, d) ? report.applied : report.skipped);
            _db.setPullCursorFor(shopId, docsKind, *cursor);
        });
        if (records.size() < size_t(kPullPageSize))
            break;
        if (page == kPullMaxPages)
            report.more = true;
    }
    // Stock and orders wait until the documents they refer to are in.
    if (report.message || report.more)
        co_return report;

    // 2. Stock movements. Each page is applied with its cursor in one transaction, so a
    // page is never added to the stock twice.
    cursor = _db.pullCursorFor(shopId, stockKind);
    for (int page = 1; page <= kPullMaxPages; ++page) {
        std::vector<RemoteStockMove> moves;
        try {
            moves = co_await _target.fetchStockMovesSince(cursor, kPullPageSize, shopId);
            if (_stopped)
                throw stoppedFailure();
        } catch (const SyncFailure &f) {
            report.message = f.message();
            break;
        }
        ++report.pages;
        if (moves.empty())
            break;
        cursor = moves.back().cursor;
        const LocalDb::StockPageResult r = _db.applyRemoteStockPage(shopId, moves, *cursor);
        report.applied += r.applied;
        report.skipped += r.skipped;
        if (moves.size() < size_t(kPullPageSize))
            break;
        if (page == kPullMaxPages)
            report.more = true;
    }
    if (report.message) {
        report.more = false;
        co_return report;
    }

    // 3. Orders.
    cursor = _db.pullCursor(shopId);
    for (int page = 1; page <= kPullMaxPages; ++page) {
        std::vector<RemoteOrder> records;
        try {
            records = co_await _target.fetchOrdersSince(cursor, kPullPageSize, shopId);
            if (_stopped)
                throw stoppedFailure();
        } catch (const SyncFailure &f) {
            report.message = f.message();
            break;
        }
        ++report.pages;
        if (records.empty())
            break;
        cursor = records.back().cursor;
        _db.atomically([&] {
            for (const RemoteOrder &o : records) {
                const bool applied = o.deleted
                        ? _db.applyRemoteOrderDelete(shopId, o.orderUid)
                        : _db.applyRemoteOrder(o.orderUid, o.shop, o.queueNo, o.dateMs, o.payload);
                ++(applied ? report.applied : report.skipped);
            }
            _db.setPullCursor(shopId, *cursor);
        });
        if (records.size() < size_t(kPullPageSize))
            break;
        if (page == kPullMaxPages)
            report.more = true;
    }
    co_return report;
}

QCoro::Task<std::vector<base::Json>> SyncEngine::reconcileStock(QString shopId)
{
    // The count always starts at the first movement: the stored pull cursor is not used.
    std::map<QString, double> totals;
    std::set<QString> keys; // of every movement the server holds
    std::optional<QString> cursor;
    for (int page = 1;; ++page) {
        if (_stopped)
            throw stoppedFailure();
        const std::vector<RemoteStockMove> moves =
                co_await _target.fetchStockMovesSince(cursor, kReconcilePageSize, shopId);
        if (_stopped)
            throw stoppedFailure();
        if (moves.empty())
            break;
        for (const RemoteStockMove &m : moves) {
            totals[m.product] += m.delta; // whichever device made it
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
    co_return _db.applyStockReconcile(
            shopId, totals, cursor, [&target, &keys](const QString &device, const QString &refId) {
                const QString key = target.stockMoveKey(device, refId);
                return !key.isEmpty() && keys.count(key) > 0;
            });
}

} // namespace local_core
