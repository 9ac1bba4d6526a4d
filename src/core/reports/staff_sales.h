#pragma once

// What the staff-sales screen shows for one period, made from the repository's rows of sales
// by cashier and items by cashier (the forms of `RepositoryReports::salesByCashier` and
// `itemsByCashier`): the headline and one card per cashier in the order the rows came.
// Amounts are base::Money in the shop's base currency, each row's rounded once to the unit as
// it is read, so the headline total is exactly the sum of the cards. Pure; value type.

#include "base/json.h"
#include "base/money.h"

#include <QRgb>
#include <QString>

#include <vector>

namespace core {

struct StaffSalesCard
{
    QString cashier;      // the row's key: "id:" + id or "name:" + name
    int rank = 0;         // 1 for the first card
    QRgb badge = 0;       // gold, silver, bronze, then grey
    QString name;         // never empty
    QString billsLine;    // "3 ບິນ · ສະເລ່ຍ 5,000"
    base::Money sales;
    QString salesText;    // "15,000"
    QString shareText;    // "46%", "5.0%"
    double bar = 0;       // the share held within 0..1
    QString discountPill; // empty when no discount was given
    QString voidedPill;   // empty when nothing was voided
    QString bestSellers;  // empty when the cashier has no item rows
};

struct StaffSalesView
{
    bool empty = true;
    QString emptyText; // "ບໍ່ມີການຂາຍໃນ" + the period's label
    QString headline;  // "ຍອດຂາຍ " + label
    base::Money total; // the sum of the cards' sales
    QString totalText; // the total and the currency word
    QString countsText; // "2 ຄົນ · 7 ບິນ"
    std::vector<StaffSalesCard> cards;
    bool groupedByName = false; // some rows are keyed by name (bills from before cashier ids)

    // `currency`: the base currency the rows' amounts are in; `currencyWord` follows the total.
    static StaffSalesView build(const std::vector<base::Json> &cashiers,
            const std::vector<base::Json> &items, const QString &label, const QString &currency,
            const QString &currencyWord);
};

// A share of the total as shown: whole per cent at 0 and from 10 % up, one decimal below.
QString staffShareText(double share);
// The name a cashier row is shown under.
QString staffCashierName(const base::Json &row);

inline const QString staffNameNote = QStringLiteral(
        "ບິນກ່ອນລຸ້ນ 0.3.13 ລວມຕາມຊື່ຄົນຂາຍ — ຖ້າເຄີຍປ່ຽນຊື່ ອາດແຍກເປັນ 2 ແຖວ");

} // namespace core
