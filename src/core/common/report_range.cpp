/*
 * Builds report periods by picking a first and a last calendar day and widening them to local
 * midnight and 23:59:59.999. The factories share dayStart and dayEnd for the widening, so the time
 * of day in an argument matters only as far as it decides the date.
 */
#include "core/common/report_range.h"

namespace core {

namespace {

constexpr qint64 kRangeDayMs = 86400000;

QDate dayBack(const QDateTime &now, qint64 days)
{
    // The product is 64-bit: 30 days are 2,592,000,000 ms, more than an int holds.
    return now.addMSecs(-days * kRangeDayMs).date();
}

} // namespace

QDateTime ReportRange::dayStart(const QDate &day)
{
    return QDateTime(day, QTime(0, 0));
}

QDateTime ReportRange::dayEnd(const QDate &day)
{
    return QDateTime(day, QTime(23, 59, 59, 999));
}

ReportRange ReportRange::today(const QDateTime &now)
{
    return {dayStart(now.date()), dayEnd(now.date()), QStringLiteral("ມື້ນີ້")};
}

ReportRange ReportRange::yesterday(const QDateTime &now)
{
    const QDate day = dayBack(now, 1);
    return {dayStart(day), dayEnd(day), QStringLiteral("ມື້ວານ")};
}

ReportRange ReportRange::lastDays(const QDateTime &now, int days, const QString &label)
{
    // With days = 7 on the 10th, dayBack goes 6 days back to the 4th, and both ends count.
    return {dayStart(dayBack(now, days - 1)), dayEnd(now.date()), label};
}

ReportRange ReportRange::thisMonth(const QDateTime &now)
{
    const QDate first(now.date().year(), now.date().month(), 1);
    return {dayStart(first), dayEnd(now.date()), QStringLiteral("ເດືອນນີ້")};
}

ReportRange ReportRange::custom(const QDateTime &from, const QDateTime &to, const QString &label)
{
    return {dayStart(from.date()), dayEnd(to.date()), label};
}

QList<ReportRange> ReportRange::presets(const QDateTime &now)
{
    return {today(now), yesterday(now), lastDays(now, 7, QStringLiteral("7 ວັນ")),
            lastDays(now, 30, QStringLiteral("30 ວັນ")), thisMonth(now)};
}

} // namespace core
