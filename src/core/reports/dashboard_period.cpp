/*
 * Turns a preset key or a pair of chosen days into epoch milliseconds, labels and comparison
 * figures. presetRange picks calendar days from the caller's `now`; dayStartMs and dayEndMs
 * convert days to instants, and rangeMs and prevRange build their pairs on those two. loadKey
 * makes a text from such a pair, and prevFor compares two of these texts before it sums loaded
 * figures, so figures of another period are not taken for the current ones. No state is kept
 * between calls.
 */
#include "core/reports/dashboard_period.h"

#include "core/common/report_range.h"

namespace core::dashboard {

namespace {

constexpr qint64 kPeriodDayMs = 86400000;

} // namespace

DayRange presetRange(const QString &key, const QDateTime &now)
{
    const QDate today = now.date();
    if (key == u"Today")
        return {today, today};
    if (key == u"Yesterday") {
        const QDate d = now.addMSecs(-kPeriodDayMs).date();
        return {d, d};
    }
    if (key == u"7d")
        return {now.addMSecs(-6 * kPeriodDayMs).date(), today};
    if (key == u"Month") {
        // Runs to the month's last day, not to today: the day before the first of the next month,
        // so February 2024 ends on the 29th.
        const QDate first(today.year(), today.month(), 1);
        return {first, first.addMonths(1).addDays(-1)};
    }
    return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
}

qint64 dayStartMs(const QDate &day)
{
    return ReportRange::dayStart(day).toMSecsSinceEpoch();
}

qint64 dayEndMs(const QDate &day)
{
    return ReportRange::dayEnd(day).toMSecsSinceEpoch();
}

std::pair<qint64, qint64> rangeMs(const std::optional<DayRange> &range, const QDateTime &now)
{
    // Without a range both ends are the instant `now` itself, not widened to a day.
    if (!range)
        return {now.toMSecsSinceEpoch(), now.toMSecsSinceEpoch()};
    return {dayStartMs(range->first), dayEndMs(range->last)};
}

QString loadKey(qint64 startMs, qint64 endMs)
{
    return QString::number(startMs) + QLatin1Char('-') + QString::number(endMs);
}

std::pair<qint64, qint64> prevRange(
        const QString &preset, const std::optional<DayRange> &range, const QDateTime &now)
{
    const QDate today = now.date();
    QDate first;
    QDate last;
    if (preset == u"Month") {
        first = QDate(today.year(), today.month(), 1).addMonths(-1);
        // Clamped to the length of the previous month: on 31 March 2023 the comparison is 1 to 28
        // February.
        const int day = std::min(today.day(), first.daysInMonth());
        last = QDate(first.year(), first.month(), day);
    } else if (preset == u"Year") {
        first = QDate(today.year() - 1, 1, 1);
        // 29 February of a leap year becomes 1 March, as a calendar date normalises.
        last = QDate(today.year() - 1, today.month(), 1).addDays(today.day() - 1);
    } else {
        const DayRange r = range.value_or(DayRange{today, today});
        const QDateTime s = ReportRange::dayStart(r.first);
        // For 10 to 16 May the starts lie 6 days apart, plus 1 gives n = 7, so the comparison runs
        // from 3 to 9 May.
        const qint64 n = s.msecsTo(ReportRange::dayStart(r.last)) / kPeriodDayMs + 1;
        first = s.addMSecs(-n * kPeriodDayMs).date();
        last = s.addMSecs(-kPeriodDayMs).date();
    }
    return {dayStartMs(first), dayEndMs(last)};
}

QString periodLabelOf(const QString &preset, const std::optional<DayRange> &range)
{
    if (preset == u"Today")
        return QStringLiteral("ມື້ນີ້");
    if (preset == u"Yesterday")
        return QStringLiteral("ມື້ວານ");
    if (preset == u"7d")
        return QStringLiteral(" 7 ມື້");
    if (preset == u"Month")
        return QStringLiteral("ເດືອນນີ້");
    if (preset == u"Year")
        return QStringLiteral("ປີນີ້");
    // The known keys above win over the range; a different key prints the days themselves, or
    // nothing without a range.
    if (!range)
        return {};
    return QLatin1Char(' ') + range->first.toString(QStringLiteral("dd/MM"))
            + QStringLiteral(" – ") + range->last.toString(QStringLiteral("dd/MM"));
}

QString compareLabelOf(const QString &preset)
{
    if (preset == u"Today")
        return QStringLiteral("ທຽບມື້ວານ");
    if (preset == u"Yesterday")
        return QStringLiteral("ທຽບມື້ກ່ອນ");
    if (preset == u"7d")
        return QStringLiteral("ທຽບ 7 ມື້ກ່ອນ");
    if (preset == u"Month")
        return QStringLiteral("ທຽບເດືອນກ່ອນ");
    if (preset == u"Year")
        return QStringLiteral("ທຽບປີກາຍ");
    return QStringLiteral("ທຽບຊ່ວງກ່ອນ");
}

std::optional<PrevFigures> prevFor(const std::optional<PrevByBranch> &byBranch,
        const QString &prevKey, const QString &loadKey, const std::optional<QString> &branchId)
{
    if (!byBranch || prevKey != loadKey)
        return std::nullopt;
    // A filter that matches no loaded branch leaves zero figures, which is distinct from the none
    // returned above.
    PrevFigures out;
    for (const auto &[branch, f] : *byBranch) {
        if (branchId && branch != *branchId)
            continue;
        out.sales += f.sales;
        out.bills += f.bills;
        out.cogs += f.cogs;
    }
    return out;
}

} // namespace core::dashboard
