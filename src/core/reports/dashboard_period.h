#pragma once

// The sales dashboard's periods: the range of each preset key, the comparison period shown
// beside it, the two labels, the load key that tells current figures from stale ones, and
// the comparison figures of the branch filter. Only the calendar days of a range count; a
// period runs from 00:00:00.000 of its first day to 23:59:59.999 of its last, local time.
// Pure functions; any thread.

#include "base/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace core {

// The dashboard's chosen days, first and last (both included).
struct DayRange
{
    QDate first;
    QDate last;
};

namespace dashboard {

// "Today", "Yesterday", "7d", "Month", "Year" (any other key is taken as "Year").
DayRange presetRange(const QString &key, const QDateTime &now);

qint64 dayStartMs(const QDate &day);
qint64 dayEndMs(const QDate &day);
// The first and last millisecond of `range`; the day of `now` twice when there is none.
std::pair<qint64, qint64> rangeMs(const std::optional<DayRange> &range, const QDateTime &now);
// The two ends joined by "-".
QString loadKey(qint64 startMs, qint64 endMs);

// The comparison period of `preset` as epoch milliseconds (first day's start, last day's
// end). "Month" and "Year" compare the same stretch of the previous month or year up to
// today's date; every other key the as many days just before the range.
std::pair<qint64, qint64> prevRange(
        const QString &preset, const std::optional<DayRange> &range, const QDateTime &now);

// The label printed directly after "ຍອດຂາຍ" (" 7 ມື້" keeps its leading blank, which is the
// gap), and the comparison's label printed after a blank.
QString periodLabelOf(const QString &preset, const std::optional<DayRange> &range);
QString compareLabelOf(const QString &preset);

// Comparison figures of one branch ("" for orders without a branch).
struct PrevFigures
{
    base::Money sales;
    double bills = 0;
    base::Money cogs;
};
using PrevByBranch = std::vector<std::pair<QString, PrevFigures>>;

// The figures of the branches the filter lets through (all when `branchId` is none), summed
// in map order; none when nothing is loaded or what is loaded belongs to another load key.
std::optional<PrevFigures> prevFor(const std::optional<PrevByBranch> &byBranch,
        const QString &prevKey, const QString &loadKey, const std::optional<QString> &branchId);

} // namespace dashboard

} // namespace core
