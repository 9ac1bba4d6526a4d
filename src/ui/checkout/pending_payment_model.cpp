#include "ui/checkout/pending_payment_model.h"

#include "base/error.h"
#include "base/log.h"
#include "core/docstore/firebase_firestore.h"
#include "core/docstore/query_watch.h"
#include "core/staff/perms.h"
#include "data/orders/order_corrections.h"
#include "data/store/pos_repository.h"

namespace ui {

namespace {

core::CollectionReference ordersOf(const QString &shopId)
{
    return core::FirebaseFirestore::instance()
            .collection(QStringLiteral("shops"))
            .doc(shopId)
            .collection(QStringLiteral("orders"));
}

} // namespace

PendingPaymentModel::PendingPaymentModel(QString shopId, data::PosRepository *repo, QString who,
        QObject *parent)
    : QObject(parent)
    , _shopId(std::move(shopId))
    , _repo(repo)
    , _who(std::move(who))
{ }

PendingPaymentModel::~PendingPaymentModel() = default;

void PendingPaymentModel::watch()
{
    core::Query::Where awaiting;
    awaiting.isEqualTo = base::Json("awaiting");
    const core::Query query = ordersOf(_shopId)
                                      .where(QStringLiteral("status"), awaiting)
                                      .orderBy(QStringLiteral("dateMs"), core::Query::Direction::Descending)
                                      .limit(core::pendingListCap);
    try {
        _watch = query.snapshots();
        _listener = _watch->listen(this, [this](const core::QuerySnapshot &snap) {
            QList<core::PendingOrder> orders;
            for (const core::QueryDocumentSnapshot &doc : snap.docs())
                orders << core::PendingOrder::fromDoc(doc.id(), doc.data());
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
    return core::Perms::can(QStringLiteral("sale.void"));
}

QCoro::Task<> PendingPaymentModel::confirmPaid(QString orderId)
{
    base::Json fields = base::Json::object();
    fields["status"] = "completed";
    co_await ordersOf(_shopId).doc(orderId).update(std::move(fields));
}

bool PendingPaymentModel::cancel(const QString &orderId)
{
    if (!_repo || !canCancel())
        return false;
    return data::OrderCorrections(*_repo, _who)
            .voidStored(orderId, data::OrderCorrections::unpaidReason());
}

QString PendingPaymentModel::paidMessage()
{
    return QStringLiteral("✓ ຮັບເງິນແລ້ວ — ນັບເຂົ້າຍອດຂາຍ");
}

} // namespace ui
