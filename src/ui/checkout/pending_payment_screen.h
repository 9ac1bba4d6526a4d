#pragma once

// The page of QR sales still waiting for their money: a spinner until the first answer, the
// empty state, or the warning over a full list, the summary and one card per order with
// "ຍົກເລີກ" (only for those allowed to void) and "ຮັບເງິນແລ້ວ". Rules live in
// PendingPaymentModel. Keys: pendingPaymentScreen, pendingBack, pendingLoading, pendingEmpty,
// pendingWarning, pendingSummaryCount, pendingSummaryTotal, pendingCard (one per order, with
// the order id as its "orderId" property), pendingCancel, pendingPaid (inside each card).

#include <QCoro/QCoroTask>

#include <QWidget>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace core {
class FirebaseFirestore;
class Perms;
} // namespace core

namespace data {
class PosRepository;
}

namespace ui {

class PendingPaymentModel;

class PendingPaymentScreen : public QWidget
{
    Q_OBJECT
public:
    // Watches the shop's awaiting orders in `docs` at once; cancelling is offered as `perms`
    // allows; amounts are in `currency`, the shop's base currency.
    PendingPaymentScreen(QString shopId, QString currency, data::PosRepository *repo, QString who,
            core::FirebaseFirestore &docs, const core::Perms &perms, QWidget *parent = nullptr);
    // Over a model the caller feeds (tests); takes it as its child.
    explicit PendingPaymentScreen(PendingPaymentModel *model, QWidget *parent = nullptr);

    PendingPaymentModel *model() const { return _model; }

private:
    void build();
    void refresh();
    QCoro::Task<> confirmPaid(QString orderId);
    QCoro::Task<> askCancel(QString orderId, QString text);

    PendingPaymentModel *_model;
    QStackedWidget *_stack = nullptr;
    QLabel *_warning = nullptr;
    QLabel *_count = nullptr;
    QLabel *_total = nullptr;
    QVBoxLayout *_cards = nullptr;
};

} // namespace ui
