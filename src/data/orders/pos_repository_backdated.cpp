// Back-dated sales and the stock effect of one sale line.

#include "base/clock.h"
#include "core/common/date_time.h"
#include "core/sale/order.h"
#include "data/orders/back_dated_sale.h"
#include "data/store/pos_repository.h"
#include "data/store/pos_repository_shared.h"
#include "data/orders/sale_line_stock.h"

namespace data {

namespace {

std::string std8(const QString &s)
{
    return s.toStdString();
}

} // namespace

QString PosRepository::saveBackdatedSale(const BackDatedSale &sale)
{
    QString id = newId();
    // Overwrites the first four characters of the generated id instead of prepending, so ABCD123
    // would become BKD-123.
    id.replace(0, 4, QStringLiteral("BKD-"));

    // No discount or fee enters a back-dated bill, so this sum serves as both total and final
    // amount: lines of 20000 and 15000 give 35000 for each.
    double total = 0;
    for (const core::CartItem &item : sale.items)
        total += item.totalPrice;

    core::Order order;
    order.id = id;
    order.date = core::DateTime::fromQDateTime(sale.when);
    order.items = sale.items;
    order.totalAmount = total;
    order.finalAmount = total;
    order.cashierName = sale.staffName;
    order.paymentMethod = sale.paymentMethod;
    order.orderType = QStringLiteral("Takeaway");
    order.status = QStringLiteral("completed");
    order.paidCurrency = QStringLiteral("LAK");
    order.holdDepositMethod = QStringLiteral("Cash");

    base::Json map = order.toJson();
    map["backdated"] = true;
    // The order's own date is the time of the sale being entered; this keeps the time of entry
    // beside it.
    map["recordedMs"] = _shared.clock.nowMs();
    map["recordedBy"] = std8(sale.staffName);
    if (!sale.note.isEmpty())
        map["note"] = std8(sale.note);

    // The order is saved before any stock line: each stock change is a write of its own, and
    // what was written stays when a later one fails.
    saveOrderMap(map);
    if (sale.stock == BackDatedSale::Stock::Deduct) {
        // The sign gives the direction: a line of 3 is passed as -3 and takes stock out.
        for (const core::CartItem &item : sale.items)
            applyBackdatedStock(item, -item.quantity, QStringLiteral("ຂາຍຍ້ອນຫຼັງ"), sale.staffName);
    }
    return id;
}

// One line can yield several changes; each adjusts stock first and then adds its own movement,
// dated now and not at the sale's time.
void PosRepository::applyBackdatedStock(
        const core::CartItem &item, qint64 amount, const QString &reason, const QString &user)
{
    for (const SaleLineStock::Change &c : SaleLineStock::changes(item, amount)) {
        const QString date = core::DateTime::now(_shared.clock).toIso();
        base::Json movement;
        // Recipe quantities stay real numbers, and the reason names the product sold, since the
        // movement itself names the changed one.
        if (c.fromRecipe) {
            adjustStock(c.productId, c.quantity);
            movement = {{"productId", std8(c.productId)}, {"productName", std8(c.productName)},
                    {"quantityChange", base::jReal(c.quantity)},
                    {"reason",
                            std8(reason + QStringLiteral(" (ສູດ ") + item.product.name
                                    + QLatin1Char(')'))},
                    {"date", std8(date)}, {"userId", std8(user)}};
        } else {
            // Must be read before adjustStock, or the movement would count the change twice. A
            // product the store lacks falls back to the stock in the line's copy.
            const std::optional<core::Product> stored = productById(c.productId);
            const qint64 previous = stored ? stored->stock : item.product.stock;
            // The cast drops any fraction, and both the adjustment and the movement use the result
            // so they agree: with 10 in stock, -3 records 10 and 7.
            const qint64 change = qint64(c.quantity);
            adjustStock(c.productId, double(change));
            movement = {{"productId", std8(c.productId)}, {"productName", std8(c.productName)},
                    {"quantityChange", change}, {"previousStock", previous},
                    {"newStock", previous + change}, {"reason", std8(reason)}, {"date", std8(date)},
                    {"userId", std8(user)}};
        }
        addDoc(QStringLiteral("stock_movements"), movement);
    }
}

} // namespace data
