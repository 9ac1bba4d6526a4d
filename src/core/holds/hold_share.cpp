/*
 * Reads a ticket and builds new texts or records from it, without changing it. The two paper forms
 * take their lines from the same source, the ticket's items expanded by cartFromHold in the given
 * currency, and then shape them separately. Totals and deposits come from the ticket and are not
 * summed from those lines. Amounts written into texts all pass through one helper, so they share
 * one form: number, space, currency word.
 */
#include "core/holds/hold_share.h"

#include "base/money.h"
#include "core/catalogue/categories/category_kind.h"
#include "core/holds/hold_items.h"
#include "core/money/shop_currency.h"

#include <QStringList>

#include <algorithm>

namespace core {

namespace {

QString shareMoney(const base::Money &amount)
{
    return amount.format() + u' ' + ccyWord(amount.currency());
}

// A deposit larger than the total gives zero, not a negative amount: total 100 with deposit 150 is
// 0 due.
base::Money stillDue(const HoldTicket &t)
{
    return (t.total - t.deposit).atLeastZero();
}

} // namespace

QString holdLinkMessage(const HoldTicket &ticket, const QString &statusUrl,
        const QString &shopName)
{
    QStringList lines;
    // With no customer name the greeting would end in a space, which trimmed() removes.
    lines << (QStringLiteral("ສະບາຍດີ ") + ticket.customerName).trimmed();
    QString head = ticket.kindInfo().title + u' ' + ticket.label();
    if (!shopName.isEmpty())
        head += QStringLiteral(" (") + shopName + u')';
    lines << head + QStringLiteral(": ") + holdJobOf(ticket.job, ticket.kind).text();
    // stillDue looks only at total and deposit, so on a picked-up or cancelled ticket it would
    // still report the old balance. The line is therefore left out once the ticket is closed.
    if (ticket.isOpen())
        lines << QStringLiteral("ຍອດທີ່ຕ້ອງຈ່າຍ: ") + shareMoney(stillDue(ticket));
    lines << QStringLiteral("ເບິ່ງສະຖານະ: ") + statusUrl;
    return lines.join(u'\n');
}

QString holdShareTitle(const HoldTicket &ticket)
{
    return QStringLiteral("ອອກ") + ticket.kindInfo().title + u' ' + ticket.label()
            + QStringLiteral(" ແລ້ວ");
}

QString holdShareLine(const HoldTicket &ticket)
{
    QString line = ticket.customerName + QStringLiteral(" · ") + shareMoney(ticket.total);
    if (ticket.deposit.isPositive())
        line += QStringLiteral(" · ມັດຈຳ ") + shareMoney(ticket.deposit);
    return line;
}

Order holdPseudoOrder(const HoldTicket &ticket, const QString &currency)
{
    Order o;
    o.id = ticket.label();
    o.queueNumber = 0;
    o.date = DateTime::fromMs(ticket.createdMs);
    o.items = cartFromHold(ticket, currency);
    // Both amounts are the full ticket total. The deposit is not subtracted here, and the discount
    // stays empty so that total and final amount agree.
    o.totalAmount = ticket.total;
    o.discount = base::Money();
    o.finalAmount = o.totalAmount;
    o.cashierName = ticket.createdBy;
    o.paymentMethod = QStringLiteral("Pending");
    o.orderType = ticket.kindInfo().title;
    o.status = QStringLiteral("completed");
    o.paidCurrency = QStringLiteral("LAK");
    o.holdDepositMethod = QStringLiteral("Cash");
    return o;
}

HoldA5Line holdA5Line(const CartItem &line)
{
    HoldA5Line a;
    a.qty = double(line.quantity);
    a.name = line.product.name;
    const QString size = sizeDisplayText(line.size, line.sizeLabel);
    if (!size.isEmpty())
        a.name += QStringLiteral(" (") + size + u')';
    // Only parts with text are collected, so the separator never stands at an end or twice in a
    // row: variant "Red" and note "gift" without a serial give "Red · gift".
    QStringList detail;
    if (!line.variantLabel.isEmpty())
        detail << line.variantLabel;
    if (!line.imei.isEmpty())
        detail << QStringLiteral("IMEI ") + line.imei;
    if (!line.note.isEmpty())
        detail << line.note;
    a.detail = detail.join(QStringLiteral(" · "));
    a.unitPrice = line.unitPrice(); // the total itself below one unit
    a.amount = line.totalPrice;
    return a;
}

HoldA5Data holdA5Data(const HoldTicket &ticket, const HoldA5Shop &shop, const QString &currency)
{
    HoldA5Data d;
    d.kindTitle = ticket.kindInfo().title;
    d.numberLabel = ticket.label();
    d.createdAt = QDateTime::fromMSecsSinceEpoch(ticket.createdMs);
    // Without this check a ticket with no pick-up time (0) would be printed as due in 1970; dueAt
    // keeps its default instead.
    if (ticket.dueMs >= 1)
        d.dueAt = QDateTime::fromMSecsSinceEpoch(ticket.dueMs);
    d.shopName = shop.name;
    d.shopAddress = shop.address;
    d.shopPhone = shop.phone;
    d.logo = shop.logo;
    d.statusQr = shop.statusQr;
    d.customerName = ticket.customerName;
    d.phone = ticket.phone;
    d.note = ticket.note;
    d.createdBy = ticket.createdBy;
    for (const CartItem &line : cartFromHold(ticket, currency))
        d.lines << holdA5Line(line);
    d.total = ticket.total;
    d.deposit = ticket.deposit;
    d.depositMethod = ticket.depositMethod;
    d.terms = shop.terms;
    // Tests the id of the resolved kind, not the raw ticket.kind text, so caption and title follow
    // the same kind.
    d.receiverCaption = ticket.kindInfo().id == QStringLiteral("preorder") ? QStringLiteral("ຜູ້ຮັບອໍເດີ")
                                                                  : QStringLiteral("ຜູ້ຮັບເຄື່ອງ");
    return d;
}

QString holdPrintJobName(const HoldTicket &ticket)
{
    return QStringLiteral("Vexlo_") + ticket.label();
}

QString holdImageName(const HoldTicket &ticket)
{
    return ticket.label() + QStringLiteral(".png");
}

QString holdImageShareText(const HoldTicket &ticket, const QString &statusUrl)
{
    return ticket.kindInfo().title + u' ' + ticket.label() + QStringLiteral(" · ເບິ່ງສະຖານະ: ")
            + statusUrl;
}

} // namespace core
