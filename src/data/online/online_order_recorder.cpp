/*
 * Turns an online order into a stored sale with its stock movements, and undoes both. record() and
 * reverse() each open one transaction, look up the sale under the order's id, write to it and then
 * move stock line by line through applyStock. Both take their lines from the order passed in and
 * the current catalogue, not from the stored sale, so reverse() relies on being given the same
 * order contents as record().
 */
#include "data/online/online_order_recorder.h"

#include "base/clock.h"
#include "base/json_reader.h"
#include "core/online/online_order.h"
#include "data/store/pos_repository.h"
#include "data/store/stock_book.h"

namespace data {

OnlineOrderRecorder::OnlineOrderRecorder(PosRepository &repository, const base::Clock &clock)
    : _repo(repository)
    , _clock(clock)
{
}

QList<core::CartItem> OnlineOrderRecorder::cartOf(const base::Json &order, const QString &currency)
{
    return core::onlineCartOf(
            order, [this, &currency](const QString &id) { return _repo.catalogue().productById(id, currency); },
            currency);
}

void OnlineOrderRecorder::applyStock(const core::CartItem &line, qint64 delta, const QString &reason,
                                     const QString &user)
{
    if (delta == 0)
        return;
    StockBook book(_repo, user);
    book.applyLine(line, delta, reason);
}

int OnlineOrderRecorder::variantIndex(const core::Product &product, const QString &label)
{
    return core::variantIndex(product, label);
}

QString OnlineOrderRecorder::addressOf(const base::Json &order)
{
    return core::onlineAddressOf(order);
}

bool OnlineOrderRecorder::record(
        const base::Json &order, const QString &staff, const QString &currency)
{
    const QString id = base::jAnyText(order, "id");
    if (id.isEmpty())
        throw OnlineOrderError(QStringLiteral("order id"));
    bool recorded = false;
    // The sale and every stock change commit together: a failure part-way leaves no sale, so
    // a repair records it all again instead of finding a sale whose stock never moved.
    _repo.atomically([&] {
        // Checked inside the transaction, so a repeated call finds the first one's sale and leaves
        // `recorded` false.
        if (_repo.orders().orderExists(id))
            return;
        const QList<core::CartItem> lines = cartOf(order, currency);
        _repo.orders().saveOrderMap(core::onlineSaleMap(order, lines, staff, _clock.nowMs(), currency));
        const QString reason = core::onlineSaleReason(id);
        // The same `lines` feed the sale and the stock, so the two agree. A quantity of 3 gives a
        // delta of -3 here and +3 in reverse().
        for (const core::CartItem &line : lines)
            applyStock(line, -line.quantity, reason, staff);
        recorded = true;
    });
    return recorded;
}

bool OnlineOrderRecorder::reverse(const base::Json &order, const QString &staff,
        const QString &reason, const QString &currency)
{
    const QString id = base::jAnyText(order, "id");
    const QString why = reason.isEmpty() ? core::defaultOnlineVoidReason() : reason;
    bool reversed = false;
    _repo.atomically([&] {
        // Unlike in record(), an empty id is no error: it counts as no local sale, and the result
        // is false.
        const std::optional<base::Json> local =
                id.isEmpty() ? std::nullopt : _repo.orders().orderDoc(id);
        // The voided status is written in the same transaction as the returned stock, so a second
        // cancellation stops here before the stock is added twice.
        if (!local || base::jAnyText(*local, "status") == QLatin1String("voided"))
            return;
        _repo.orders().updateOrder(
                id, base::Json{{"status", "voided"}, {"voidReason", why.toStdString()}});
        const QString stockReason = core::onlineReturnReason(id, why);
        for (const core::CartItem &line : cartOf(order, currency))
            applyStock(line, line.quantity, stockReason, staff);
        reversed = true;
    });
    return reversed;
}

} // namespace data
