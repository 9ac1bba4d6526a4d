#pragma once

// The QR sales waiting for their money, followed live: orders of the shop with status
// "awaiting", newest first, at most core::pendingListCap. Confirming one writes it completed
// and a failure is shown rather than a success; both confirming and cancelling act only while
// the stored order is still awaiting (the list may be stale); cancelling one voids
// it with the reversal of its sale (stock and points come back) and is offered only to those
// allowed "sale.void". A confirmed or cancelled order leaves the list when the query answers
// again. Owned by PendingPaymentScreen; borrows the repository; event-loop thread.

#include "core/checkout/pending_payments.h"
#include "core/docstore/watch/snapshot_listener.h"

#include <QCoro/QCoroTask>

#include <QObject>

#include <memory>

namespace data {
class PosRepository;
}

namespace core {
class FirebaseFirestore;
class Perms;
class QueryWatch;
} // namespace core

namespace ui {

class PendingPaymentModel : public QObject
{
    Q_OBJECT
public:
    // `who` is the acting name written on the stock movements of a cancelled sale; the orders
    // are watched in `docs`; `perms` says, when asked, whether the person at the till may cancel.
    // `currency` is the shop's base currency, of the orders' amounts.
    PendingPaymentModel(QString shopId, QString currency, data::PosRepository *repo, QString who,
            core::FirebaseFirestore &docs, const core::Perms &perms, QObject *parent = nullptr);
    ~PendingPaymentModel() override;

    // Starts the live query; nothing without a document backend (the list stays loading).
    void watch();
    // A query result (public so the list can be fed without a backend).
    void apply(const QList<core::PendingOrder> &orders);

    bool isLoaded() const { return _loaded; }
    const QString &currency() const { return _currency; }
    const QList<core::PendingOrder> &orders() const { return _orders; }
    core::PendingSummary summary() const { return core::summarisePending(_orders); }
    bool canCancel() const;

    enum class Result {
        Done,
        AlreadyHandled, // the stored order is no longer awaiting (paid or cancelled elsewhere)
        NotAllowed,
    };
    // Writes the order completed, only while the stored order is still awaiting; the
    // store's failure reaches the caller.
    Result confirmPaid(const QString &orderId);
    // Voids the order and reverses its sale, only while the stored order is still awaiting.
    // The store's failure reaches the caller.
    Result cancel(const QString &orderId);

    static QString paidMessage(); // "✓ ຮັບເງິນແລ້ວ — ນັບເຂົ້າຍອດຂາຍ"
    static QString handledElsewhereMessage(); // "ບິນນີ້ຖືກຈັດການແລ້ວຈາກເຄື່ອງອື່ນ"

Q_SIGNALS:
    void changed();

private:
    QString _shopId;
    QString _currency;
    data::PosRepository *_repo;
    core::FirebaseFirestore &_docs;
    const core::Perms &_perms;
    QString _who;
    std::shared_ptr<core::QueryWatch> _watch;
    core::SnapshotListener _listener;
    QList<core::PendingOrder> _orders;
    bool _loaded = false;
};

} // namespace ui
