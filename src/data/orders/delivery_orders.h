#pragma once

// The counter's delivery orders as the delivery monitor changes them: the newest delivery
// orders, the delivery status steps, cancelling (a paid order is voided with its stock and
// money put back), the delivery fee, taking the payment into the open shift, confirming a
// payment, and cleaning unaccepted web orders. Each change of one order is one store
// transaction that re-reads the order first; a missing order writes nothing. Event-loop
// thread; the repository must outlive this.

#include "base/json.h"
#include "base/money.h"
#include "local_core/order_filter.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace data {

class PosRepository;

class DeliveryOrders
{
public:
    static constexpr int kRecent = 60;
    static constexpr int kSpamPage = 100;

    // `user` is the acting name on stock movements; `shiftId` the open shift, none when closed.
    DeliveryOrders(PosRepository &repo, QString user, std::optional<QString> shiftId);

    // The newest delivery orders by dateMs (order type "Delivery"), at most `limit`.
    std::vector<base::Json> recent(int limit = kRecent);

    // Each returns false, writing nothing, when the shop holds no such order.
    // A cancelled order takes no further step (base::Error with cancelledReason).
    bool setStatus(const QString &id, const QString &status);
    // A blank reason becomes "ຍົກເລີກການຈັດສົ່ງ". A paid order is voided as a sale is (its
    // stock back, its money out of the totals) together with the delivery fields.
    bool cancel(const QString &id, const QString &reason, const QString &currency);
    // deliveryFee = fee, finalAmount = total − discount + fee (at least 0).
    bool setFee(const QString &id, const base::Money &fee);
    // "Cash" or "Transfer": the lines' stock out as a sale takes it ("ຂາຍອອກ (Delivery)"), the
    // open shift's totals raised, the order paid and stamped with the shift, in one
    // transaction. base::Error without an open shift, and (nothing written) for an order the
    // store holds paid already (paidAlreadyReason) or cancelled (cancelledReason). The
    // stock movements are the order's own sale's and named by it, so two counters paying it
    // while apart move the shop's stock once (StockBook::once); each keeps the cash it took.
    bool pay(const QString &id, const QString &method, const QString &currency);
    bool markPaid(const QString &id);

    // One page of the spam clean: up to kSpamPage orders of status "pending" after `cursor`;
    // those whose id begins "WEB-" are deleted together. The cursor moves to the page's last
    // order, or back to the start after a page that deleted some.
    struct SpamPage
    {
        int read = 0;
        int deleted = 0;
    };
    SpamPage cleanSpamPage(std::optional<local_core::OrderPosition> &cursor);

    static QString deliverySaleReason(); // "ຂາຍອອກ (Delivery)"
    static QString defaultCancelReason(); // "ຍົກເລີກການຈັດສົ່ງ"
    static QString paidAlreadyReason(); // "ອໍເດີນີ້ຊຳລະເງິນແລ້ວ"
    static QString cancelledReason(); // "ອໍເດີນີ້ຖືກຍົກເລີກແລ້ວ"

private:
    // Runs `write` on the stored order in one transaction; false when there is none.
    bool change(const QString &id, const std::function<void(const base::Json &stored)> &write);

    PosRepository &_repo;
    QString _user;
    std::optional<QString> _shiftId;
};

} // namespace data
