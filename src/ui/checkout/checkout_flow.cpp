/*
 * Carries a cart from the pay action to a booked sale, or to a message saying why nothing was
 * booked. openPaymentDialog() copies the cart and counter settings into the dialog's model; its
 * confirmed signal starts onConfirm(), which builds a SaleRequest and awaits SaleCompletion. The
 * copied lines are compared with the live cart when the cashier confirms and again just before
 * booking, so the amount and the booked lines belong together. The coroutines can outlast the
 * flow, so they hold a QPointer to it and test that after a wait before using members. Dialogs and
 * messages that follow a wait also need screenShown().
 */
#include "ui/checkout/checkout_flow.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/error.h"
#include "base/log.h"
#include "base/prefs.h"
#include "base/random.h"
#include "core/docstore/firebase_firestore.h"
#include "core/money/shop_currency.h"
#include "core/staff/till_staff.h"
#include "data/display/display_board.h"
#include "data/images/image_loader.h"
#include "data/membership/member_book.h"
#include "data/orders/hold_changed_error.h"
#include "data/store/pos_repository.h"
#include "ui/cart/cart_model.h"
#include "ui/checkout/payment_dialog.h"
#include "ui/checkout/payment_dialog_model.h"
#include "ui/checkout/success_dialog.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/kit/theme/app_colors.h"

#include <QPointer>

namespace ui {

CheckoutFlow::CheckoutFlow(QWidget *screen, std::unique_ptr<CheckoutCounter> counter,
        CounterServices services, core::ShopUser user)
    : QObject(screen)
    , _screen(screen)
    , _counter(std::move(counter))
    , _services(services)
    , _user(std::move(user))
{
    // Asks the counter anew on each call, so the default follows a shift that opens or closes
    // later. Only `isOpen` is filled in; a sale made on it gets the ids of a default Shift.
    _shift = [this]() -> std::optional<core::Shift> {
        if (!_counter->shiftOpen())
            return std::nullopt;
        core::Shift s;
        s.isOpen = true;
        return s;
    };
    SaleCompletionServices cs;
    cs.repo = _services.repo;
    cs.prefs = _services.prefs;
    cs.clock = _services.clock;
    // Handed over as a pointer, so the cart model's finance must stay where it is for as long as
    // the completion uses it. The cart and the print context are functions instead, read when they
    // are called.
    cs.finance = &_counter->cartModel().finance();
    cs.printContext = [this] { return defaultPrintContext(); };
    cs.currentCart = [this] { return cart().lines(); };
    _completion = new SaleCompletion(std::move(cs), this);
    // With the screen hidden or gone the counter is not told, so it neither lists the sale nor
    // empties the cart.
    connect(_completion, &SaleCompletion::booked, this, [this](const data::BookedSale &sale) {
        if (!screenShown())
            return;
        _counter->saleBooked(sale.order);
    });
}

CheckoutFlow::~CheckoutFlow() = default;

// Refers into the live cart model. Code that must remember what was being paid copies lines()
// instead, because the cart can change while a dialog is open or a coroutine waits.
const core::Cart &CheckoutFlow::cart() const
{
    return _counter->cartModel().state().cart;
}

PaymentDialog *CheckoutFlow::paymentDialog() const
{
    return _payDialog;
}

SuccessDialog *CheckoutFlow::successDialog() const
{
    return _success;
}

QCoro::Task<> CheckoutFlow::noWait()
{
    co_return;
}

// Takes the context from the services and replaces only how image bytes are loaded. SaleCompletion
// calls it through its `printContext` hook, and each call makes a loader of its own.
core::PrintContext CheckoutFlow::defaultPrintContext() const
{
    core::PrintContext ctx = _services.printContext();
    // The logo and the shop's QR picture are files of this device or inline pictures. The
    // loader is shared with each print, which may run on after the counter closed.
    auto loader = std::make_shared<data::ImageLoader>(nullptr);
    ctx.loadImageBytes = [loader](QString ref) {
        return loader->loadImageBytesAny(std::move(ref), data::ImageOrigin::Device);
    };
    return ctx;
}

// Also kept here because setPrintContext() builds a new completion, which has to be given the same
// display again.
void CheckoutFlow::setPaidDisplay(std::function<void(const data::BookedSale &)> show)
{
    _paidDisplay = std::move(show);
    _completion->setPaidDisplay(_paidDisplay);
}

// The print context is part of what a SaleCompletion is constructed with, so changing it replaces
// the whole object. The services, the paid display and the booked connection are therefore set up
// again as in the constructor; a new hook added there is needed here too. A reference taken
// earlier from completion() is no longer valid after this call.
void CheckoutFlow::setPrintContext(std::function<core::PrintContext()> context)
{
    SaleCompletionServices cs;
    cs.repo = _services.repo;
    cs.prefs = _services.prefs;
    cs.clock = _services.clock;
    cs.finance = &_counter->cartModel().finance();
    cs.printContext = std::move(context);
    cs.currentCart = [this] { return cart().lines(); };
    delete _completion;
    _completion = new SaleCompletion(std::move(cs), this);
    _completion->setPaidDisplay(_paidDisplay);
    connect(_completion, &SaleCompletion::booked, this, [this](const data::BookedSale &sale) {
        if (!screenShown())
            return;
        _counter->saleBooked(sale.order);
    });
}

// False once the widget is destroyed, which clears the QPointer, and also while it or one of its
// ancestors is hidden.
bool CheckoutFlow::screenShown() const
{
    return _screen && _screen->isVisible();
}

// An empty cart is ignored without a message. askOpenShiftThenPay() comes back here once a shift
// is there, so the same checks run again before the dialog opens.
void CheckoutFlow::processPayment()
{
    if (cart().isEmpty())
        return;
    if (!_shift()) {
        base::spawn(askOpenShiftThenPay(), QStringLiteral("askOpenShiftThenPay: "));
        return;
    }
    openPaymentDialog();
}

QCoro::Task<> CheckoutFlow::askOpenShiftThenPay()
{
    // A second press of pay while the prompt is up must not stack another prompt.
    if (_asking)
        co_return;
    _asking = true;
    QPointer<CheckoutFlow> self(this);
    ActionDialogOptions options;
    options.actionLabel = QStringLiteral("ເປີດກະເລີຍ ແລ້ວຂາຍຕໍ່");
    options.actionIcon = QStringLiteral("play_arrow");
    options.enterPressesAction = true; // the cashier at the keyboard goes on to the shift's dialog
    options.help = QStringLiteral("ກະ = ຊ່ວງເວລາຂາຍ (ເຊັ່ນ 1 ມື້ ຫຼື 1 ຮອບຂອງພະນັກງານ)\n"
                                  "• ເປີດກະ: ໃສ່ເງິນທອນທີ່ມີໃນລິ້ນຊັກຕອນເລີ່ມຂາຍ\n"
                                  "• ປິດກະ: ນັບເງິນຕອນເລີກ ແອັບທຽບກັບຍອດຂາຍໃຫ້ — "
                                  "ຮູ້ທັນທີວ່າເງິນຂາດ ຫຼື ເກີນ");
    QPointer<ModalDialog> prompt = showActionDialog(_screen, QStringLiteral("schedule"),
            QStringLiteral("ເປີດກະກ່ອນ ເພື່ອນັບເງິນໃນລິ້ນຊັກ ແລະ ຍອດຂາຍຂອງມື້ນີ້ — "
                           "ບິນໃນກະຕ່າຍັງຢູ່ຄົບ"),
            QStringLiteral("ຍັງບໍ່ໄດ້ເປີດກະ"), options);
    if (prompt)
        prompt->setObjectName(QStringLiteral("payShiftPrompt"));
    const bool open = co_await dialogResult(prompt);
    if (!self)
        co_return;
    // Cleared before the early return below; otherwise one refused prompt would block every later
    // one.
    _asking = false;
    if (!open || !screenShown())
        co_return;
    if (_manageShift)
        co_await _manageShift();
    if (!self)
        co_return;
    // Kept in a local so that the wait does not read it through the flow. The loop waits at most
    // 30 × 100 ms, 3 seconds, and stops early when the flow or screen goes or the shift appears:
    // one arriving after 250 ms is seen after the third step. `self` is tested first because the
    // other conditions use members.
    base::Clock *clock = _services.clock;
    // The shift watch delivers the new shift a moment after the dialog saved it.
    for (int i = 0; i < shiftWaitSteps && self && screenShown() && !_shift(); ++i)
        co_await base::delay(*clock, shiftWaitStepMs);
    // The cart may have been emptied during the wait, and the shift may not have come in time.
    // Either way the flow ends quietly and the cashier can press pay again.
    if (!self || !screenShown() || !_shift() || cart().isEmpty())
        co_return;
    processPayment();
}

// Everything the dialog calculates with is copied into PaymentInputs here, so later changes to the
// cart, members, preferences or permissions do not reach a dialog that is already open.
void CheckoutFlow::openPaymentDialog()
{
    if (_payDialog && !_payDialog->isFinished())
        return; // one payment at a time
    // prefs() returns by value; binding the result to a const reference keeps that copy alive to
    // the end of this function.
    const core::CounterPrefs &p = _counter->prefs();
    core::PaymentInputs in;
    in.cart = cart().lines();
    in.currency = _counter->cartModel().finance().code();
    in.total = cart().total();
    in.members = _counter->members();
    in.pointValue = p.pointValue;
    in.shopId = _user.shopId;
    in.paymentEmv = _counter->paymentEmv();
    in.carWashMode = p.carWashMode;
    in.carWashWorkers = p.carWashWorkers;
    in.canDiscount = _services.staff->perms.can(QStringLiteral("sale.discount"));
    in.canWholesale = _services.staff->perms.can(QStringLiteral("sale.wholesale"));
    in.canCredit = _services.staff->perms.can(QStringLiteral("sale.credit"));
    if (_promotions)
        in.promotions = _promotions();
    // A held bill back in the cart: what its deposit already took is not asked again.
    if (const auto &hold = _counter->cartModel().activeHold())
        in.holdDeposit = hold->deposit;

    data::PosRepository *displayRepo = _services.repo;
    // The display is a side show to the payment: without a repository nothing is pushed, and a
    // failing push is logged and goes no further. It captures the repository and not the flow, so
    // it does not depend on the flow's lifetime.
    auto sink = [displayRepo](const QString &key, const base::Json &doc) {
        if (!displayRepo)
            return;
        try {
            data::DisplayBoard(*displayRepo).push(key, doc);
        } catch (const std::exception &e) {
            base::logLine(QStringLiteral("payment display: ") + base::errorText(e));
        }
    };
    auto *model = new PaymentDialogModel(std::move(in), *_services.clock, sink);
    // Comes before the order type is set below, so for a table's bill Dine-in is the last value
    // given to the model here.
    model->loadPrefs(*_services.prefs);
    // A table's bill is booked as eaten in; the sheet shows what the receipt will say.
    if (!_counter->cartModel().roundTable().isEmpty())
        model->setOrderType(QStringLiteral("Dine-in"));
    data::PosRepository *repo = _services.repo;
    base::Clock *clock = _services.clock;
    // `in` was moved into the model above, so the currency is read back from there.
    const QString currency = model->state().inputs().currency;
    model->setAddMember([repo, clock, currency](const QString &name, const QString &phone) {
        const QString id = data::MemberBook(*repo, *clock, currency).addAtPayment(name, phone);
        return core::Member(id, name, phone);
    });
    auto *dialog = new PaymentDialog(model, p.shopQrPath);
    _payDialog = dialog;
    const QList<core::CartItem> paidLines = model->state().inputs().cart;
    // The money was worked out on these lines: a cart changed meanwhile keeps the dialog open.
    QPointer<CheckoutFlow> self(this);
    // A false answer also covers a flow that no longer exists; in that case there is nobody left
    // to show the reason.
    dialog->setConfirmGuard([self, paidLines, dialog] {
        if (self && self->cartIs(paidLines))
            return true;
        if (self)
            self->showCartChanged(dialog);
        return false;
    });
    // The lines go along with the payment because the guard's answer can be out of date by the
    // time the booking starts; onConfirm() compares them once more.
    connect(dialog, &PaymentDialog::confirmed, this, [this, paidLines](const core::Payment &payment) {
        base::spawn(onConfirm(payment, paidLines), QStringLiteral("❌ PAYMENT ERROR: "));
    });
    dialog->open(_screen);
    Q_EMIT paymentDialogOpened(dialog);
}

// Compares line by line through toJson(), so the order counts: paid lines A, B against a cart of
// B, A have equal size but differ at index 0 and give false. A field that toJson() leaves out
// would not be noticed. The size test first keeps both indexes in range.
bool CheckoutFlow::cartIs(const QList<core::CartItem> &lines) const
{
    const QList<core::CartItem> now = cart().lines();
    if (now.size() != lines.size())
        return false;
    for (qsizetype i = 0; i < now.size(); ++i) {
        if (now[i].toJson() != lines[i].toJson())
            return false;
    }
    return true;
}

QCoro::Task<> CheckoutFlow::onConfirm(core::Payment payment)
{
    return onConfirm(std::move(payment), cart().lines());
}

// The parameters are taken by value because the coroutine goes on after its caller has returned;
// references could dangle across the wait.
QCoro::Task<> CheckoutFlow::onConfirm(core::Payment payment, QList<core::CartItem> paidLines)
{
    QPointer<CheckoutFlow> self(this);
    if (!cartIs(paidLines)) {
        base::logLine(QStringLiteral("❌ ກະຕ່າປ່ຽນລະຫວ່າງຊຳລະ: ບໍ່ໄດ້ບັນທຶກບິນ"));
        if (screenShown())
            showCartChanged(_screen);
        Q_EMIT saleEnded(false);
        co_return;
    }
    data::SaleRequest request;
    request.lines = std::move(paidLines);
    request.payment = std::move(payment);
    request.cashierName = _counter->actingName();
    request.cashierId = _services.staff->cashier.uid();
    // A missing shift does not stop the sale at this point; the request then simply keeps its
    // default shift and branch ids. The open shift is demanded earlier, in processPayment().
    if (const std::optional<core::Shift> shift = _shift()) {
        request.shiftId = shift->id;
        request.branchId = shift->branchId;
    }
    request.salesToday = _counter->salesToday();
    request.sendToKitchen = _counter->sendPosToKitchen();
    const core::CounterPrefs prefs = _counter->prefs();
    request.carWashMode = prefs.carWashMode;
    // The preference is a number; it becomes money in the shop's currency at the sale.
    request.carWashCommission = prefs.carWashCommission.in(_counter->cartModel().finance().code());
    request.hold = _counter->cartModel().activeHold(); // a held bill being paid ends "done"
    // A table's bill pulled into the cart: its number and name, and what the kitchen has.
    const CartModel &cart = _counter->cartModel();
    // Stays empty for a cart without a table, as nothing of it was sent to the kitchen as a round.
    // A queue number of 0 or less means none was reserved, and the request's own default stands.
    QHash<QString, qint64> sentQty;
    if (!cart.roundTable().isEmpty()) {
        request.tableName = cart.roundTable();
        if (cart.reservedQueueNo() > 0)
            request.reservedQueueNo = cart.reservedQueueNo();
        sentQty = cart.roundSent();
    }
    request.pulls = cart.state().pulls; // their rounds end with the sale

    SaleOutcome outcome;
    try {
        outcome = co_await _completion->complete(
                std::move(request), prefs, _counter->isNarrow(), std::move(sentQty));
    } catch (const std::exception &e) {
        // Nothing was stored: the cart stays for another try. A held bill that changed
        // elsewhere is reloaded as the shop holds it now, or let go once it is no longer open.
        if (const auto *changed = dynamic_cast<const data::HoldChangedError *>(&e); changed && self) {
            // Done even when the screen is hidden, so the next payment dialog takes its deposit
            // from the hold as it now stands.
            const std::optional<core::HoldTicket> &now = changed->stored();
            _counter->cartModel().setActiveHold(
                    now && now->isOpen() ? now : std::optional<core::HoldTicket>());
        }
        const QString error = base::errorText(e);
        // Logged before `self` is tested, so the failure leaves a trace even when the flow is
        // gone.
        base::logLine(QStringLiteral("❌ ບັນທຶກບິນບໍ່ໄດ້: ") + error);
        if (self && screenShown())
            showPaymentError(error);
        if (self)
            Q_EMIT saleEnded(false);
        co_return;
    }
    if (!self)
        co_return;
    // Closing the sheet and showing success are decided separately by `outcome.closing`. Only one
    // warning bar is shown: if both the receipt and the kitchen slip failed, the receipt's error
    // is the one named.
    if (screenShown()) {
        if (outcome.closing.popSheet)
            closeCartSheet();
        if (outcome.closing.showSuccess)
            showSuccess(outcome.sale.order);
        // The sale is stored either way; what did not print (here, or at the print station
        // the device relays to) is said at the counter, not only in the log.
        if (outcome.printError)
            showMessageBar(_screen, QStringLiteral("ພິມໃບບິນບໍ່ໄດ້: ") + *outcome.printError, MessageKind::Warning, printFailureMs);
        else if (outcome.kitchenError)
            showMessageBar(_screen, QStringLiteral("ພິມໃບຄົວບໍ່ໄດ້: ") + *outcome.kitchenError, MessageKind::Warning, printFailureMs);
    }
    // Sent for a hidden screen as well, since the sale was booked whether or not anything could be
    // shown.
    Q_EMIT saleEnded(true);
}

void CheckoutFlow::closeCartSheet()
{
    if (!_screen)
        return;
    // The search starts at the top-level window, so the sheet is found wherever it hangs in that
    // window and not only below the screen. Sheets already finished are left alone.
    QWidget *root = _screen->window();
    for (ModalDialog *sheet : root->findChildren<ModalDialog *>(QStringLiteral("posCartSheet"))) {
        if (!sheet->isFinished())
            sheet->done(false);
    }
}

void CheckoutFlow::showSuccess(const core::Order &order)
{
    QPointer<SaleCompletion> completion(_completion);
    CheckoutCounter *counter = _counter.get(); // lives as long as the completion
    // Contains no co_await or co_return, so it is a plain function that passes on the task of
    // printReceipt(). The error for a vanished completion is therefore thrown at the call itself,
    // not when the task is awaited. Preferences are read at each print.
    auto print = [completion, counter](core::Order o) -> QCoro::Task<> {
        if (!completion)
            throw base::Error(QStringLiteral("ປິດໜ້າຂາຍແລ້ວ"), QStringLiteral("counter gone"));
        return completion->printReceipt(std::move(o), counter->prefs());
    };
    auto *dialog = new SuccessDialog(order, print);
    _success = dialog;
    // The width is read when the dialog closes, not when it opened, so a layout changed in between
    // is respected.
    connect(dialog, &ModalDialog::finished, this, [this] {
        if (_counter->isNarrow())
            closeCartSheet();
    });
    dialog->open(_screen);
}

// `over` is the payment dialog when its guard refused, so the message appears above it, and the
// screen when onConfirm() refused.
void CheckoutFlow::showCartChanged(QWidget *over)
{
    ActionDialogOptions options;
    options.closeLabel = QStringLiteral("ຕົກລົງ");
    options.color = AppColors::errorRed();
    ActionDialog *d = showActionDialog(over, QStringLiteral("warning_amber"),
            QStringLiteral("ມີລາຍການຖືກເພີ່ມ ຫຼື ປ່ຽນໃນກະຕ່າ ລະຫວ່າງຊຳລະເງິນ — ຍອດເງິນບໍ່ກົງກັບກະຕ່າ.\n"
                           "ບິນຍັງບໍ່ໄດ້ບັນທຶກ: ປິດໜ້າຊຳລະ ແລ້ວກົດ ຄິດເງິນ ໃໝ່."),
            QStringLiteral("⚠️ ກະຕ່າປ່ຽນແລ້ວ"), options);
    if (d)
        d->setObjectName(QStringLiteral("payCartChanged"));
}

// Shows the error's text as it came, below a fixed heading. It is reached only when booking threw,
// with the cart left for another try.
void CheckoutFlow::showPaymentError(const QString &error)
{
    ActionDialogOptions options;
    options.closeLabel = QStringLiteral("ຕົກລົງ");
    options.color = AppColors::errorRed();
    ActionDialog *d = showActionDialog(_screen, QStringLiteral("warning_amber"),
            QStringLiteral("ເກີດ error ຕອນຊຳລະ:\n\n") + error, QStringLiteral("⚠️ ຊຳລະຜິດພາດ"),
            options);
    if (d)
        d->setObjectName(QStringLiteral("payError"));
}

} // namespace ui

#include "moc_checkout_flow.cpp"
