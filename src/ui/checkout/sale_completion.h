#pragma once

// What happens once the cashier confirmed a payment at the counter, in this order: the sale
// is booked in the store (order, stock, points, queue number, held bill, credit, serial
// units), the customer display shows it paid, the counter forgets the cart (booked()), and,
// with automatic printing, the receipt and then the kitchen slips are printed, each within
// its time limit. Printing problems are logged and never undo a sale.
//
// Invariants:
//  1. Nothing after the booking runs when the booking failed: the failure reaches the caller,
//     the cart keeps its lines and no success is shown for an order that was not stored.
//  2. A receipt failure or time-out skips the kitchen step; neither stops the sale's end.
//  3. The kitchen gets only the lines of a table bill that its rounds had not sent yet.
// Owned by the counter's checkout flow; borrows the repository and preferences; event-loop
// thread.

#include "core/checkout/sale_closing.h"
#include "core/counter/counter_prefs.h"
#include "core/display/display_writer.h"
#include "core/money/shop_finance.h"
#include "core/print/bluetooth_print_service.h"
#include "data/orders/sale_booking.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QObject>

#include <functional>
#include <optional>

namespace base {
class Clock;
class Prefs;
} // namespace base

namespace ui {

struct SaleCompletionServices
{
    data::PosRepository *repo = nullptr;
    base::Prefs *prefs = nullptr;
    base::Clock *clock = nullptr;
    const core::ShopFinance *finance = nullptr; // the shop's base currency; kip without one
    // Each print gets a fresh context (the printers are read afresh at every print).
    std::function<core::PrintContext()> printContext;
    // The cart as it is now, for the display once the paid state has been read; empty when
    // not given.
    std::function<QList<core::CartItem>()> currentCart;
};

struct SaleOutcome
{
    data::BookedSale sale;
    core::SaleClosing closing;
    std::optional<QString> printError;   // the receipt's, as logged
    std::optional<QString> kitchenError; // the kitchen slips', as logged (a station's refusal too)
};

class SaleCompletion : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 receiptTimeoutMs = 30000;
    static constexpr qint64 kitchenTimeoutMs = 45000;
    static constexpr qint64 paidDisplayMs = 8000;

    SaleCompletion(SaleCompletionServices services, QObject *parent = nullptr);
    ~SaleCompletion() override;

    // Books `request` and ends the sale as `prefs` and `narrow` say. `sentQty` is what the
    // kitchen already has of a pulled table bill. The booking's failure reaches the caller.
    QCoro::Task<SaleOutcome> complete(data::SaleRequest request, core::CounterPrefs prefs,
            bool narrow, QHash<QString, qint64> sentQty = {});

    // The receipt of `order` again, without a time limit; the printing failure reaches the
    // caller.
    QCoro::Task<> printReceipt(core::Order order, core::CounterPrefs prefs);

    // The counter's customer display, used for the "paid" state.
    core::DisplayWriter &display() { return _display; }
    // Shows the paid state through the counter's own display push instead (its return to the
    // cart follows the counter's cart); when not set the completion writes it itself.
    void setPaidDisplay(std::function<void(const data::BookedSale &)> show) { _paidDisplay = std::move(show); }

Q_SIGNALS:
    // The sale is stored; the counter adds it to the day's sales and empties the cart.
    void booked(const data::BookedSale &sale);

private:
    void showPaid(const data::BookedSale &sale, const core::CounterPrefs &prefs,
            const QList<core::CartItem> &lines);
    QCoro::Task<> printKitchen(core::Order order, QHash<QString, qint64> sentQty);
    core::BluetoothPrintService service() const;

    SaleCompletionServices _s;
    core::DisplayWriter _display;
    std::function<void(const data::BookedSale &)> _paidDisplay;
};

} // namespace ui
