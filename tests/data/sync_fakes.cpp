/*
 * Plays the part of a shop server for sync tests, keeping its records in plain containers. The
 * targets and realtime links it makes hold a reference back to it, so it must outlive them. A
 * target's push methods shorten the payload to a text entry and hand it to FakeServer::push, which
 * may wait, refuse or record it. The fetch methods first pass beforeFetch, which may wait or
 * throw, and then answer from the stored records. Documents and movements draw their cursors from
 * one shared counter.
 */
#include "sync_fakes.h"

#include "core/docstore/argument_error.h"

namespace synctest {

namespace {

using base::Json;
using local_core::RemoteDoc;
using local_core::RemoteOrder;
using local_core::RemoteStockMove;
using local_core::SyncFailure;

// A missing key or a value that is not a string gives a null QString, so the recorded entry then
// ends right after the operation and its space.
QString text(const Json &payload, const char *key)
{
    const auto found = payload.find(key);
    return found != payload.end() && found->is_string()
            ? QString::fromStdString(found->get<std::string>())
            : QString();
}

// Cursors are compared as text, so the zero padding keeps them in number order: 9 and 10 become
// "000000009" and "000000010", while a bare "10" would sort before "9".
QString cursorOf(int serial)
{
    return QStringLiteral("%1").arg(serial, 9, 10, QLatin1Char('0'));
}

// The records after `cursor`, at most `pageSize` of them.
template <typename R>
std::vector<R> pageAfter(
        const std::vector<R> &all, const std::optional<QString> &cursor, int pageSize)
{
    std::vector<R> out;
    for (const R &r : all) {
        // The cursor names the last record already seen, so an equal one is skipped too. With
        // records 1 to 5, cursor 2 and a page of 2 the answer is 3 and 4, and cursor 4 then gives
        // 5. This needs `all` in ascending cursor order; a smaller cursor stored late would be
        // passed over.
        if (cursor && r.cursor <= *cursor)
            continue;
        if (int(out.size()) == pageSize)
            break;
        out.push_back(r);
    }
    return out;
}

class FakeTarget : public local_core::SyncTarget
{
public:
    explicit FakeTarget(FakeServer &server)
        : _server(server)
    { }

    QCoro::Task<> createOrder(Json payload, QString) override
    {
        co_await _server.push(QStringLiteral("order_create ") + text(payload, "orderId"));
    }
    // Neither the amount nor refId goes into the entry, so two deltas of one product are recorded
    // as equal texts.
    QCoro::Task<> applyStockDelta(Json payload, QString refId) override
    {
        co_await _server.push(QStringLiteral("stock_delta ") + text(payload, "productId"));
    }
    QCoro::Task<> updateOrder(Json payload, QString) override
    {
        co_await _server.push(QStringLiteral("order_update ") + text(payload, "orderId"));
    }
    QCoro::Task<> deleteOrder(Json payload, QString) override
    {
        co_await _server.push(QStringLiteral("order_delete ") + text(payload, "orderId"));
    }
    QCoro::Task<> putDoc(Json payload, QString) override
    {
        co_await _server.push(QStringLiteral("doc_put ") + docKey(payload));
    }
    QCoro::Task<> deleteDoc(Json payload, QString) override
    {
        co_await _server.push(QStringLiteral("doc_delete ") + docKey(payload));
    }
    QCoro::Task<> incDocField(Json payload, QString) override
    {
        co_await _server.push(QStringLiteral("doc_inc ") + docKey(payload));
    }

    // Orders are always answered empty, but the call still waits at the fetch gate and fails with
    // fetchFault like the other pulls.
    QCoro::Task<std::vector<RemoteOrder>> fetchOrdersSince(
            std::optional<QString> cursor, int pageSize, QString shopId) override
    {
        co_await _server.beforeFetch(false);
        co_return std::vector<RemoteOrder>{};
    }
    QCoro::Task<std::vector<RemoteDoc>> fetchDocsSince(
            std::optional<QString> cursor, int pageSize, QString shopId) override
    {
        // Counted before the gate, so a fetch that is held or fails counts as well.
        ++_server.docFetches[shopId];
        co_await _server.beforeFetch(false);
        if (!_server.endlessDocs)
            co_return pageAfter(_server.docs[shopId], cursor, pageSize);
        // The cursor argument plays no part here. From serial 0, two pages of 50 carry cursors 1
        // to 50 and 51 to 100, yet both hold the ids n0 to n49, so the stream goes on without new
        // documents piling up.
        std::vector<RemoteDoc> page;
        for (int i = 0; i < pageSize; ++i) {
            RemoteDoc d;
            d.col = QStringLiteral("notes");
            d.docId = QStringLiteral("n%1").arg(i);
            d.payload = {{"n", i}};
            d.cursor = cursorOf(++_server.serial);
            page.push_back(std::move(d));
        }
        co_return page;
    }
    QCoro::Task<std::vector<RemoteStockMove>> fetchStockMovesSince(
            std::optional<QString> cursor, int pageSize, QString shopId) override
    {
        // Both conditions are needed: a later page, which has a cursor, goes through the ordinary
        // fetch gate even at size 500.
        const bool reconcile = !cursor && pageSize == 500;
        if (reconcile)
            ++_server.reconcileFetches[shopId];
        co_await _server.beforeFetch(reconcile);
        // The list is read after the wait, so movements added while the fetch was held are part of
        // the answer.
        co_return pageAfter(_server.moves[shopId], cursor, pageSize);
    }

private:
    static QString docKey(const Json &payload)
    {
        return text(payload, "col") + QLatin1Char('/') + text(payload, "id");
    }

    FakeServer &_server;
};

} // namespace

data::SyncLinks FakeServer::links()
{
    data::SyncLinks links;
    links.paging = {50, 20}; // long streams in a few thousand records
    // The lambda captures this server by pointer. A refused address throws before the token is
    // noted, so targetTokens lists made targets and not tries.
    links.makeTarget = [this](const QString &url, const QString &token, local_core::LocalDb &) {
        if (refusedUrls.count(url))
            throw core::ArgumentError(QStringLiteral("refused address"));
        targetTokens << token;
        return std::unique_ptr<local_core::SyncTarget>(new FakeTarget(*this));
    };
    links.makeRealtime = [this](const QString &url, std::function<void()> onChange) {
        if (refusedUrls.count(url))
            throw core::ArgumentError(QStringLiteral("refused address"));
        ++realtimeLinksMade;
        return std::unique_ptr<data::RealtimeLink>(new FakeRealtime(*this, std::move(onChange)));
    };
    return links;
}

void FakeServer::fireRealtime()
{
    if (realtime && realtime->onChange)
        realtime->onChange();
}

void FakeServer::releasePushes()
{
    if (!_pushGate)
        return;
    // The member is emptied before the outcome completes, so a push that starts as a result finds
    // no gate, and a hold set meanwhile is not wiped by this call. The other two releases follow
    // the same order.
    base::SharedOutcome<> gate = *_pushGate;
    _pushGate.reset();
    gate.complete();
}

void FakeServer::releaseFetches()
{
    if (!_fetchGate)
        return;
    base::SharedOutcome<> gate = *_fetchGate;
    _fetchGate.reset();
    gate.complete();
}

void FakeServer::releaseReconcile()
{
    if (!_reconcileGate)
        return;
    base::SharedOutcome<> gate = *_reconcileGate;
    _reconcileGate.reset();
    gate.complete();
}

QCoro::Task<> FakeServer::push(QString entry)
{
    // The gate is copied because releasePushes clears the member while this coroutine is
    // suspended. It is looked at once: a push let through does not stop at a newer hold.
    if (_pushGate) {
        const base::SharedOutcome<> gate = *_pushGate;
        ++heldPushes;
        co_await gate;
        --heldPushes;
    }
    // Recorded after the wait, so a held push is in neither list yet, and `refuse` may still be
    // set while it waits. A refused push throws before it reaches `pushes`.
    attempts << entry;
    if (refuse) {
        if (std::optional<SyncFailure> failure = refuse(entry))
            throw *failure;
    }
    pushes << entry;
}

QCoro::Task<> FakeServer::beforeFetch(bool reconcile)
{
    const std::optional<base::SharedOutcome<>> gate = reconcile ? _reconcileGate : _fetchGate;
    if (gate) {
        ++heldFetches;
        co_await *gate;
        --heldFetches;
    }
    // Read after the wait, so a test can hold a fetch, set the failure kind and then release it
    // into that failure.
    const std::optional<local_core::SyncFailureKind> fault =
            reconcile ? reconcileFault : fetchFault;
    if (fault)
        throw SyncFailure(*fault, QStringLiteral("offline"));
}

void FakeServer::addDoc(
        const QString &shop, const QString &col, const QString &id, const Json &data)
{
    // Appends even when the id was added before, so a second call acts as a later change of the
    // same document.
    RemoteDoc d;
    d.col = col;
    d.docId = id;
    d.payload = data;
    d.cursor = cursorOf(++serial);
    docs[shop].push_back(std::move(d));
}

void FakeServer::addMove(
        const QString &shop, const QString &product, double delta, const QString &device)
{
    RemoteStockMove m;
    m.product = product;
    m.delta = delta;
    m.device = device;
    m.cursor = cursorOf(++serial);
    moves[shop].push_back(std::move(m));
}

FakeRealtime::FakeRealtime(FakeServer &server, std::function<void()> change)
    : onChange(std::move(change))
    , _server(server)
{
    // The newest link takes the place of an older one that may still be alive.
    _server.realtime = this;
}

FakeRealtime::~FakeRealtime()
{
    // An old link may be destroyed after its successor was made, and must then leave the successor
    // registered. When the newest goes, the pointer becomes null and does not fall back to an
    // older link.
    if (_server.realtime == this)
        _server.realtime = nullptr;
}

void FakeRealtime::start(const QString &token)
{
    starts << token;
}

// The link stays registered with its callback, so fireRealtime still reaches it after a stop.
void FakeRealtime::stop()
{
    ++stops;
    isConnected = false;
}

} // namespace synctest
