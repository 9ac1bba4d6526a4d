/*
 * Turns a choice of days into a ledger range and a loaded ledger result into the rows and texts a
 * screen shows. The range builders end on a whole second, 23:59:59; ledgerQueryBounds stretches
 * that to the day's last microsecond, and ledgerShowsMovement tests a changed document against
 * those same bounds, so that check and the query agree. The stock card's lines carry a balance
 * that runs from the row's opening. No state is kept between calls.
 */
#include "core/stock/stock_ledger_view.h"

#include "base/money.h"

#include <cstdlib>

namespace core {

namespace {

DateTime ledgerLocal(const QDate &day, const QTime &time)
{
    return DateTime::fromQDateTime(QDateTime(day, time));
}

const QTime kLedgerDayEnd(23, 59, 59);

} // namespace

StockLedgerRange defaultLedgerRange(const QDateTime &now)
{
    return quickLedgerRange(now, 0);
}

StockLedgerRange quickLedgerRange(const QDateTime &now, int monthsBack)
{
    const QDate today = now.date();
    // Going to day 1 before stepping back keeps the month right when the target month is shorter.
    // On 31/03/2026 with monthsBack 1 this gives 01/02/2026, and the last day is that plus 27,
    // 28/02/2026.
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(-monthsBack);
    const QDate last = monthsBack == 0 ? today : first.addDays(first.daysInMonth() - 1);
    return {ledgerLocal(first, QTime(0, 0)), ledgerLocal(last, kLedgerDayEnd)};
}

StockLedgerRange pickedLedgerRange(const QDate &start, const QDate &end)
{
    return {ledgerLocal(start, QTime(0, 0)), ledgerLocal(end, kLedgerDayEnd)};
}

LedgerQueryBounds ledgerQueryBounds(const StockLedgerRange &range)
{
    // Only the local day of the end is used: a range that ended at 10:00 would still be queried to
    // the end of that day.
    const QDate endDay = range.end.toQDateTime().toLocalTime().date();
    return {range.start.toIso(), endDay.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T23:59:59.999999")};
}

bool ledgerShowsMovement(
        const StockLedgerResult &shown, const QString &id, const std::optional<QString> &date)
{
    // Tested before the date, because a movement the result was built from still alters it when
    // its document is deleted or its date moves out of the range.
    if (shown.movementIds.contains(id))
        return true;
    if (!date)
        return false;
    // The query's own comparison: texts by UTF-16 code units, bounds inclusive.
    const LedgerQueryBounds bounds = ledgerQueryBounds(shown.range);
    return *date >= bounds.start && *date <= bounds.end;
}

QString ledgerRangeText(const StockLedgerRange &range)
{
    const QString f = QStringLiteral("dd/MM/yyyy");
    return range.start.toQDateTime().toLocalTime().toString(f) + QStringLiteral(" – ")
            + range.end.toQDateTime().toLocalTime().toString(f);
}

QList<StockLedgerRow> visibleLedgerRows(const StockLedgerResult &result, const QString &query, bool onlyMoved)
{
    const QString q = query.trimmed().toLower();
    QList<StockLedgerRow> rows;
    for (const StockLedgerRow &row : result.rows) {
        if (onlyMoved && !row.isActive())
            continue;
        if (!q.isEmpty() && !row.name.toLower().contains(q) && !row.category.toLower().contains(q))
            continue;
        rows.append(row);
    }
    return rows;
}

QString ledgerFigure(qint64 value)
{
    return base::formatInteger(value);
}

QString ledgerMini(qint64 value, LedgerSign sign)
{
    switch (sign) {
    // The sign comes from the caller's choice, not from the value: Minus writes both 5 and -5 as
    // "−5".
    case LedgerSign::Plus: return value != 0 ? QStringLiteral("+") + ledgerFigure(std::llabs(value)) : ledgerFigure(0);
    case LedgerSign::Minus:
        return value != 0 ? QStringLiteral("\u2212") + ledgerFigure(std::llabs(value)) : ledgerFigure(0);
    case LedgerSign::Signed: return value < 1 ? ledgerFigure(value) : QStringLiteral("+") + ledgerFigure(value);
    case LedgerSign::None: break;
    }
    return ledgerFigure(std::llabs(value));
}

QList<StockCardLine> stockCardLines(const StockLedgerRow &row)
{
    QList<StockCardLine> lines;
    // Follows the order of row.moves, so they must be oldest first. An opening of 10 with changes
    // +5 and −3 gives the balances 15 and 12.
    qint64 balance = row.opening;
    for (const StockMoveEntry &m : row.moves) {
        StockCardLine line;
        line.time = m.date.toQDateTime().toLocalTime().toString(QStringLiteral("dd/MM/yy HH:mm"));
        // The reason's words outrank the sign here, while `incoming` below goes by the sign alone:
        // "Sale" with +2 is labelled as a sale but shown as incoming.
        line.kind = stockMoveKindLabel(stockMoveKindOf(m.reason, m.quantityChange));
        line.reason = m.reason.isEmpty() ? QStringLiteral("-") : m.reason;
        QStringList who;
        if (!m.userId.isEmpty())
            who << QStringLiteral("👤 ") + m.userId;
        if (!m.supplier.isEmpty())
            who << QStringLiteral("🚚 ") + m.supplier;
        line.who = who.join(QStringLiteral("  "));
        line.incoming = m.quantityChange >= 0;
        line.change = (line.incoming ? QStringLiteral("+") : QStringLiteral("\u2212")) + ledgerFigure(std::llabs(m.quantityChange));
        balance += m.quantityChange;
        line.balance = ledgerFigure(balance);
        lines.append(line);
    }
    return lines;
}

QString stockCardDiffText(const StockLedgerRow &row)
{
    if (row.diff() == 0)
        return {};
    // The three-text arg fills the places in one pass, so no inserted figure is searched for place
    // markers.
    return QStringLiteral("⚠️ ຍອດບໍ່ກົງ: ບັນທຶກໄວ້ %1 · ຄິດໄດ້ %2 (ຕ່າງ %3)\nອາດມີການແກ້ສະຕັອກໂດຍບໍ່ຜ່ານລະບົບ")
            .arg(ledgerFigure(row.closing.value_or(0)), ledgerFigure(row.computedClosing()), ledgerFigure(row.diff()));
}

} // namespace core
