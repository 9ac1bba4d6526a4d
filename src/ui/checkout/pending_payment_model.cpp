#include "ui/checkout/pending_payment_model.h"

#include "base/error.h"
#include "base/log.h"
#include "core/docstore/firebase_firestore.h"
#include "core/docstore/watch/query_watch.h"
#include "core/staff/perms.h"
#include "data/orders/order_corrections.h"
#include "data/store/pos_repository.h"

namespace ui {

namespace {

core::CollectionReference ordersOf(const core::FirebaseFirestore &docs, const QString &shopId)
{
    return docs.collection(QStringLiteral("shops"))
            .doc(shopId)
            .collection(QStringLiteral("orders"));
}

PendingPaymentModel::Result resultOf(data::OrderCorrections::Outcome outcome)
{
    return outcome == data::OrderCorrections::Outcome::Done
            ? PendingPaymentModel::Result::Done
            : PendingPaymentModel::Result::AlreadyHandled;
}

} // namespace

PendingPaymentModel::PendingPaymentModel(QString shopId, QString currency,
        data::PosRepository *repo, QString who, core::FirebaseFirestore &docs,
        const core::Perms &perms, QObject *parent)
    : QObject(parent)
    , _shopId(std::move(shopId))
    , _currency(std::move(currency))
    , _repo(repo)
    , _docs(docs)
    , _perms(perms)
    , _who(std::move(who))
{ }

PendingPaymentModel::~PendingPaymentModel() = default;

void PendingPaymentModel::watch()
{
    core::Query::Where awaiting;
    awaiting.isEqualTo = base::Json("awaiting");
    const core::Query query = ordersOf(_docs, _shopId)
                                      .where(QStringLiteral("status"), awaiting)
                                      .orderBy(QStringLiteral("dateMs"), core::Query::Direction::Descending)
                                      .limit(core::pendingListCap);
    try {
        _watch = query.snapshots();
        _listener = _watch->listen(this, [this](const core::QuerySnapshot &snap) {
            QList<core::PendingOrder> orders;
            for (const core::QueryDocumentSnapshot &doc : snap.docs())
                orders << core::PendingOrder::fromDoc(doc.id(), doc.data(), _currency);
            apply(orders);
        });
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("PendingPayment: no live query: ") + base::errorText(e));
    }
}

void PendingPaymentModel::apply(const QList<core::PendingOrder> &orders)
{
    _orders = core::sortPending(orders);
    _loaded = true;
    Q_EMIT changed();
}

bool PendingPaymentModel::canCancel() const
{
    return _perms.can(QStringLiteral("sale.void"));
}

PendingPaymentModel::Result PendingPaymentModel::confirmPaid(const QString &orderId)
{
    if (!_repo)
        return Result::AlreadyHandled;
    return resultOf(data::OrderCorrections(*_repo, _who).confirmAwaitingPaid(orderId));
}

PendingPaymentModel::Result PendingPaymentModel::cancel(const QString &orderId)
{
    if (!_repo || !canCancel())
        return Result::NotAllowed;
    return resultOf(data::OrderCorrections(*_repo, _who).cancelAwaiting(orderId, _currency));
}

QString PendingPaymentModel::paidMessage()
{
    return QStringLiteral("✓ ຮັບເງິນແລ້ວ — ນັບເຂົ້າຍອດຂາຍ");
}

QString PendingPaymentModel::handledElsewhereMessage()
{
    return QStringLiteral("ບິນນີ້ຖືກຈັດການແລ້ວຈາກເຄື່ອງອື່ນ");
}

} // namespace ui

#include "moc_pending_payment_model.cpp"
