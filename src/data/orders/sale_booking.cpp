#include "data/orders/sale_booking.h"

#include "base/clock.h"
#include "base/json_reader.h"
#include "base/money.h"
#include "core/catalogue/device_unit.h"
#include "core/holds/hold_settlement.h"
#include "core/money/shop_currency.h"
#include "data/orders/hold_changed_error.h"
#include "data/store/pos_repository.h"
#include "data/store/stock_book.h"
#include "data/tables/table_pulls.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace data {

namespace {

const QString kUnitsCollection = QStringLiteral("units");

bool isInline(const base::Json &image)
{
    return image.is_string() && image.get<std::string>().rfind("data:", 0) == 0;
}

// Inline pictures stay out of stored orders, their jobs and the server's records.
void stripInlineImages(base::Json &items)
{
    for (base::Json &line : items) {
        if (!line.is_object())
            continue;
        if (auto p = line.find("product"); p != line.end() && p->is_object()) {
            if (auto img = p->find("image"); img != p->end() && isInline(*img))
                *img = "";
        }
        if (auto t = line.find("toppings"); t != line.end() && t->is_array()) {
            for (base::Json &topping : *t) {
                if (!topping.is_object())
                    continue;
                if (auto img = topping.find("image"); img != topping.end() && isInline(*img))
                    *img = "";
            }
        }
    }
}

base::Json splitJson(const std::optional<core::SplitAmounts> &split)
{
    if (!split)
        return base::Json();
    return base::Json{{"Cash", base::jReal(split->cash.toDouble())},
            {"Transfer", base::jReal(split->transfer.toDouble())}};
}

// Local midnight of today's day `months` months on; a day past the month's end rolls over
// into the next month (31 January + 1 month is 3 March, or 2 March in a leap year).
qint64 warrantyEndMs(const QDate &today, qint64 months)
{
    const qint64 monthIndex = qint64(today.month() - 1) + months;
    const int year = today.year() + int(monthIndex / 12);
    const int month = int(monthIndex % 12) + 1;
    const QDate date = QDate(year, month, 1).addDays(today.day() - 1);
    return QDateTime(date, QTime(0, 0)).toMSecsSinceEpoch();
}

} // namespace

SaleBooking::SaleBooking(PosRepository &repo)
    : _repo(repo)
{ }

base::Json SaleBooking::storedMap(const core::Order &order, const SaleRequest &request)
{
    base::Json map = order.toJson();
    stripInlineImages(map["items"]);
    if (request.sendToKitchen)
        map["kitchenStatus"] = "waiting";
    if (request.shiftId && !request.shiftId->isEmpty())
        map["shiftId"] = base::toStd(*request.shiftId);
    return map;
}

BookedSale SaleBooking::book(const SaleRequest &request, const QString &currency)
{
    const core::Payment &pay = request.payment;
    const std::optional<core::Member> &member = pay.member;

    // Amounts in whole units of the shop's currency, the cart's total rounded once as the
    // payment counted it: what is stored is what was shown, compared and asked for.
    const base::Money zero = base::Money::ofUnits(0, currency);
    base::Money cartTotal = zero;
    for (const core::CartItem &line : request.lines)
        cartTotal += line.totalPrice;
    const base::Money due = cartTotal - pay.discount + pay.deliveryFee;
    const base::Money finalAmount = due.atLeastZero();
    const base::Money received = pay.received;
    // One point per full 10,000 of the cart before any discount.
    const qint64 earned = member ? qint64(std::floor(cartTotal.toDouble() / 10000.0)) : 0;

    QString method = pay.method;
    base::Money amountReceived = method == u"Cash" ? received : zero;
    base::Money creditBalance =
            method == u"Credit" ? std::clamp(due - received, zero, finalAmount) : zero;
    std::optional<core::SplitAmounts> split = pay.split;
    // A held bill counts only while there is a cart to pay it with.
    const std::optional<core::HoldTicket> hold =
            request.lines.isEmpty() ? std::nullopt : request.hold;
    if (hold && hold->deposit.isPositive()) {
        const core::HoldSettlement s = core::HoldSettlement::combine(hold->depositMethod,
                pay.method, pay.split, received, hold->deposit, finalAmount);
        method = s.method;
        amountReceived = s.received;
        split = s.split;
        creditBalance = s.creditBalance;
    }

    core::Order order;
    order.date = core::DateTime::now(_repo.clock());
    order.items = request.lines;
    order.totalAmount = cartTotal;
    order.discount = pay.discount;
    order.finalAmount = finalAmount;
    order.cashierName = request.cashierName;
    order.cashierId = request.cashierId;
    order.paymentMethod = method;
    order.orderType = request.tableName ? QStringLiteral("Dine-in") : pay.orderType;
    if (member)
        order.memberId = member->id;
    order.tableName = request.tableName;
    order.pointsEarned = earned;
    order.pointsRedeemed = pay.pointsRedeemed;
    order.status = pay.awaiting ? QStringLiteral("awaiting") : QStringLiteral("completed");
    order.splitPayments = split ? std::optional<base::Json>(splitJson(split)) : std::nullopt;
    order.deliveryAddress = pay.deliveryAddress;
    order.customerPhone = pay.customerPhone;
    order.deliveryFee = pay.deliveryFee;
    if (order.orderType == u"Delivery")
        order.deliveryStatus = QStringLiteral("Pending");
    order.branchId = request.branchId;
    order.promoDiscount = pay.promoDiscount;
    order.promoFreeQty = pay.promoFreeQty;
    order.creditBalance = creditBalance;
    order.amountReceived = amountReceived;
    order.memberName = member ? member->name : QString();
    order.paidCurrency = pay.paidCurrency;
    order.paidForeignAmount = pay.paidForeignAmount;
    order.exchangeRate = pay.exchangeRate;
    order.discountCcy = pay.discountCcy;
    order.discountNative = pay.discountNative;
    order.discountKip = pay.discountKip;
    order.changeCcy = pay.changeCcy;
    order.changeForeign = pay.changeForeign;
    order.paidKipExtra = pay.paidKipExtra;
    order.plate = pay.plate.value_or(QString());
    order.workerName = pay.workerName.value_or(QString());
    order.workerCommission =
            request.carWashMode && !order.workerName.isEmpty() ? request.carWashCommission : zero;
    if (hold) {
        order.holdId = hold->id;
        order.holdNo = hold->no;
        if (hold->deposit.isPositive()) {
            order.holdDeposit = hold->deposit;
            order.holdDepositMethod = hold->depositMethod;
        }
    }

    StockBook stock(_repo, request.cashierName);
    _repo.atomically([&] {
        // The held bill is read again first: another counter may have paid or cancelled it,
        // or changed its deposit, since it was loaded into this cart. What is read here is
        // what the sale completes below, in the same transaction.
        std::optional<CheckedHold> storedHold;
        if (hold)
            storedHold = checkHold(*hold, currency);
        // The id and the queue number are taken inside the transaction: a failed booking
        // leaves no gap in the day's numbers.
        order.id = _repo.counterSaleId();
        stock.forSale(order.id);
        if (request.reservedQueueNo) {
            order.queueNumber = *request.reservedQueueNo;
        } else {
            const qint64 next = _repo.orders().nextQueueNo();
            order.queueNumber = next >= 1 ? next : request.salesToday + 1;
        }
        base::Json stored = storedMap(order, request);
        _repo.orders().createOrderMap(stored);
        // The table's rounds leave it with the sale that now holds their lines, not before: a
        // booking that fails or never happens leaves them on the table.
        TablePulls(_repo).settle(request.pulls);

        for (const core::CartItem &line : request.lines) {
            if (line.imei.isEmpty()) // serial units are marked sold below
                stock.applyLine(line, -line.quantity, StockBook::saleReason());
        }
        if (member && earned != pay.pointsRedeemed) {
            _repo.documents().incField(QStringLiteral("members"), member->id,
                    QStringLiteral("points"), base::Json(earned - pay.pointsRedeemed));
        }
        // The order map is written: the held bill takes its lines over.
        if (storedHold)
            completeHold(std::move(*storedHold), order, std::move(stored.at("items")));
        if (pay.method == u"Credit" && member && creditBalance.isPositive()) {
            _repo.documents().addDoc(
                    QStringLiteral("members/") + member->id + QStringLiteral("/ledger"),
                    {{"type", "charge"}, {"amount", base::jReal(creditBalance.toDouble())},
                            {"orderId", base::toStd(order.id)}, {"dateMs", order.date.toMs()},
                            {"method", "Credit"}, {"note", "ບິນຂາຍເຊື່ອ"}});
            _repo.documents().incField(QStringLiteral("members"), member->id,
                    QStringLiteral("balance"), base::jReal(creditBalance.toDouble()));
        }
        for (const core::CartItem &line : request.lines) {
            if (!line.imei.isEmpty())
                markUnitSold(line, order);
        }
    });

    BookedSale out;
    out.order = order;
    out.due = due;
    const base::Money rest = hold ? due - hold->deposit : due;
    if (pay.method == u"Cash" && received > rest) {
        out.change = received - rest;
    } else if (order.paymentMethod == u"Split" && split) {
        // Paid beyond the amount in a split: the change is handed back from its cash part.
        const base::Money over = split->cash + split->transfer - finalAmount;
        if (over.isPositive())
            out.change = over;
    }
    out.pointsEarned = earned;
    out.pointsTotal = member ? earned + member->points - pay.pointsRedeemed : 0;
    return out;
}

SaleBooking::CheckedHold SaleBooking::checkHold(
        const core::HoldTicket &hold, const QString &currency)
{
    std::optional<RepositoryDocuments::ReadDoc> stored =
            _repo.documents().readDoc(QStringLiteral("holds"), hold.id);
    if (!stored)
        throw HoldChangedError(
                QStringLiteral("ບິນພັກ %1 ຖືກລຶບແລ້ວ").arg(hold.label()), std::nullopt);
    core::HoldTicket ticket = core::HoldTicket::fromMap(stored->map, currency);
    if (ticket.status == core::HoldTicket::done)
        throw HoldChangedError(
                QStringLiteral("ບິນພັກ %1 ຊຳລະແລ້ວຈາກເຄື່ອງອື່ນ").arg(ticket.label()), ticket);
    if (!ticket.isOpen())
        throw HoldChangedError(
                QStringLiteral("ບິນພັກ %1 ຖືກຍົກເລີກແລ້ວ").arg(ticket.label()), ticket);
    if (ticket.deposit != hold.deposit)
        throw HoldChangedError(
                QStringLiteral("ເງິນມັດຈຳຂອງບິນພັກ %1 ປ່ຽນແລ້ວ — ກວດຍອດແລ້ວຊຳລະໃໝ່")
                        .arg(ticket.label()),
                ticket);
    return {std::move(ticket), std::move(*stored)};
}

void SaleBooking::completeHold(CheckedHold stored, const core::Order &order, base::Json items)
{
    // The stored ticket, read by checkHold in this transaction, not the one loaded into the
    // cart: a job step set meanwhile keeps its history entry. Nothing in the booking writes
    // the held bill between the two, so the merge lays the fields over what checkHold read.
    core::HoldTicket &ticket = stored.ticket;
    const qint64 now = order.date.toMs();
    base::Json history = base::Json::array();
    for (base::Json &entry : ticket.history)
        history.push_back(std::move(entry));
    history.push_back(core::HoldTicket::historyEntry(
            QStringLiteral("picked"), now, order.cashierName));
    _repo.documents().mergeDocOver(QStringLiteral("holds"), ticket.id,
            {{"status", base::toStd(core::HoldTicket::done)}, {"orderId", base::toStd(order.id)},
                    {"doneMs", now}, {"items", std::move(items)},
                    {"total", base::jReal(order.finalAmount.toDouble())},
                    {"history", std::move(history)}},
            std::move(stored.read));
}

void SaleBooking::markUnitSold(const core::CartItem &line, const core::Order &order)
{
    const core::Product &product = line.product;
    const qint64 now = _repo.clock().nowMs();
    std::optional<qint64> warrantyEnd;
    if (line.warrantyMonths >= 1)
        warrantyEnd = warrantyEndMs(_repo.clock().nowLocal().date(), line.warrantyMonths);
    const QString memberId = order.memberId.value_or(QString());

    for (const base::Json &doc : _repo.documents().docs(kUnitsCollection)) {
        if (base::jTextOnly(doc, "productId") != product.id
                || base::jTextOnly(doc, "imei") != line.imei
                || base::jTextOnly(doc, "status") != u"in_stock")
            continue;
        _repo.documents().setDoc(kUnitsCollection, base::jTextOnly(doc, "id"),
                {{"status", "sold"}, {"soldMs", now}, {"orderId", base::toStd(order.id)},
                        {"memberId", base::toStd(memberId)},
                        {"customerName", base::toStd(order.memberName)},
                        {"warrantyMonths", line.warrantyMonths},
                        {"warrantyEndMs", warrantyEnd ? base::Json(*warrantyEnd) : base::Json()}},
                PosRepository::Merge::Yes);
        StockBook(_repo, order.cashierName)
                .forSale(order.id)
                .move(product.id,
                        product.name + QStringLiteral(" (IMEI ") + line.imei + QLatin1Char(')'),
                        -1, StockBook::saleReason(), double(product.stock));
        return;
    }

    // A unit the shop never received is recorded as sold; the stock count never held it.
    core::DeviceUnit unit;
    unit.productId = product.id;
    unit.productName = product.name;
    unit.variantLabel = line.variantLabel;
    unit.imei = line.imei;
    unit.status = QStringLiteral("sold");
    unit.cost = product.cost;
    unit.receivedMs = now;
    unit.soldMs = now;
    unit.orderId = order.id;
    unit.memberId = memberId;
    unit.customerName = order.memberName;
    unit.warrantyMonths = line.warrantyMonths;
    unit.warrantyEndMs = warrantyEnd;
    _repo.documents().addDoc(kUnitsCollection, unit.toJson());
}

} // namespace data
