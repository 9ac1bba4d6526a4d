/*
 * Ends a counter sale: it books the sale, shows it on the customer display, then prints the
 * receipt and the kitchen slips. complete() is the path through it all, and each step starts only
 * after the one before has finished. The booking is the only step whose exception leaves
 * complete(); printing errors are stored in the outcome instead. Since printing suspends the
 * coroutine, the object may be destroyed in between, which complete() checks before it uses its
 * members again.
 */
#include "ui/checkout/sale_completion.h"

#include "base/clock.h"
#include "base/error.h"
#include "base/log.h"
#include "base/prefs.h"
#include "base/with_timeout.h"
#include "core/print/relay/print_routes.h"
#include "core/sale/line_merge.h"
#include "data/display/display_board.h"
#include "data/store/pos_repository.h"

#include <QPointer>

namespace ui {

namespace {

QString what(const std::exception &e)
{
    return base::errorText(e);
}

} // namespace

// The display writer is built from _s, not from the moved-from parameter, so _s must stay declared
// before _display in the class. The clock is dereferenced here and has to be set; the lambda
// copies the repository pointer, which must outlive this object.
SaleCompletion::SaleCompletion(SaleCompletionServices services, QObject *parent)
    : QObject(parent)
    , _s(std::move(services))
    , _display(*_s.clock, core::DisplaySource::Counter,
              [repo = _s.repo](const QString &key, const base::Json &doc) {
                  data::DisplayBoard(*repo).push(key, doc);
              })
{ }

SaleCompletion::~SaleCompletion() = default;

core::BluetoothPrintService SaleCompletion::service() const
{
    return core::BluetoothPrintService(_s.printContext());
}

// Writes the paid state now and schedules the return to the cart or the idle state. The target is
// set anew at each sale, so a display switched on or off in the preferences counts from the next
// sale; when it cannot be written, no timer is started either.
void SaleCompletion::showPaid(const data::BookedSale &sale, const core::CounterPrefs &prefs,
        const QList<core::CartItem> &lines)
{
    _display.setTarget(prefs.customerDisplayOn, prefs.displayKey);
    if (!_display.canWrite())
        return;
    core::DisplayDocument doc;
    doc.state = core::DisplayState::Paid;
    doc.shopName = prefs.shopName;
    for (const core::CartItem &line : lines)
        doc.items.push_back(core::DisplayLine::fromCartItem(line, core::DisplaySource::Counter));
    doc.total = sale.due;
    doc.change = sale.change;
    doc.queue = sale.order.queueNumber;
    doc.memberName = sale.order.memberName;
    doc.pointsEarned = sale.pointsEarned;
    doc.pointsTotal = sale.pointsTotal;
    _display.write(doc);
    // The paid state stays a while for the customer to read; a later sale does not cut it
    // short. Then the display shows the next customer's cart, or idle.
    const QString shopName = prefs.shopName;
    // The cart is read when the timer fires, 8000 ms later, and not now, so lines scanned for the
    // next customer in the meantime are shown. The shop name is copied because prefs is a
    // reference that may be gone by then.
    _s.clock->callAfter(paidDisplayMs, this, [this, shopName] {
        _display.clearSignature();
        const QList<core::CartItem> cart = _s.currentCart ? _s.currentCart() : QList<core::CartItem>();
        core::DisplayDocument next;
        next.state = cart.isEmpty() ? core::DisplayState::Idle : core::DisplayState::Cart;
        next.shopName = shopName;
        for (const core::CartItem &line : cart) {
            next.items.push_back(core::DisplayLine::fromCartItem(line, core::DisplaySource::Counter));
            // The total is summed from the lines: 20000 and 15000 give 35000. An empty cart skips
            // the loop and is shown as idle.
            next.total += line.totalPrice;
        }
        _display.write(next);
    });
}

QCoro::Task<SaleOutcome> SaleCompletion::complete(data::SaleRequest request,
        core::CounterPrefs prefs, bool narrow, QHash<QString, qint64> sentQty)
{
    QPointer<SaleCompletion> self(this);
    SaleOutcome out;
    // Throws with nothing stored (invariant 1).
    out.sale = data::SaleBooking(*_s.repo).book(
            request, _s.finance ? _s.finance->code() : core::ShopCurrency::kip);
    out.closing = core::SaleClosing::of(prefs.autoPrint, narrow);
    // A callback that was set replaces showPaid() entirely, so its timer does not run and the
    // return to the cart is left to the callback's side.
    if (_paidDisplay)
        _paidDisplay(out.sale);
    else
        showPaid(out.sale, prefs, request.lines);
    // Emitted before any printing, so the counter can go on to the next sale without waiting for a
    // slow printer.
    Q_EMIT booked(out.sale);
    if (!prefs.autoPrint)
        co_return out;

    const core::Order order = out.sale.order;
    base::Clock *clock = _s.clock;
    try {
        // The task is made before the wait: GCC 12 mishandles temporaries built inside a
        // co_await expression.
        auto receipt = base::withTimeout(clock, receiptTimeoutMs, printReceipt(order, prefs));
        co_await std::move(receipt);
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("Print Error: ") + what(e));
        out.printError = what(e);
        co_return out; // invariant 2
    }
    // The receipt may have taken up to 30 seconds, and _s and printKitchen() need a living object.
    // The outcome is still returned, because the sale itself is stored.
    if (!self)
        co_return out;
    if (!core::PrintRoutes::load(*_s.prefs).onPay)
        co_return out;
    try {
        // Only a table's bill knows what its rounds already sent.
        QHash<QString, qint64> kitchenSent;
        if (request.tableName)
            kitchenSent = std::move(sentQty);
        auto kitchen = base::withTimeout(
                clock, kitchenTimeoutMs, printKitchen(order, std::move(kitchenSent)));
        co_await std::move(kitchen);
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("Print Error: ") + what(e));
        out.kitchenError = what(e);
    }
    co_return out;
}

// For a table's order the items are replaced by the lines not sent yet; any other order goes out
// whole.
QCoro::Task<> SaleCompletion::printKitchen(core::Order order, QHash<QString, qint64> sentQty)
{
    base::Json map = order.toJson();
    if (order.tableName) {
        base::Json items = base::Json::array();
        for (const core::CartItem &line : core::unsentLines(order.items, sentQty))
            items.push_back(line.toJson());
        map["items"] = std::move(items);
    }
    // A table whose rounds have sent everything ends up with an empty array, and no blank slip is
    // printed.
    if (!map["items"].is_array() || map["items"].empty())
        co_return;
    // The printer is a local of the coroutine, so it stays alive until the awaited task has ended.
    core::BluetoothPrintService printer = service();
    auto printing = printer.printKitchenRouted(std::move(map));
    co_await std::move(printing);
}

// Takes its arguments by value, since a caller may be gone before the printer has finished. It
// sets no time limit; complete() adds one around it.
QCoro::Task<> SaleCompletion::printReceipt(core::Order order, core::CounterPrefs prefs)
{
    core::ReceiptOptions options;
    options.qrPath = prefs.shopQrPath;
    options.twoCopies = prefs.printTwoCopies;
    core::BluetoothPrintService printer = service();
    auto printing = printer.printReceipt(prefs.shopLogoPath, std::move(order), prefs.printerSize,
            prefs.shopAddress, prefs.shopName, prefs.shopPhone, options);
    co_await std::move(printing);
}

} // namespace ui

#include "moc_sale_completion.cpp"
