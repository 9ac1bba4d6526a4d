#include "data/orders/delivery_orders.h"

#include "base/error.h"
#include "base/json_reader.h"
#include "core/online/delivery_view.h"
#include "core/sale/order.h"
#include "data/orders/order_corrections.h"
#include "data/store/pos_repository.h"
#include "data/store/stock_book.h"

namespace data {

namespace {

constexpr int kDeliveryReadPage = 500;

} // namespace

QString DeliveryOrders::deliverySaleReason()
{
    return QStringLiteral("ຂາຍອອກ (Delivery)");
}

QString DeliveryOrders::defaultCancelReason()
{
    return QStringLiteral("ຍົກເລີກການຈັດສົ່ງ");
}

DeliveryOrders::DeliveryOrders(PosRepository &repo, QString user, std::optional<QString> shiftId)
    : _repo(repo)
    , _user(std::move(user))
    , _shiftId(std::move(shiftId))
{
}

std::vector<base::Json> DeliveryOrders::recent(int limit)
{
    // Newest first in pages, until `limit` delivery orders are found or the orders end.
    std::vector<base::Json> out;
    local_core::OrderFilter filter;
    filter.limit = kDeliveryReadPage;
    while (int(out.size()) < limit) {
        const std::vector<base::Json> page = _repo.orders().orderDocs(filter);
        for (const base::Json &o : page) {
            if (base::jAnyText(o, "orderType") == QLatin1String("Delivery"))
                out.push_back(o);
            if (int(out.size()) == limit)
                break;
        }
        if (int(page.size()) < kDeliveryReadPage || page.empty())
            break;
        const base::Json &last = page.back();
        filter.after = local_core::OrderPosition{base::jTruncated(last, "dateMs").value_or(0), base::jAnyText(last, "id")};
    }
    return out;
}

bool DeliveryOrders::change(const QString &id, const std::function<void(const base::Json &stored)> &write)
{
    bool found = false;
    _repo.atomically([&] {
        const std::optional<base::Json> order = _repo.orders().orderDoc(id);
        if (!order)
            return;
        found = true;
        write(*order);
    });
    return found;
}

QString DeliveryOrders::paidAlreadyReason()
{
    return QStringLiteral("ອໍເດີນີ້ຊຳລະເງິນແລ້ວ");
}

QString DeliveryOrders::cancelledReason()
{
    return QStringLiteral("ອໍເດີນີ້ຖືກຍົກເລີກແລ້ວ");
}

namespace {

bool deliveryOrderCancelled(const base::Json &stored)
{
    return base::jAnyText(stored, "status") == QLatin1String("voided")
            || core::deliveryStatusOf(stored) == QLatin1String("Cancelled");
}

} // namespace

bool DeliveryOrders::setStatus(const QString &id, const QString &status)
{
    return change(id, [&](const base::Json &order) {
        // A step from a list shown before the order was cancelled here or on another counter
        // would bring it back as completed.
        if (deliveryOrderCancelled(order))
            throw base::Error(cancelledReason(), QStringLiteral("delivery step on a cancelled order"));
        _repo.orders().updateOrder(id, core::deliveryStepFields(order, status));
    });
}

bool DeliveryOrders::cancel(const QString &id, const QString &reason, const QString &currency)
{
    const QString why = reason.trimmed().isEmpty() ? defaultCancelReason() : reason.trimmed();
    return change(id, [&](const base::Json &order) {
        // A paid order booked its stock and money as a sale: the void reverses them.
        if (!core::deliveryUnpaid(order) && base::jAnyText(order, "status") != QLatin1String("voided"))
            OrderCorrections(_repo, _user).voidStored(id, why, currency);
        _repo.orders().updateOrder(id, base::Json{{"deliveryStatus", "Cancelled"}, {"status", "voided"}, {"voidReason", why.toStdString()}});
    });
}

bool DeliveryOrders::setFee(const QString &id, const base::Money &fee)
{
    return change(id, [&](const base::Json &order) {
        _repo.orders().updateOrder(id,
                base::Json{{"deliveryFee", fee.toDouble()},
                        {"finalAmount", core::deliveryFinalAmount(order, fee).toDouble()}});
    });
}

bool DeliveryOrders::pay(const QString &id, const QString &method, const QString &currency)
{
    if (!_shiftId || _shiftId->isEmpty())
        throw base::Error(QStringLiteral("ຍັງບໍ່ໄດ້ເປີດກະ"), QStringLiteral("delivery payment without an open shift"));
    return change(id, [&](const base::Json &stored) {
        // Decided from the stored order: a second tap, or a list shown before another counter
        // took the money or cancelled the order, must not take stock and money again.
        if (deliveryOrderCancelled(stored))
            throw base::Error(cancelledReason(), QStringLiteral("delivery payment of a cancelled order"));
        if (!core::deliveryUnpaid(stored))
            throw base::Error(paidAlreadyReason(), QStringLiteral("delivery payment of a paid order"));
        const core::Order order = core::Order::fromJson(stored, currency, _repo.clock());
        // Two counters paying one order while apart both take its stock here; the movements
        // are the order's own, named alike on both, so the shop's stock moves once. They are
        // its sale's, so that cancelling it may put them back.
        StockBook book(_repo, _user);
        book.forSale(id).once(QStringLiteral("delivery/") + id);
        for (const core::CartItem &line : order.items)
            if (line.imei.isEmpty())
                book.applyLine(line, -line.quantity, deliverySaleReason());
        const base::Money &amount = order.finalAmount;
        const bool cash = method == QLatin1String("Cash");
        _repo.documents().incField(QStringLiteral("shifts"), *_shiftId, QStringLiteral("cashSales"),
                cash ? amount.toDouble() : 0.0);
        _repo.documents().incField(QStringLiteral("shifts"), *_shiftId,
                QStringLiteral("transferSales"), cash ? 0.0 : amount.toDouble());
        _repo.documents().incField(
                QStringLiteral("shifts"), *_shiftId, QStringLiteral("totalSales"), amount.toDouble());
        _repo.orders().updateOrder(id,
                base::Json{{"paymentMethod", method.toStdString()}, {"status", "completed"},
                        {"shiftId", _shiftId->toStdString()}});
    });
}

bool DeliveryOrders::markPaid(const QString &id)
{
    return change(id, [&](const base::Json &) {
        _repo.orders().updateOrder(id, base::Json{{"paymentStatus", "paid"}});
    });
}

DeliveryOrders::SpamPage DeliveryOrders::cleanSpamPage(std::optional<local_core::OrderPosition> &cursor)
{
    local_core::OrderFilter filter;
    filter.status = QStringLiteral("pending");
    filter.limit = kSpamPage;
    filter.after = cursor;
    const std::vector<base::Json> page = _repo.orders().orderDocs(filter);
    SpamPage result;
    result.read = int(page.size());
    if (page.empty())
        return result;
    const base::Json &last = page.back();
    cursor = local_core::OrderPosition{base::jTruncated(last, "dateMs").value_or(0), base::jAnyText(last, "id")};
    QStringList spam;
    for (const base::Json &o : page)
        if (base::jAnyText(o, "id").startsWith(QLatin1String("WEB-")))
            spam << base::jAnyText(o, "id");
    if (!spam.isEmpty()) {
        _repo.atomically([&] {
            for (const QString &id : spam)
                _repo.orders().deleteOrder(id);
        });
        result.deleted = int(spam.size());
        cursor.reset(); // the next page starts again from the first pending order
    }
    return result;
}

} // namespace data
