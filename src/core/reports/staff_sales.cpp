/*
 * Builds the staff sales view from JSON rows of cashiers and sold items. StaffSalesView::build
 * first sums the cashier rows, because a card's share needs the finished total, then makes one
 * card per row and finds its items by the cashier key. The small readers turn an absent or
 * unreadable number into 0 and an absent text into an empty one, so an incomplete row still gets a
 * card. Nothing is sorted here: the order of the rows sets ranks and medals.
 */
#include "core/reports/staff_sales.h"

#include "base/money.h"
#include "core/common/field_reader.h"

#include <algorithm>

namespace core {

namespace {

double staffNumber(const base::Json &row, std::string_view key)
{
    const base::Json *v = FieldReader(row).find(key);
    return v ? FieldReader::numberOf(*v).value_or(0.0) : 0.0;
}

base::Money staffAmount(const base::Json &row, std::string_view key, const QString &currency)
{
    return base::Money::fromDouble(staffNumber(row, key), currency);
}

QString staffMoneyText(const base::Money &amount)
{
    return amount.format();
}

QString staffText(const base::Json &row, std::string_view key)
{
    const base::Json *v = FieldReader(row).find(key);
    return v ? FieldReader::textOf(*v) : QString();
}

QRgb staffMedal(int index)
{
    switch (index) {
    case 0:
        return qRgb(0xFF, 0xC1, 0x07); // gold
    case 1:
        return qRgb(0xB0, 0xBE, 0xC5); // silver
    case 2:
        return qRgb(0xCD, 0x7F, 0x32); // bronze
    default:
        return qRgb(0x9E, 0x9E, 0x9E);
    }
}

const QString kNamePrefix = QStringLiteral("name:");

} // namespace

QString staffShareText(double share)
{
    const double percent = share * 100;
    // A share of 0.123 prints "12%" while a small one of 0.045 prints "4.5%"; exactly 0 stays
    // "0%". A negative share takes the decimal form.
    if (share == 0 || share >= 0.1)
        return QString::number(qint64(base::roundHalfAway(percent))) + QLatin1Char('%');
    return QString::number(base::roundHalfAway(percent, 1), 'f', 1) + QLatin1Char('%');
}

QString staffCashierName(const base::Json &row)
{
    QString name = staffText(row, "name").trimmed();
    const QString key = staffText(row, "cashier");
    // The name field wins; when it is blank, the part of the key after the prefix serves, so
    // "name:A" gives "A".
    if (name.isEmpty() && key.startsWith(kNamePrefix))
        name = key.mid(kNamePrefix.size()).trimmed();
    return name.isEmpty() ? QStringLiteral("ບໍ່ລະບຸຊື່") : name;
}

StaffSalesView StaffSalesView::build(const std::vector<base::Json> &cashiers,
        const std::vector<base::Json> &items, const QString &label, const QString &currency,
        const QString &currencyWord)
{
    StaffSalesView view;
    view.empty = cashiers.empty();
    view.emptyText = QStringLiteral("ບໍ່ມີການຂາຍໃນ") + label;
    view.headline = QStringLiteral("ຍອດຂາຍ ") + label;
    base::Money total = base::Money::ofUnits(0, currency);
    qint64 bills = 0;
    for (const base::Json &row : cashiers) {
        total += staffAmount(row, "sales", currency);
        // Truncated row by row, as on the cards below, so the cards' bill counts add up to this
        // one.
        bills += qint64(staffNumber(row, "bills"));
    }
    view.total = total;
    view.totalText = staffMoneyText(total) + QLatin1Char(' ') + currencyWord;
    view.countsText = QStringLiteral("%1 ຄົນ · %2 ບິນ").arg(cashiers.size()).arg(bills);

    for (size_t i = 0; i < cashiers.size(); ++i) {
        const base::Json &row = cashiers[i];
        StaffSalesCard card;
        card.cashier = staffText(row, "cashier");
        card.rank = int(i) + 1;
        card.badge = staffMedal(int(i));
        card.name = staffCashierName(row);
        card.billsLine = QStringLiteral("%1 ບິນ · ສະເລ່ຍ ").arg(qint64(staffNumber(row, "bills")))
                + staffMoneyText(staffAmount(row, "avgBill", currency));
        card.sales = staffAmount(row, "sales", currency);
        card.salesText = staffMoneyText(card.sales);
        // A total of zero or below gives no meaningful ratio, so the share is then 0.
        const double share =
                total.isPositive() ? double(card.sales.units()) / double(total.units()) : 0.0;
        card.shareText = staffShareText(share);
        // A negative row can push another share above 1: sales of 120 and -20 give 1.2 and -0.2.
        // The text shows these as they are, while the bar is held within 0..1.
        card.bar = std::clamp(share, 0.0, 1.0);
        const base::Money discount = staffAmount(row, "discount", currency);
        if (discount.isPositive())
            card.discountPill = QStringLiteral("ສ່ວນຫຼຸດ ") + staffMoneyText(discount);
        const qint64 voided = qint64(staffNumber(row, "voided"));
        if (voided > 0)
            card.voidedPill = QStringLiteral("ຍົກເລີກ %1 ບິນ (%2)")
                                      .arg(voided)
                                      .arg(staffMoneyText(staffAmount(row, "voidedAmount", currency)));
        QStringList best;
        for (const base::Json &item : items) {
            // Takes the first three matches in the order of `items`, so the list must arrive best
            // first.
            if (best.size() == 3)
                break;
            // Matched on the key, not the shown name, so two cashiers with the same name but
            // different keys keep separate items.
            if (staffText(item, "cashier") != card.cashier)
                continue;
            best << staffText(item, "name") + QStringLiteral(" ×")
                            + QString::number(base::roundHalfAway(staffNumber(item, "qty")), 'f', 0);
        }
        if (!best.isEmpty())
            card.bestSellers = QStringLiteral("ຂາຍດີ: ") + best.join(QStringLiteral(" · "));
        // One card keyed by name is enough to set the flag for the whole view.
        if (card.cashier.startsWith(kNamePrefix))
            view.groupedByName = true;
        view.cards.push_back(std::move(card));
    }
    return view;
}

} // namespace core
