#pragma once

// An automatic promotion of the shop (collection "promotions"): a percent or an amount off,
// or buy one get one free, on one product or on the whole bill, within a date range, on
// chosen weekdays. Only the calendar days of the two dates count. Value type; any thread.

#include "base/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace base {
class Clock;
}

namespace core {

struct Promotion
{
    static inline const QString percent = QStringLiteral("discount_percent");
    static inline const QString amount = QStringLiteral("discount_amount");
    static inline const QString buyOneGetOne = QStringLiteral("buy_1_get_1");

    QString id;
    QString name;
    QString type = percent;
    double discountValue = 0; // percent points, or an amount (per unit with a target product)
    double minOrderAmount = 0; // 0 or less: no minimum
    QString targetProductId; // empty: the whole bill
    QList<int> activeDays; // 1 = Monday .. 7 = Sunday; empty: every day
    QDateTime startDate; // local time
    QDateTime endDate;
    bool isActive = true;

    // Reads a stored map. DecodeError when discountValue or minOrderAmount is not a number or
    // activeDays is not a list. Missing or unreadable dates take the time of reading (start)
    // and that time plus 365 days (end); `isActive` is off only for the boolean false.
    static Promotion fromJson(const base::Json &map, const base::Clock &clock);
    // The ten keys in declaration order, the dates as local ISO text with milliseconds.
    base::Json toJson() const;

    // Whether it applies at the local time `t`: from 00:00 of the start day to 23:59:59.999
    // of the end day, on one of its weekdays.
    bool runsAt(const QDateTime &t) const;
};

} // namespace core
