#pragma once

// The partners' shares of the profit as the shop document keeps them (`profitShares`: a list
// of {name, percent}), and the rules of the dialog that edits them: what a percent field
// shows, the running total of the fields, and the list a save makes of the rows. The list
// need not add up to 100. Pure functions; any thread.

#include "base/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace core {

struct ProfitShare
{
    QString name;
    double percent = 0;
};

// The map elements of a stored list (others dropped); none when `value` is not a list.
std::optional<QList<ProfitShare>> profitSharesFromJson(const base::Json &value);
base::Json profitSharesToJson(const QList<ProfitShare> &shares);

namespace shares {

// A percent field's first text: empty for 0, "50" when whole, else the shortest text ("12.5").
QString fieldText(double percent);
// A field's number: trimmed, thousands separators removed; 0 when not a number.
double fieldValue(const QString &text);
// The percents the fields give out, added.
double allottedPercentOf(const QStringList &percentTexts);
// Green within 0.01 of 100.
bool addsUpTo100(double allottedPercent);
// The saved list: rows with an empty name and a 0 percent skipped; a nameless row named
// "ຫຸ້ນສ່ວນ " + its row number (skipped rows counted).
QList<ProfitShare> saved(const QStringList &names, const QStringList &percentTexts);

} // namespace shares

} // namespace core
