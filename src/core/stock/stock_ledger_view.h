#pragma once

// What the stock ledger screen works out: its date ranges (the default month so far, the quick
// months, a picked span of whole days), the query's text bounds, the rows a search lists, and
// the texts of the row cards and the stock card. Pure; any thread.

#include "core/stock/stock_ledger.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace core {

// The first of the month at 00:00:00 to today at 23:59:59.
StockLedgerRange defaultLedgerRange(const QDateTime &now);
// The month `monthsBack` before this one: to today when 0, else to its last day at 23:59:59.
StockLedgerRange quickLedgerRange(const QDateTime &now, int monthsBack);
// Whole days: `start` at 00:00:00 to `end` at 23:59:59.
StockLedgerRange pickedLedgerRange(const QDate &start, const QDate &end);
inline QDate firstLedgerDay() { return QDate(2023, 1, 1); }

// The query's bounds as stored dates are written (local ISO text). The end reaches the end
// day's last microsecond, so movements of its last second (stored with milliseconds or
// microseconds) are inside.
struct LedgerQueryBounds
{
    QString start;
    QString end;
};
LedgerQueryBounds ledgerQueryBounds(const StockLedgerRange &range);
// Whether a change of the movement document `id` written after `shown` was built changes
// what it shows: a movement it was built from, or one whose stored date now lies within its
// query's bounds. `date`: the document's date text; none when the document is gone or its
// date is no text (which the query's text bounds never take).
bool ledgerShowsMovement(
        const StockLedgerResult &shown, const QString &id, const std::optional<QString> &date);

// "01/03/2026 – 10/03/2026"
QString ledgerRangeText(const StockLedgerRange &range);

// The rows listed: unless only moved rows are asked for and the row is inactive, or the
// trimmed, lower-cased query is in neither its name nor its category. Result order.
QList<StockLedgerRow> visibleLedgerRows(const StockLedgerResult &result, const QString &query, bool onlyMoved);

// A figure, "#,###" with the format's own "-".
QString ledgerFigure(qint64 value);
enum class LedgerSign { None, Plus, Minus, Signed };
// The small figures: Plus "+n" and Minus "−n" (U+2212) for a value other than 0, else the
// figure of its absolute value; Signed the figure itself below 1, else "+n".
QString ledgerMini(qint64 value, LedgerSign sign);

// One movement line of a stock card, with the balance after it.
struct StockCardLine
{
    QString time; // "dd/MM/yy HH:mm"
    QString kind; // "ຮັບເຂົ້າ", "ຂາຍອອກ", "ປັບປຸງ", "ເສຍຫາຍ"
    QString reason; // "-" when empty
    QString who; // "👤 user  🚚 supplier", each part only when given
    QString change; // "+n" for 0 or more, else "−n"
    bool incoming = true;
    QString balance;
};
// The lines oldest first; the balance starts at the opening and ends at computedClosing.
QList<StockCardLine> stockCardLines(const StockLedgerRow &row);
// "⚠️ ຍອດບໍ່ກົງ: ບັນທຶກໄວ້ 50 · ຄິດໄດ້ 48 (ຕ່າງ 2)\nອາດມີການແກ້ສະຕັອກໂດຍບໍ່ຜ່ານລະບົບ"; "" without a difference.
QString stockCardDiffText(const StockLedgerRow &row);

} // namespace core
