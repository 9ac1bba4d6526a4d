#pragma once

// The QR sales waiting for their money, followed live: orders of the shop with status
// "awaiting", newest first, at most core::pendingListCap. Confirming one writes it completed
// and waits for the write, so a failure is shown rather than a success; cancelling one voids
// it with the reversal of its sale (stock and points come back) and is offered only to those
// allowed "sale.void". A confirmed or cancelled order leaves the list when the query answers
// again. Owned by PendingPaymentScreen; borrows the repository; event-loop thread.

#include "core/checkout/pending_payments.h"
#include "core/docstore/snapshot_listener.h"

#include <QCoro/QCoroTask>

#include <QObject>

#include <memory>

namespace data {
class PosRepository;
}

namespace core {
class QueryWatch;
}

namespace ui {

class PendingPaymentModel : public QObject
{
    Q_OBJECT
public:
    // `who` is the acting name written on the stock movements of a cancelled sale.
    PendingPaymentModel(QString shopId, data::PosRepository *repo, QString who,
            QObject *parent = nullptr);
    ~PendingPaymentModel() override;

    // Starts the live query; nothing without a document backend (the list stays loading).
    void watch();
    // A query result (public so the list can be fed without a backend).
    void apply(const QList<core::PendingOrder> &orders);

    bool isLoaded() const { return _loaded; }
    const QList<core::PendingOrder> &orders() const { return _orders; }
    core::PendingSummary summary() const { return core::summarisePending(_orders); }
    bool canCancel() const;

    // Writes the order completed; the store's failure reaches the caller.
    QCoro::Task<> confirmPaid(QString orderId);
    // Voids the order and reverses its sale; false when the shop no longer holds it unvoided.
    // The store's failure reaches the caller.
    bool cancel(const QString &orderId);

    static QString paidMessage(); // "✓ ຮັບເງິນແລ້ວ — ນັບເຂົ້າຍອດຂາຍ"

Q_SIGNALS:
    void changed();

private:
    QString _shopId;
    data::PosRepository *_repo;
    QString _who;
    std::shared_ptr<core::QueryWatch> _watch;
    core::SnapshotListener _listener;
    QList<core::PendingOrder> _orders;
    bool _loaded = false;
};

} // namespace ui
