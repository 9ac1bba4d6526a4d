#pragma once

#include <QDateTime>

namespace core {

// A report period between two local date-times; the repository's report queries read it
// as epoch milliseconds.
class ReportRange
{
public:
    ReportRange() = default;
    ReportRange(QDateTime start, QDateTime end) : _start(std::move(start)), _end(std::move(end)) {}
    static ReportRange fromEpochMs(qint64 fromMs, qint64 toMs)
    {
        return {QDateTime::fromMSecsSinceEpoch(fromMs), QDateTime::fromMSecsSinceEpoch(toMs)};
    }

    const QDateTime &start() const { return _start; }
    const QDateTime &end() const { return _end; }
    qint64 fromMs() const { return _start.toMSecsSinceEpoch(); }
    qint64 toMs() const { return _end.toMSecsSinceEpoch(); }

private:
    QDateTime _start;
    QDateTime _end;
};

} // namespace core
