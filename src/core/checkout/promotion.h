#pragma once

// An automatic promotion of the shop (collection "promotions"): a percent or an amount off,
// or buy one get one free, on one product or on the whole bill, within a date range, on
// chosen weekdays. Only the calendar days of the two dates count. Value type; any thread.

#include "base/json.h"
#include "base/money.h"
#include "core/money/stored_rate.h"
#include "core/money/unit_cost.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <concepts>
#include <type_traits>

namespace base {
class Clock;
}

namespace core {

// What a promotion takes off, as typed and stored: percent points for "discount_percent",
// else an amount of the shop's currency per unit of the target product, or once per bill
// without one. A rate, not money: it keeps its fraction (12.5 % stays 12.5, and so does 2.5
// kip a unit, which only a quantity makes money) so an edit writes back what it read; the
// engine makes money of it where it applies it. Value type.
class DiscountRate : public StoredRate<DiscountRate>
{
public:
    using StoredRate::StoredRate;

    // The number stored maps carry.
    constexpr double figure() const { return number(); }
};

// A discount rate is never a cost, nor a cost a discount rate: neither converts into the
// other, nor compares with it.
static_assert(!std::is_constructible_v<UnitCost, DiscountRate>);
static_assert(!std::is_constructible_v<DiscountRate, UnitCost>);
static_assert(!std::equality_comparable_with<UnitCost, DiscountRate>);

struct Promotion
{
    static inline const QString percent = QStringLiteral("discount_percent");
    static inline const QString amount = QStringLiteral("discount_amount");
    static inline const QString buyOneGetOne = QStringLiteral("buy_1_get_1");

    QString id;
    QString name;
    QString type = percent;
    DiscountRate discountValue;
    base::Money minOrderAmount; // in the shop's currency; zero or less: no minimum
    QString targetProductId; // empty: the whole bill
    QList<int> activeDays; // 1 = Monday .. 7 = Sunday; empty: every day
    QDateTime startDate; // local time
    QDateTime endDate;
    bool isActive = true;

    // Reads a stored map, the minimum in `currency` (the shop's), rounded once. DecodeError
    // when discountValue or minOrderAmount is not a number or activeDays is not a list;
    // base::MoneyOverflow for a minimum no money can be. Missing or unreadable dates take the
    // time of reading (start) and that time plus 365 days (end); `isActive` is off only for
    // the boolean false.
    static Promotion fromJson(const base::Json &map, const QString &currency, const base::Clock &clock);
    // The ten keys in declaration order, the dates as local ISO text with milliseconds.
    base::Json toJson() const;

    // Whether it applies at the local time `t`: from 00:00 of the start day to 23:59:59.999
    // of the end day, on one of its weekdays.
    bool runsAt(const QDateTime &t) const;
};

} // namespace core
