#pragma once

// The promotion editor's state, from its opening to its save: the texts as typed, the type,
// the target, the two days and the chosen weekdays, the checks a save makes and the document
// it writes. A new draft runs from now for 30 days on every day and is switched on; an edited
// one starts from the promotion, its value shown as stored and its minimum as money. Value
// type; any thread.

#include "base/json.h"
#include "core/checkout/promotion.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace base {
class Clock;
}

namespace core {

class PromotionDraft
{
public:
    static constexpr qint64 defaultLengthMs = 30LL * 24 * 60 * 60 * 1000;

    // A new promotion, starting at the clock's now.
    static PromotionDraft fresh(const base::Clock &clock);
    // An existing one: a save keeps its id and its switch.
    static PromotionDraft of(const Promotion &existing);

    // The days the date pickers offer.
    static QDate firstPickableDay() { return QDate(2023, 1, 1); }
    static QDate lastPickableDay() { return QDate(2030, 1, 1); }

    bool isNew() const { return _id.isEmpty(); }
    const QString &id() const { return _id; }

    QString name;
    QString valueText;
    QString minimumText;
    QString type = Promotion::percent;
    QString targetProductId; // empty: the whole bill

    const QDateTime &start() const { return _start; }
    const QDateTime &end() const { return _end; }
    // A picked day, as its 00:00 local time.
    void setStartDay(QDate day) { _start = day.startOfDay(); }
    void setEndDay(QDate day) { _end = day.startOfDay(); }

    bool hasDay(int day) const { return _days.contains(day); }
    // Adds the weekday (1 Monday .. 7 Sunday), or takes it away when chosen.
    void toggleDay(int day);
    // The chosen weekdays, ascending; empty means every day.
    QList<int> days() const;

    bool takesValue() const { return type != Promotion::buyOneGetOne; }

    // Why a save is refused (the message to show), or none.
    std::optional<QString> refusal() const;
    // The stored document: every key of a promotion but its id, in the record's order; the
    // minimum is money in `currency` (the shop's), rounded once. base::MoneyOverflow for a
    // minimum no money can be.
    base::Json document(const QString &currency) const;

private:
    QString _id;
    bool _isActive = true;
    QDateTime _start;
    QDateTime _end;
    QList<int> _days;
};

} // namespace core
