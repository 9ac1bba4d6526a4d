#pragma once

// A shop server kept in memory that honours the SyncTarget contract exactly: records of a
// shop strictly after the cursor in (update time, record id) order, pages no longer than
// asked, every write stamping its record with a new update time; creates of an existing
// order and movements already held under their key count as success. Push operations follow
// the server record target: an update of an order not there yet is a retryable failure,
// merge puts keep the server's other fields, increments add to the server's own value.
//
// It can be told to misbehave: refuse the next pushes (retryable or permanent), time out
// after applying a push (the change is on the server, the caller sees a retryable failure),
// answer a push twice (the request reaches the server twice, as when a lost reply is
// retried below the engine), fail the next fetches, or hold every push until released.

#include "base/json.h"
#include "local_core/local_product.h"
#include "local_core/sync/sync_failure.h"
#include "local_core/sync/sync_target.h"

#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace storetest {

// Opens the held pushes of an InMemoryTarget.
class PushGate : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void opened();
};

class InMemoryTarget : public local_core::SyncTarget
{
public:
    enum class Fault { None, Retryable, Permanent, Unexpected, TimeoutAfterApply, Twice };

    struct Order
    {
        QString uid, shop, id, updated;
        std::optional<qint64> queueNo;
        qint64 dateMs = 0;
        base::Json payload;
        bool deleted = false;
    };
    struct Doc
    {
        QString uid, shop, col, docId, id, updated;
        base::Json payload;
        bool deleted = false;
    };

    // --- Misbehaviour -------------------------------------------------------------------
    // The next pushes fail (or misbehave) in this order, one fault per push.
    void failNextPushes(Fault fault, int times = 1);
    // Chooses a fault for every push not covered by failNextPushes.
    void setFaultChooser(
            std::function<Fault(const QString &op, const base::Json &payload)> chooser);
    // The fetch after `okFirst` successful ones fails, `times` times in a row.
    void failNextFetches(local_core::SyncFailureKind kind, int times = 1, int okFirst = 0);
    // While held, every push waits before it reaches the server.
    // Document pages hold at most `records`, whatever was asked (a server cutting a page by
    // its bytes); 0: as asked.
    void cutDocPagesAt(int records) { _docPageCut = records; }
    void hold() { _held = true; }
    void release();
    int waitingPushes() const { return _waiting; }

    // --- Server state -------------------------------------------------------------------
    const std::map<QString, Order> &orders() const { return _orders; }
    const std::map<QString, Doc> &docs() const { return _docs; }
    // Sum of the shop's movements of a product.
    double stockOf(const QString &shop, const QString &product) const;
    // Sum of the shop's movements of one variant of a product.
    double variantStockOf(
            const QString &shop, const QString &product, const QString &variant) const;
    std::map<QString, double> stockByProduct(const QString &shop) const;
    int moveCount() const { return int(_moves.size()); }
    // Push calls per operation name that reached the server (twice-answered ones twice).
    int applied(const QString &op) const;

    // Writes made by someone else (another device, the back office).
    void serverCreateOrder(const base::Json &payload);
    void serverUpdateOrder(const base::Json &payload);
    void serverDeleteOrder(const QString &orderId);
    void serverPutDoc(
            const QString &shop, const QString &col, const QString &id, const base::Json &data);
    void serverDeleteDoc(const QString &shop, const QString &col, const QString &id);
    void serverAddMoves(const QString &shop, const QString &product, double delta,
            const QString &device, int count = 1, const QString &variant = {});

    // --- SyncTarget ---------------------------------------------------------------------
    QCoro::Task<> createOrder(base::Json payload, QString jobKey) override;
    QCoro::Task<> applyStockDelta(base::Json payload, QString refId) override;
    // As the server's: a variant's opening has one key whichever device sends it.
    QString stockMoveKey(const QString &device, const QString &refId) const override
    {
        return (local_core::isVariantOpeningRef(refId) ? QString() : device) + QLatin1Char('|')
                + refId;
    }
    QCoro::Task<> updateOrder(base::Json payload, QString jobKey) override;
    QCoro::Task<> deleteOrder(base::Json payload, QString jobKey) override;
    QCoro::Task<> putDoc(base::Json payload, QString jobKey) override;
    QCoro::Task<> deleteDoc(base::Json payload, QString jobKey) override;
    QCoro::Task<> incDocField(base::Json payload, QString jobKey) override;
    QCoro::Task<std::vector<local_core::RemoteOrder>> fetchOrdersSince(
            std::optional<QString> cursor, int pageSize, QString shopId) override;
    QCoro::Task<std::vector<local_core::RemoteDoc>> fetchDocsSince(
            std::optional<QString> cursor, int pageSize, QString shopId) override;
    QCoro::Task<std::vector<local_core::RemoteStockMove>> fetchStockMovesSince(
            std::optional<QString> cursor, int pageSize, QString shopId) override;

private:
    using Key = std::pair<QString, QString>; // (updated, id)
    // Kept small: the reconcile tests hold half a million of them.
    struct Move
    {
        int shop, product, device;
        double delta;
        qint64 tick, serial; // its update time and record id, as numbers
        int key = -1; // the interned movement key; -1: none
        int variant = -1; // the interned variant label; -1: the product's own stock
    };
    static Key keyOf(const Move &m);

    QCoro::Task<> run(QString op, base::Json payload, std::function<void()> apply);
    void checkFetch();
    QString stamp();
    QString nextId(QChar prefix);
    static QString padded(qint64 n, int width);
    int intern(const QString &s);

    void applyCreateOrder(const base::Json &p);
    void applyUpdateOrder(const base::Json &p);
    void applyDeleteOrder(const base::Json &p);
    void applyPutDoc(const base::Json &p);
    void applyDeleteDoc(const base::Json &p);
    void applyIncDoc(const base::Json &p);
    void applyStock(const base::Json &p, const QString &refId);
    void touchOrder(Order &o);
    void touchDoc(Doc &d);

    std::map<QString, Order> _orders; // by order uid
    std::map<Key, QString> _orderIndex; // (updated, id) -> uid
    std::map<QString, Doc> _docs; // by shop/col/id
    std::map<Key, QString> _docIndex;
    std::vector<Move> _moves; // in (updated, id) order: stamps only rise
    std::set<QString> _moveKeys;
    std::vector<QString> _strings;
    std::map<QString, int> _stringIds;
    qint64 _tick = 0;
    qint64 _serial = 0;

    std::deque<Fault> _scripted;
    std::function<Fault(const QString &, const base::Json &)> _chooser;
    std::deque<std::optional<local_core::SyncFailureKind>> _fetchFaults;
    std::map<QString, int> _applied;
    bool _held = false;
    int _waiting = 0;
    int _docPageCut = 0;
    PushGate _gate;
};

} // namespace storetest
