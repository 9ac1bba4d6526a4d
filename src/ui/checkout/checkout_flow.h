#pragma once

// Paying at the counter, from the pay button to the success dialog. processPayment() needs
// a cart and an open shift: without a shift it asks to open one first and, when one arrives
// in time, opens the payment dialog by itself. The confirmed payment is carried out by
// SaleCompletion; a failed booking keeps the cart and shows the error instead of a success.
// The end follows the counter's width and automatic printing (core::SaleClosing).
//
// What the shift and the printers are comes in through hooks, so the counter supplies its own
// shift watch and tests their fakes. Owned by the counter screen; borrows the counter's
// models and services; event-loop thread.

#include "core/checkout/payment.h"
#include "core/checkout/promotion.h"
#include "core/sale/cart.h"
#include "core/shift/shift.h"
#include "ui/checkout/checkout_counter.h"
#include "ui/checkout/sale_completion.h"
#include "ui/cart/pos_screen_model.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace ui {

class PaymentDialog;
class SuccessDialog;

class CheckoutFlow : public QObject
{
    Q_OBJECT
public:
    static constexpr int shiftWaitSteps = 30;
    static constexpr qint64 shiftWaitStepMs = 100;
    // How long the counter shows that a paid sale's receipt or kitchen slips did not print.
    static constexpr int printFailureMs = 8000;

    // Pays for `counter`'s cart; the screen's models behind `counter` outlive the flow.
    CheckoutFlow(QWidget *screen, std::unique_ptr<CheckoutCounter> counter,
            CounterServices services, core::ShopUser user);
    ~CheckoutFlow() override;

    // The open shift; by default an open shift without an id when the counter shows one open.
    void setShiftSource(std::function<std::optional<core::Shift>()> source)
    {
        _shift = std::move(source);
    }
    // Runs the shift dialog and completes when it closed.
    void setShiftManager(std::function<QCoro::Task<>()> manage) { _manageShift = std::move(manage); }
    // A task that is already complete, for a shift manager that only asks.
    static QCoro::Task<> noWait();
    void setPrintContext(std::function<core::PrintContext()> context);
    // The shop's promotions as the counter has them now; none when not set.
    void setPromotionSource(std::function<QList<core::Promotion>()> source)
    {
        _promotions = std::move(source);
    }
    // See SaleCompletion::setPaidDisplay.
    void setPaidDisplay(std::function<void(const data::BookedSale &)> show);

    // The pay action.
    void processPayment();
    QCoro::Task<> askOpenShiftThenPay();
    // Carries out a confirmed payment worked out on `paidLines`; when the cart is no longer
    // those lines it books nothing, keeps the cart and says why. Without `paidLines` the
    // payment is for the cart as it is.
    QCoro::Task<> onConfirm(core::Payment payment, QList<core::CartItem> paidLines);
    QCoro::Task<> onConfirm(core::Payment payment);
    // Whether the cart still holds exactly `lines`.
    bool cartIs(const QList<core::CartItem> &lines) const;

    SaleCompletion &completion() { return *_completion; }
    PaymentDialog *paymentDialog() const;
    SuccessDialog *successDialog() const;

Q_SIGNALS:
    void paymentDialogOpened(PaymentDialog *dialog);
    // The sale ended (booked or not); `saved` tells which.
    void saleEnded(bool saved);

private:
    bool screenShown() const;
    const core::Cart &cart() const;
    void openPaymentDialog();
    void closeCartSheet();
    void showSuccess(const core::Order &order);
    void showPaymentError(const QString &error);
    void showCartChanged(QWidget *over);
    core::PrintContext defaultPrintContext() const;

    QPointer<QWidget> _screen;
    std::unique_ptr<CheckoutCounter> _counter;
    CounterServices _services;
    core::ShopUser _user;
    std::function<std::optional<core::Shift>()> _shift;
    std::function<QCoro::Task<>()> _manageShift;
    std::function<QList<core::Promotion>()> _promotions;
    SaleCompletion *_completion;
    std::function<void(const data::BookedSale &)> _paidDisplay;
    QPointer<PaymentDialog> _payDialog;
    QPointer<SuccessDialog> _success;
    bool _asking = false;
};

} // namespace ui
