#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace core {

// A report period between two local date-times, with the text its chip shows. The presets
// and custom ranges run from the start of their first day to 23:59:59.999 of their last day;
// the repository's report queries read both ends as epoch milliseconds, inclusive. The staff
// sales screen tells which preset is chosen by the label, so a preset picked before midnight
// stays selected after it. Value type; any thread.
class ReportRange
{
public:
    ReportRange() = default;
    ReportRange(QDateTime start, QDateTime end, QString label = {})
        : _start(std::move(start))
        , _end(std::move(end))
        , _label(std::move(label))
    { }
    static ReportRange fromEpochMs(qint64 fromMs, qint64 toMs)
    {
        return {QDateTime::fromMSecsSinceEpoch(fromMs), QDateTime::fromMSecsSinceEpoch(toMs)};
    }

    // The presets, computed from `now` (local time). A day back is a fixed 24 hours.
    static ReportRange today(const QDateTime &now); // "ມື້ນີ້"
    static ReportRange yesterday(const QDateTime &now); // "ມື້ວານ"
    // The last `days` days, today counted as one of them.
    static ReportRange lastDays(const QDateTime &now, int days, const QString &label);
    // From the 1st of this month to the end of today.
    static ReportRange thisMonth(const QDateTime &now); // "ເດືອນນີ້"
    // From the start of `from`'s day to the end of `to`'s day; the two are kept as given,
    // even reversed.
    static ReportRange custom(const QDateTime &from, const QDateTime &to, const QString &label);
    // Today, yesterday, 7 days, 30 days and this month, in that order; new values each call.
    static QList<ReportRange> presets(const QDateTime &now);

    // The first and the last instant of a local calendar day.
    static QDateTime dayStart(const QDate &day);
    static QDateTime dayEnd(const QDate &day);

    const QDateTime &start() const { return _start; }
    const QDateTime &end() const { return _end; }
    const QString &label() const { return _label; }
    qint64 fromMs() const { return _start.toMSecsSinceEpoch(); }
    qint64 toMs() const { return _end.toMSecsSinceEpoch(); }

private:
    QDateTime _start;
    QDateTime _end;
    QString _label;
};

} // namespace core
