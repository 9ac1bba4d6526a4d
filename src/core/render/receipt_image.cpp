/*
 * Turns a ReceiptRequest into the receipt's picture and PNG. buildReceiptPicture builds text boxes
 * with the kit's mk and hands them to row calls from top to bottom; finish then gives the Picture.
 * The same pass serves a paid bill, a check bill (`provisional`) and a held-order ticket
 * (`ticket`), which swap or drop blocks on the way. The smaller functions group the lines, choose
 * wording and parse the category labels. Rows print in call order, so moving a call moves its row.
 */
#include "core/render/receipt_image.h"

#include "base/json.h"
#include "base/json_reader.h"
#include "base/money.h"
#include "core/catalogue/form/product_specs.h"
#include "core/common/image_png.h"
#include "core/money/ccy_split.h"
#include "core/money/shop_currency.h"
#include "core/render/receipt_kit.h"
#include "core/sale/cart_item.h"
#include "core/sale/line_merge.h"
#include "core/tax/vat_split.h"

#include <nlohmann/json.hpp>

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace core {

namespace {

// Text sizes of the receipt, 80 mm / 58 mm.
struct Sizes
{
    double logo, shopName, info, copyLabel, line, queueBox, queueBig, table, grandTotal, closing;
    double thickRule, closingSpace, endSpace;
};

Sizes sizesFor(bool is80mm)
{
    // Filled by position, so the values must keep the order in which Sizes declares its fields:
    // the first list's 40, 21 and 27 are shopName, info and copyLabel.
    if (is80mm)
        return {150, 40, 21, 27, 23, 40, 60, 40, 38, 24, 8, 14, 18};
    return {110, 28, 16, 21, 18, 30, 44, 28, 28, 18, 6, 10, 12};
}

QString ws(const QString &s)
{
    return s.trimmed();
}

struct Group
{
    QString category;
    // Points into the list given to groupLines, which must outlive the groups and stay unchanged.
    QList<const CartItem *> lines;
    int rank = 0;
    int firstSeen = 0;
};

// Without labels the whole cart is one group, even when empty. With labels, the hash maps a
// category to its position in `groups`, so its lines gather in cart order even when they lie
// apart. Those positions hold only until the sort.
QList<Group> groupLines(const QList<CartItem> &items, const std::optional<TextMap> &labels)
{
    QList<Group> groups;
    if (!labels) {
        Group all;
        for (const CartItem &item : items)
            all.lines.append(&item);
        groups.append(all);
        return groups;
    }
    QHash<QString, int> index;
    for (const CartItem &item : items) {
        const QString &cat = item.product.category;
        auto it = index.find(cat);
        if (it == index.end()) {
            Group g;
            g.category = cat;
            g.firstSeen = int(groups.size());
            const QStringList keys = labels->keys();
            const qsizetype pos = keys.indexOf(cat);
            // Categories missing from the labels share the rank after the last key. With keys A
            // and B, items of C, B, D get ranks 2, 1, 2 and print as B, C, D.
            g.rank = pos >= 0 ? int(pos) : int(keys.size());
            it = index.insert(cat, int(groups.size()));
            groups.append(g);
        }
        groups[*it].lines.append(&item);
    }
    // Stable, so groups of equal rank keep the order in which they first appeared in the cart.
    std::stable_sort(groups.begin(), groups.end(),
            [](const Group &a, const Group &b) { return a.rank < b.rank; });
    return groups;
}

// Tries the label, then the raw category, then a fixed word for goods with neither, so the header
// is not blank.
QString groupTitle(const Group &g, const TextMap &labels)
{
    const QString label = labels.value(g.category).trimmed();
    if (!label.isEmpty())
        return label;
    if (!g.category.trimmed().isEmpty())
        return g.category;
    return QStringLiteral("ອື່ນໆ");
}

// The order's calendar day with `months` added, a day past the month's end rolling on
// (31 January + 1 month is 3 March in a common year).
QDate addMonthsRolling(QDate day, qint64 months)
{
    // Counted from the first of the month because addMonths would pull the 31st back to a shorter
    // month's end: 1 January becomes 1 February, and 30 more days give 3 March.
    return QDate(day.year(), day.month(), 1).addMonths(int(months)).addDays(day.day() - 1);
}

// A whole rate prints without a point, as 10; otherwise up to 12 significant digits without
// trailing zeros, as 7.5.
QString rateText(double rate)
{
    if (rate == std::floor(rate))
        return QString::number(qint64(rate));
    return QString::number(rate, 'g', 12);
}

// A received foreign amount: two decimals only when it has a fraction.
QString foreignAmountText(const base::Money &received)
{
    // Takes a unit as a hundredth: 1250 leaves 50 and prints with two decimals, 1200 leaves 0 and
    // goes to nf.
    if (base::Money::decimals(received.currency()) > 0 && received.units() % 100 != 0)
        return base::formatNumber(received.toDouble(), u"0.00");
    return nf(received);
}

// Any method other than exactly "Cash" reads as a transfer.
QString depositWord(const QString &method)
{
    return method == u"Cash" ? QStringLiteral("ເງິນສົດ") : QStringLiteral("ໂອນ");
}

} // namespace

// Optional blocks carry their own gaps, so an absent one leaves no hole. A ticket replaces the
// hold number with its claim block, and the payment rows with deposit and balance. `split`, worked
// out for the baht rows, is read again by the credit block.
Picture buildReceiptPicture(const ReceiptRequest &r)
{
    const Order &o = r.order;
    const ReceiptGeometry g = ReceiptGeometry::receipt(r.is80mm);
    const Sizes s = sizesFor(r.is80mm);
    ReceiptKit kit(g);
    const TaxSettings &tax = r.tax;
    // The currency of the final amount decides this, not a setting: it turns on the baht rows and
    // has the VAT worked without decimals.
    const bool kipShop = o.finalAmount.currency() == ShopCurrency::kip;
    const QString sign = ccySign(o.finalAmount.currency());
    // One switch for the tax number, the exempt marks on the lines and the VAT rows, so a ticket
    // shows none of them.
    const bool vatMode = tax.isVat() && !r.ticket;
    const Qt::Alignment centre = Qt::AlignHCenter;
    const double body = g.body;
    const double small = g.small;

    // 1. Logo, scaled to its height, centred, width unlimited.
    if (r.logo && !r.logo->isNull() && r.logo->height() > 0) {
        kit.logo(*r.logo, s.logo);
        kit.space(g.gap);
    }
    // 2.–5. Shop name (always, even empty), address, phone, VAT number.
    kit.center(kit.mk(r.shopName, s.shopName, {.a = centre, .w = 700}));
    if (!ws(r.address).isEmpty()) {
        kit.space(2);
        kit.center(kit.mk(ws(r.address), s.info, {.a = centre, .c = kInk}));
    }
    if (!ws(r.phone).isEmpty()) {
        kit.space(2);
        kit.center(kit.mk(QStringLiteral("ໂທ: ") + ws(r.phone), s.info, {.a = centre, .c = kInk}));
    }
    if (vatMode && !tax.taxId().isEmpty()) {
        kit.space(2);
        kit.center(kit.mk(QStringLiteral("ເລກອາກອນ: ") + tax.taxId(), s.info, {.a = centre, .c = kInk}));
    }
    // 6.–7. Rule; the copy label (never on a check bill, whose copy is printed once).
    kit.space(g.gap);
    kit.dashed();
    if (!ws(r.copyLabel).isEmpty() && !r.provisional) {
        kit.space(2);
        kit.center(kit.mk(QStringLiteral("— ") + ws(r.copyLabel) + QStringLiteral(" —"), s.copyLabel,
                {.a = centre, .w = 700}));
        kit.space(2);
        kit.dashed();
    }
    // 8.–9. Bill, date, staff and queue.
    const MkOptions lineInk{.c = kInk};
    kit.left(kit.mk(QStringLiteral("ບິນ: ") + o.id, s.line, lineInk));
    const QString date = o.date.toQDateTime().toString(QStringLiteral("dd/MM/yy  HH:mm"));
    const QString dateText = QStringLiteral("ວັນທີ: ") + date;
    const QString staffText = QStringLiteral("ພະນັກງານ: ") + o.cashierName;
    const QString queueText = QStringLiteral("ຄິວ #") + QString::number(o.queueNumber);
    // In the corner layout the boxed queue number takes the right side of the date row, and the
    // order type moves down beside the staff name. Otherwise the order type stays on the date row
    // and the number goes large and centred below. A queue number of 0 isn't printed in either.
    if (r.queueCorner && o.queueNumber > 0) {
        kit.rowLRBoxed(kit.mk(dateText, s.line, lineInk), kit.mk(queueText, s.queueBox, {.w = 700}));
        kit.rowLR(kit.mk(staffText, s.line, lineInk),
                kit.mk(o.orderType, s.line, {.a = Qt::AlignRight, .c = kInk}));
    } else {
        kit.rowLR(kit.mk(dateText, s.line, lineInk),
                kit.mk(o.orderType, s.line, {.a = Qt::AlignRight, .c = kInk}));
        kit.left(kit.mk(staffText, s.line, lineInk));
        if (o.queueNumber > 0) {
            kit.space(g.gap);
            kit.center(kit.mk(queueText, s.queueBig, {.a = centre, .w = 700}));
        }
    }
    // 10.–12. Table, plate, washer.
    if (o.tableName && !ws(*o.tableName).isEmpty()) {
        // Drops the first "Table ", or that word would stand beside the unit word: "Table 5"
        // becomes "5", which goes to tableDisplay when zones are given, else behind unitLabel.
        QString rest = *o.tableName;
        if (const qsizetype at = rest.indexOf(u"Table "); at >= 0)
            rest.remove(at, 6);
        kit.space(g.gap);
        const QString table
                = r.zones ? tableDisplay(rest, *r.zones) : r.unitLabel + u' ' + rest;
        kit.center(kit.mk(table, s.table, {.a = centre, .w = 700}));
    }
    if (!ws(o.plate).isEmpty()) {
        kit.space(g.gap);
        kit.center(kit.mk(QStringLiteral("ທະບຽນ ") + ws(o.plate), s.table, {.a = centre, .w = 700}));
    }
    if (!ws(o.workerName).isEmpty())
        kit.left(kit.mk(QStringLiteral("ພະນັກງານລ້າງ: ") + ws(o.workerName), s.line, {.w = 700}));
    kit.space(g.gap);
    kit.dashed();
    // 14. Held bill: its number when paying one, or the claim block of a ticket.
    if (!r.ticket) {
        if (o.holdNo > 0) {
            kit.space(2);
            kit.left(kit.mk(QStringLiteral("ໃບຮັບງານ: ") + holdLabel(o.holdNo), s.line, {.w = 700}));
            kit.space(2);
            kit.dashed();
        }
    } else {
        const HoldTicketPrint &t = *r.ticket;
        kit.space(g.gap);
        kit.center(kit.mk(QStringLiteral("*** ") + t.kindTitle + QStringLiteral(" ***"), body,
                {.a = centre, .w = 700}));
        kit.center(kit.mk(t.numberLabel, s.queueBig, {.a = centre, .w = 700}));
        if (!ws(t.customerName).isEmpty())
            kit.left(kit.mk(QStringLiteral("ລູກຄ້າ: ") + ws(t.customerName), body, {.w = 700}));
        if (!ws(t.phone).isEmpty())
            kit.left(kit.mk(QStringLiteral("ໂທ: ") + ws(t.phone), body));
        if (!ws(t.note).isEmpty())
            kit.left(kit.mk(QStringLiteral("ລາຍລະອຽດ: ") + ws(t.note), small));
        // 0 means no pick-up date. The milliseconds become a day in this machine's local time
        // zone.
        if (t.dueMs > 0) {
            const QString due = QDateTime::fromMSecsSinceEpoch(t.dueMs).toString(QStringLiteral("dd/MM/yy"));
            kit.left(kit.mk(QStringLiteral("ນັດຮັບ: ") + due, body, {.w = 700}));
        }
        kit.space(g.gap);
        kit.dashed();
    }
    // 15. Check bill.
    if (r.provisional) {
        kit.space(g.gap);
        kit.center(kit.mk(QStringLiteral("*** ໃບເຊັກບິນ / CHECK BILL ***"), body, {.a = centre, .w = 700}));
        kit.center(kit.mk(QStringLiteral("ຍັງບໍ່ທັນຊຳລະເງິນ"), small, {.a = centre, .c = kRed, .w = 700}));
        kit.space(g.gap);
        kit.dashed();
    }
    // 16. Lines, in groups.
    for (const Group &group : groupLines(o.items, r.categoryLabels)) {
        if (r.categoryLabels)
            kit.groupHeader(groupTitle(group, *r.categoryLabels));
        for (const CartItem *lp : group.lines) {
            const CartItem &line = *lp;
            // Built before the name, because the name gets what the price leaves, less a gap of
            // 10: in a content width of 500 the price may take 210, and one 120 wide leaves the
            // name 370.
            const TextBox price = kit.mk(linePrice(line), body,
                    {.a = Qt::AlignRight, .maxW = 0.42 * kit.contentWidth(), .w = 700});
            QString name = QString::number(line.quantity) + QStringLiteral("x ") + line.product.name;
            if (vatMode && tax.exempt().contains(line.product.id))
                name += QStringLiteral(" (ຍ)");
            kit.rowLR(kit.mk(name, body, {.maxW = kit.contentWidth() - price.width() - 10, .w = 700}),
                    price);
            const MkOptions sub{.c = kInk};
            if (line.quantity > 0) {
                // A one-piece copy at this line's unit price, so linePrice yields the price of one
                // in the same form as the line's total. A quantity of 0 or less skips the row.
                CartItem one(line.product, line.size, line.ice, {}, 1, line.unitPrice());
                kit.left(kit.mk(QStringLiteral("   ") + linePrice(one) + QStringLiteral(" × ")
                                + QString::number(line.quantity),
                        small, sub));
            }
            if (const QString detail = itemDetail(line); !detail.isEmpty())
                kit.left(kit.mk(QStringLiteral("   ") + detail, small, sub));
            const auto specs = orderedSpecs(line.product);
            if (!specs.isEmpty()) {
                QStringList parts;
                for (const auto &[key, value] : specs)
                    parts << key + u':' + value;
                kit.left(kit.mk(QStringLiteral("   ") + parts.join(QStringLiteral(" · ")), small, sub));
            }
            // Counted from the order's date, not today's, so a reprint shows the same end day.
            if (line.warrantyMonths > 0) {
                const QDate end = addMonthsRolling(o.date.date(), line.warrantyMonths);
                kit.left(kit.mk(QStringLiteral("   ຮັບປະກັນ ") + QString::number(line.warrantyMonths)
                                + QStringLiteral(" ເດືອນ (ຮອດ ") + end.toString(QStringLiteral("dd/MM/yy"))
                                + u')',
                        small, sub));
            }
            kit.space(g.gap);
        }
    }
    // 17. Sums.
    kit.dashed();
    kit.sumRow(QStringLiteral("ຍອດຍ່ອຍ:"), o.totalAmount);
    if (o.promoDiscount.isPositive()) {
        const QString label = o.promoFreeQty < 1
                ? QStringLiteral("ໂປຣໂມຊັນ:")
                : QStringLiteral("ໂປຣໂມຊັນ (ຟຣີ ") + QString::number(o.promoFreeQty) + QStringLiteral("):");
        kit.sumRow(label, o.promoDiscount, {.c = kGreen, .prefix = QStringLiteral("- ")});
    }
    // `discount` includes the promotion, so just the rest is shown here: 15,000 with a promotion
    // of 5,000 leaves 10,000, and a rest of 0 prints no row.
    if (const base::Money other = o.discount - o.promoDiscount; other.isPositive())
        kit.sumRow(QStringLiteral("ສ່ວນຫຼຸດ:"), other, {.c = kGreen, .prefix = QStringLiteral("- ")});
    if (o.deliveryFee.isPositive())
        kit.sumRow(QStringLiteral("ຄ່າຈັດສົ່ງ:"), o.deliveryFee, {.prefix = QStringLiteral("+ ")});
    // 18. Grand total.
    kit.space(g.gap);
    kit.solid(s.thickRule);
    kit.space(g.gap);
    kit.rowLR(kit.mk(QStringLiteral("ລວມທັງໝົດ"), s.grandTotal, {.w = 700}),
            kit.mk(o.finalAmount.format() + u' ' + sign, s.grandTotal, {.a = Qt::AlignRight, .w = 700}));
    // 19. The baht part of a kip sale.
    std::optional<CcySplit> split;
    // Outside a kip shop `split` stays empty, which the credit block tests before reading it.
    if (kipShop) {
        // Only goods priced in baht have a baht part: a sale of none is not written out as
        // its stored map to find that out.
        const bool anyBaht = std::any_of(o.items.begin(), o.items.end(),
                [](const CartItem &line) { return line.product.priceCurrency == u"THB"; });
        split = anyBaht ? splitOrderByCurrency(o.toJson()) : CcySplit();
        if (split->thbSales.isPositive()) {
            kit.space(3);
            // The kip part as the whole bill less the baht goods' kip value, rounded once.
            kit.sumRow(QStringLiteral("   ເປັນກີບ:"),
                    shopMoney(o.finalAmount.toDouble() - split->thbSalesKip, o.finalAmount.currency()));
            kit.rowLR(kit.mk(QStringLiteral("   ເປັນບາດ:"), body),
                    kit.mk(nfThb(split->thbSales) + QStringLiteral(" ບາດ"), body, {.a = Qt::AlignRight}));
        }
    }
    // 20. VAT contained in the total.
    if (vatMode) {
        // Worked to whole kip, or to 2 decimals in other currencies; the net price, the VAT and
        // the exempt part below all come from this one result.
        const VatSplit vat = vatOfOrder(o, tax, kipShop ? 0 : 2);
        kit.space(3);
        // Worked to the shop's decimals, shown as money, rounded once.
        const QString &currency = o.finalAmount.currency();
        kit.sumRow(QStringLiteral("ລາຄາກ່ອນ VAT:"), shopMoney(vat.net(), currency), {.c = kInk});
        kit.sumRow(QStringLiteral("VAT ") + rateText(tax.vatRate()) + QStringLiteral("% (ລວມໃນລາຄາ):"),
                shopMoney(vat.vat, currency), {.c = kInk});
        if (vat.exempt > 0) {
            kit.space(2);
            kit.left(kit.mk(QStringLiteral("(ຍ) = ສິນຄ້າຍົກເວັ້ນ VAT"), small, {.c = kInk}));
        }
    }
    kit.space(g.gap);
    kit.dashed();
    // 22. Payment.
    if (!r.ticket) {
        const bool hasSplit = o.splitPayments && o.splitPayments->is_object();
        if (!hasSplit) {
            if (o.holdDeposit.isPositive())
                kit.sumRow(QStringLiteral("ມັດຈຳແລ້ວ (") + depositWord(o.holdDepositMethod)
                                + QStringLiteral("):"),
                        o.holdDeposit, {.prefix = QStringLiteral("- ")});
            kit.rowLR(kit.mk(QStringLiteral("ຊຳລະໂດຍ:"), body),
                    kit.mk(payLabelLao(o.paymentMethod), body, {.a = Qt::AlignRight}));
        } else {
            // Each part as the money it shows, rounded once; one that is not a number is none.
            const auto part = [&](const char *key) {
                // A part that fails to decode becomes 0 instead of stopping the receipt; other
                // exceptions still pass through.
                try {
                    return shopMoney(base::jNumber(*o.splitPayments, key), o.finalAmount.currency());
                } catch (const base::DecodeError &) {
                    return base::Money::ofUnits(0, o.finalAmount.currency());
                }
            };
            base::Money cash = part("Cash");
            const base::Money transfer = part("Transfer");
            // The change of a split comes out of its cash part, as every report counts it.
            const base::Money over = cash + transfer - o.finalAmount;
            // Cash 60,000 and transfer 50,000 on a bill of 100,000 give `over` 10,000: the cash
            // row shows 50,000 and the change row 10,000. Paid exactly or short, both parts print
            // unreduced.
            if (over.isPositive())
                cash -= over;
            kit.sumRow(QStringLiteral("ເງິນສົດ:"), cash);
            kit.sumRow(QStringLiteral("ເງິນໂອນ:"), transfer);
            if (over.isPositive())
                kit.sumRow(QStringLiteral("ເງິນທອນ:"), over, {.c = kBlue});
        }
    } else {
        const HoldTicketPrint &t = *r.ticket;
        if (t.deposit.isPositive())
            kit.sumRow(QStringLiteral("ມັດຈຳ (") + depositWord(t.depositMethod) + QStringLiteral("):"),
                    t.deposit);
        // What is left to pay at pick-up: 80,000 less a deposit of 30,000 prints 50,000. A deposit
        // above the total prints 0, not a negative sum.
        kit.rowLR(kit.mk(QStringLiteral("ເຫຼືອຈ່າຍຕອນຮັບ:"), body, {.w = 700}),
                kit.mk(nf((o.finalAmount - t.deposit).atLeastZero()) + u' ' + sign, body,
                        {.a = Qt::AlignRight, .w = 700}));
    }
    // 23. Cash received and change.
    if (o.paymentMethod == u"Cash" && o.amountReceived.isPositive()) {
        // Foreign money gets its own row, the amount times the rate, ahead of the received total.
        // Paying in LAK, or a foreign amount of 0, goes straight to that total.
        if (o.paidCurrency != u"LAK" && o.paidForeignAmount.isPositive()) {
            const QString amount = foreignAmountText(o.paidForeignAmount);
            const QString sym = ccySym(o.paidCurrency);
            const QString shown = sym.isEmpty() ? amount + u' ' + o.paidCurrency : sym + amount;
            kit.rowLR(kit.mk(QStringLiteral("ຮັບ (") + o.paidCurrency + QStringLiteral("):"), body, {.c = kInk}),
                    kit.mk(shown + QStringLiteral(" × ") + base::formatWhole(o.exchangeRate), body,
                            {.a = Qt::AlignRight, .c = kInk}));
            if (o.paidKipExtra.isPositive())
                kit.rowLR(kit.mk(QStringLiteral("+ ຮັບ (ກີບ):"), body, {.c = kInk}),
                        kit.mk(o.paidKipExtra.format(), body, {.a = Qt::AlignRight, .c = kInk}));
        }
        kit.sumRow(QStringLiteral("ຮັບເງິນ:"), o.amountReceived);
        // Change given in baht is printed as recorded and the computed change is skipped.
        // Otherwise change is what came in beyond the amount due after the deposit: 80,000
        // received on a bill of 100,000 with 30,000 deposited gives 80,000 − 70,000 = 10,000.
        if (o.changeCcy == u"THB" && o.changeForeign.isPositive()) {
            kit.rowLR(kit.mk(QStringLiteral("ເງິນທອນ:"), body, {.c = kBlue, .w = 700}),
                    kit.mk(o.changeForeign.format() + QStringLiteral(" ບາດ"), body,
                            {.a = Qt::AlignRight, .c = kBlue, .w = 700}));
        } else if (const base::Money change = o.amountReceived - (o.finalAmount - o.holdDeposit);
                   change.isPositive()) {
            kit.sumRow(QStringLiteral("ເງິນທອນ:"), change, {.c = kBlue});
        }
    }
    // 24. Credit sale.
    if (!r.ticket && o.paymentMethod == u"Credit" && o.creditBalance.isPositive()) {
        if (const base::Money paid = o.finalAmount - o.creditBalance; paid.isPositive())
            kit.sumRow(QStringLiteral("ຈ່າຍກ່ອນ (ເງິນມັດຈຳ):"), paid);
        kit.sumRow(QStringLiteral("ຍັງຄ້າງ (ຕິດໜີ້):"), o.creditBalance, {.c = kRed});
        // Both parts must be above 0: thbSales divides to give the rate, and the rate then divides
        // the credit. Goods of 100 baht worth 65,000 kip give 650, so a credit of 130,000 shows as
        // 200 baht.
        if (kipShop && split && split->thbSales.isPositive() && split->thbSalesKip > 0) {
            // The credit at the bill's own kip-per-baht of its baht goods.
            const double kipPerBaht = split->thbSalesKip / split->thbSales.toDouble();
            const BahtAmount owedBaht = BahtAmount::fromDouble(o.creditBalance.toDouble() / kipPerBaht);
            kit.rowLR(kit.mk(QStringLiteral("   ≈ ຄ້າງເປັນບາດ:"), body),
                    kit.mk(nfThb(owedBaht) + QStringLiteral(" ບາດ"), body, {.a = Qt::AlignRight}));
        }
    }
    // 25.–26. Member and points.
    if (!o.memberName.isEmpty()) {
        kit.space(2);
        kit.left(kit.mk(QStringLiteral("ສະມາຊິກ: ") + o.memberName, body, {.w = 700}));
    }
    if (o.pointsEarned > 0)
        kit.left(kit.mk(QStringLiteral("⭐ ໄດ້ຮັບ ") + QString::number(o.pointsEarned) + QStringLiteral(" ແຕ້ມ"),
                small, {.c = kInk}));
    // 27. Closing line.
    kit.space(s.closingSpace);
    // A ticket's wording wins over a check bill's when both are set.
    const QString closing = r.ticket ? QStringLiteral("ກະລຸນາເກັບໃບນີ້ໄວ້ ນຳມາຕອນມາຮັບ")
            : r.provisional          ? QStringLiteral("ໃບເຊັກບິນ · ກະລຸນາຊຳລະທີ່ເຄົາເຕີ")
                                     : QStringLiteral("ຂອບໃຈທີ່ໃຊ້ບໍລິການ");
    kit.center(kit.mk(closing, s.closing, {.a = centre, .w = 700}));
    // 28.–29. QR caption and picture.
    const bool hasQr = r.qr && !r.qr->isNull();
    // hasPayQr prints the caption even without an image in hand; the picture below needs `qr`
    // itself.
    if (hasQr || r.hasPayQr) {
        kit.space(g.gap);
        const QString caption = r.ticket ? QStringLiteral("ສະແກນ QR ເບິ່ງສະຖານະງານ")
                                         : QStringLiteral("ສະແກນເພື່ອ ໂອນເງິນ / ຊຳລະ");
        kit.center(kit.mk(caption, small, {.a = centre, .w = 700}));
        kit.space(4);
    }
    if (hasQr) {
        // Captured by value, so the drawing doesn't depend on the request still being there when
        // the kit runs it. Copying a QImage shares its pixels.
        const QImage qr = *r.qr;
        const double q = qr.width();
        // Rounded down, as `top` is, to put the code on whole pixels: 83 spare pixels give 41, not
        // 41.5. The box is the image's own size and smoothing is off, which keeps the module edges
        // sharp.
        const double x = std::floor((g.width - q) / 2);
        kit.add(q, [qr, q, x](Picture &p, double top) {
            p.addImage(qr, QRectF(x, std::floor(top), q, q), false);
        });
    }
    kit.space(s.endSpace);
    return kit.finish();
}

QByteArray buildReceiptPng(const ReceiptRequest &request)
{
    return imageToPng(buildReceiptPicture(request).toImage());
}

// Reads an array of objects into a map from `value` to `label`. Missing, unparsable or non-array
// input gives an empty map instead of an error, and entries that aren't objects or have no value
// are skipped. Given to groupLines, an empty map still groups by category, in order of first
// appearance.
TextMap receiptCategoryLabels(const std::optional<QString> &json)
{
    TextMap out;
    if (!json || json->isEmpty())
        return out;
    const std::optional<base::Json> parsed = base::tryParseJson(json->toUtf8());
    if (!parsed || !parsed->is_array())
        return out;
    for (const base::Json &entry : *parsed) {
        if (!entry.is_object())
            continue;
        const QString value = base::jAnyText(entry, "value");
        if (value.isEmpty())
            continue;
        // An absent label falls back to the value here; one that is present but blank is kept, and
        // groupTitle falls back for it.
        const QString label = entry.contains("label") ? base::jAnyText(entry, "label") : value;
        out.insert(value, label);
    }
    return out;
}

// Pads to at least four digits and cuts nothing: 7 gives R-0007, 12345 gives R-12345.
QString holdLabel(qint64 number)
{
    return QStringLiteral("R-") + QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}

// A method not listed is shown as stored, so a new one still prints.
QString payLabelLao(const QString &method)
{
    if (method == u"Cash")
        return QStringLiteral("ເງິນສົດ");
    if (method == u"Transfer")
        return QStringLiteral("ເງິນໂອນ");
    if (method == u"QR")
        return QStringLiteral("QR / ໂອນ");
    if (method == u"Credit")
        return QStringLiteral("ຕິດໜີ້ (ຂາຍເຊື່ອ)");
    if (method == u"Split")
        return QStringLiteral("ແຍກຈ່າຍ");
    return method;
}

// Joins the parts that have text; a line with none gives an empty string, on which the receipt
// leaves the row out.
QString itemDetail(const CartItem &line)
{
    QStringList parts;
    if (!ws(line.imei).isEmpty())
        parts << QStringLiteral("IMEI: ") + ws(line.imei);
    if (!ws(line.variantLabel).isEmpty())
        parts << ws(line.variantLabel);
    if (const QString size = ws(line.sizeText()); !size.isEmpty())
        parts << size;
    if (const QString ice = ws(line.ice); !ice.isEmpty() && ice != u"Normal")
        parts << ice;
    for (const Product &t : line.toppings)
        parts << u'+' + t.name;
    if (!ws(line.addOnTo).isEmpty())
        parts << QStringLiteral("ໃສ່ ") + ws(line.addOnTo);
    if (const QString note = cleanNote(line.note); !note.isEmpty())
        parts << QStringLiteral("ໝາຍເຫດ: ") + note;
    return parts.join(QStringLiteral(" · "));
}

} // namespace core
