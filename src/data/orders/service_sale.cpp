/*
 * Writes takings as one stored order and can later mark that order voided, both through the
 * repository's orders. Recording fills a core::Order, turns it into JSON and adds the shift and
 * the caller's keys to that map before saving it. Reversing changes only the status and the
 * reason, so the lines and amounts stay readable.
 */
#include "data/orders/service_sale.h"

#include "core/common/date_time.h"
#include "core/sale/order.h"
#include "data/store/pos_repository.h"

namespace data {

ServiceSale::ServiceSale(PosRepository &repo)
    : _repo(repo)
{ }

QString ServiceSale::record(const QString &by, const base::Json &extra, const QString &id,
        const QList<core::CartItem> &lines, const QString &method,
        const std::optional<QString> &shiftId)
{
    if (_repo.orders().orderExists(id))
        return id;

    base::Money total;
    for (const core::CartItem &line : lines)
        total += line.totalPrice;

    core::Order order;
    order.id = id;
    order.date = core::DateTime::now(_repo.clock());
    order.items = lines;
    order.totalAmount = total;
    order.finalAmount = total;
    // Received equals the total, so the order shows neither change nor a debt.
    order.amountReceived = total;
    order.cashierName = by;
    // Only an exact "Transfer" counts as the bank's: a QR or credit label from a ticket
    // screen is money in the drawer.
    order.paymentMethod = method == u"Transfer" ? method : QStringLiteral("Cash");
    order.orderType = QStringLiteral("Service");

    base::Json map = order.toJson();
    if (shiftId && !shiftId->isEmpty())
        map["shiftId"] = base::toStd(*shiftId);
    // A null or any other non-object `extra` adds nothing. The merge follows the shift, so an
    // `extra` holding "shiftId" replaces the one set above.
    if (extra.is_object()) {
        for (auto it = extra.begin(); it != extra.end(); ++it)
            map[it.key()] = it.value();
    }
    _repo.orders().saveOrderMap(map);
    return id;
}

bool ServiceSale::reverse(const QString &id, const QString &reason)
{
    const std::optional<base::Json> stored = _repo.orders().orderDoc(id);
    if (!stored)
        return false;
    // An order stored without a "status" counts as not voided and goes on to be voided.
    const auto status = stored->find("status");
    if (status != stored->end() && *status == "voided")
        return false;
    _repo.orders().updateOrder(id,
            {{"status", "voided"},
                    {"voidReason",
                            base::toStd(reason.isEmpty() ? QStringLiteral("ຍົກເລີກ") : reason)}});
    return true;
}

} // namespace data
