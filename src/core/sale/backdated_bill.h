#pragma once

// The rules of a bill entered after the fact: when it may be dated, how its lines are built
// from products or from one lump sum, and how typed amounts are read. The screen's model
// keeps the state; these functions hold no state. Value functions; any thread.
//
// Invariants:
//  1. A bill is never dated after the moment it is entered: a later time becomes "now".
//  2. A line's totalPrice is always quantity × the product's priceM; a line never has a
//     quantity below 1 (it is removed instead).

#include "core/money/unit_cost.h"
#include "core/sale/cart_item.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

#include <optional>
#include <vector>

namespace core::backdated {

// The id and name of the product a lump-sum bill is made of; it exists in no catalogue.
QString lumpSumProductId(); // "manual-backdated"
QString lumpSumProductName(); // "ຂາຍລວມ (ຍ້ອນຫຼັງ)"

// "ເລືອກວັນທີອະນາຄົດບໍ່ໄດ້ — ໃຊ້ເວລາປັດຈຸບັນແທນ"
QString futureRefused();

// A typed amount in `currency`: every "," and blank removed, then parsed and rounded once to
// the unit; 0 for text that is no number.
base::Money readAmount(const QString &text, const QString &currency);
// A typed cost, read as readAmount() reads but kept as typed (a cost may hold a fraction).
UnitCost readCost(const QString &text);

// The bill's time once `wanted` is asked for at `now` (invariant 1).
struct WhenChoice
{
    QDateTime when;
    bool refused = false; // `wanted` lay in the future: `when` is `now`
};
WhenChoice settleWhen(const QDateTime &now, const QDateTime &wanted);

// The day of (now − days × 24 h) at the hour and minute of `when` (not yet settled).
QDateTime quickDay(const QDateTime &now, const QDateTime &when, int days);
// Whether `when` falls on the day of (now − days × 24 h).
bool isQuickDay(const QDateTime &now, const QDateTime &when, int days);
// A date from the picker with the picked hour and minute, or `when`'s when the time picker
// was cancelled (not yet settled).
QDateTime pickedWhen(QDate date, std::optional<QTime> time, const QDateTime &when);

// A line of `quantity` units of `product` at its priceM (invariant 2).
CartItem lineFor(const Product &product, qint64 quantity, const QString &currency);
// One more unit of the product: its line grows, or a new line of 1 is appended.
void addProduct(QList<CartItem> &lines, const Product &product, const QString &currency);
// Changes the quantity of line `index` by `step`; a line that would reach 0 is removed.
void bump(QList<CartItem> &lines, int index, int step);
// The single line of a lump-sum bill, in the currency of `total`; `cost` is the bill's whole
// cost.
CartItem lumpSumLine(const base::Money &total, UnitCost cost);
// What is saved of an item line: product, size, ice, quantity, total and unit quantity only,
// so edits made on the screen afterwards cannot reach the saved bill.
CartItem savedCopy(const CartItem &line);

// The sum of the lines' totals, in their currency.
base::Money linesTotal(const QList<CartItem> &lines);
qint64 unitCount(const QList<CartItem> &lines);

// The products whose lower-cased name or barcode contains the trimmed, lower-cased `query`,
// in their order; all of them for an empty query.
std::vector<Product> matchProducts(const std::vector<Product> &products, const QString &query);

} // namespace core::backdated
