#pragma once

// A confirmed payment at the counter becomes a sale in the shop's store: the order with its
// queue number and held-bill settlement, the stock of each line with its movements, the
// member's points, the held bill's completion, the credit ledger, the serial units, and the
// end of the tables' rounds and clocks whose bills were pulled into the cart.
//
// Invariant: a sale is booked in one store transaction, order first. Either every record of
// it is stored, or (when any write fails) none is, and the failure reaches the caller, which
// keeps its cart and shows the error: a sale is never half booked, and a cart is never
// emptied for an order that was not stored.
//
// Borrows the repository, which must outlive it; event-loop thread.

#include "core/checkout/payment.h"
#include "core/holds/hold_ticket.h"
#include "core/sale/cart_item.h"
#include "core/sale/order.h"
#include "core/sale/table_pull_mark.h"
#include "data/store/repository_documents.h"

#include <QList>
#include <QString>

#include <optional>

namespace data {

class PosRepository;

// What the counter knows when the cashier confirmed the payment.
struct SaleRequest
{
    QList<core::CartItem> lines;
    core::Payment payment;
    QString cashierName; // the acting name: the active cashier's, else the signed-in user's
    QString cashierId; // the active cashier's user id; may be empty
    std::optional<QString> shiftId; // the open shift's
    std::optional<QString> branchId; // the open shift's
    std::optional<core::HoldTicket> hold; // the held bill being paid
    std::optional<qint64> reservedQueueNo; // a table bill's number
    std::optional<QString> tableName; // the table whose bill was pulled into the cart
    core::TablePullMarks pulls; // the tables' bills pulled into the cart, deleted with the sale
    qint64 salesToday = 0; // today's sales in the counter's list, when the store has no number
    bool sendToKitchen = false; // the shop's "sendPosToKitchen"
    bool carWashMode = false;
    base::Money carWashCommission; // the worker's, per sale with a worker named
};

// What the receipt, the kitchen, the customer display and the success dialog need.
struct BookedSale
{
    core::Order order; // as stored, but with the lines' pictures kept
    // The amounts are whole units of the shop's currency, the cart's total rounded once as
    // the payment counts it (base::Money); stored orders keep them as plain numbers.
    base::Money due; // cart total - discount + delivery fee (may be negative)
    base::Money change; // cash paid beyond the due less a held bill's deposit
    qint64 pointsEarned = 0;
    qint64 pointsTotal = 0; // the member's points after the sale; 0 without a member
};

class SaleBooking
{
public:
    explicit SaleBooking(PosRepository &repo);

    // Books the sale; the store's failure, with nothing stored, otherwise. A held bill that
    // is no longer open as stored, or whose deposit changed, refuses the sale with
    // HoldChangedError.
    BookedSale book(const SaleRequest &request, const QString &currency);

    // The order map as stored: inline pictures of the lines emptied, "kitchenStatus" when the
    // shop sends counter sales to the kitchen, "shiftId" when a shift is open.
    static base::Json storedMap(const core::Order &order, const SaleRequest &request);

private:
    // The held bill as stored, when it is still open with the deposit the cart counted, and
    // its document as read.
    struct CheckedHold
    {
        core::HoldTicket ticket;
        RepositoryDocuments::ReadDoc read;
    };
    CheckedHold checkHold(const core::HoldTicket &hold, const QString &currency);
    void markUnitSold(const core::CartItem &line, const core::Order &order);
    // `items`: the lines as the order stores them (inline pictures emptied), which are the
    // held bill's lines as well (core::holdItemsFromCart).
    void completeHold(CheckedHold stored, const core::Order &order, base::Json items);

    PosRepository &_repo;
};

} // namespace data
