#pragma once

// What the tenant sheet and the closing-day sheet hold while they are open, and their save
// rules, apart from the widgets. Neither writes anything: the rent screen stores the result.
// Value types; UI thread.

#include "core/rent/rent_periods.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QString>

#include <optional>
#include <set>

namespace core {

// Dates the sheets' pickers offer.
inline QDate firstRentPickDate() { return QDate(2020, 1, 1); }
inline QDate lastRentPickDate() { return QDate(2100, 1, 1); }

struct TenantDraft
{
    std::optional<Tenant> editing; // none for a new tenant
    QSet<QString> takenStalls; // the stalls of the shop's other tenants, inactive ones too
    QString stall, name, note, phone;
    QString rateText; // as typed, thousands grouped
    RentPeriod period = RentPeriod::Day;
    QString start; // day key
    bool active = true;
    QString error; // the save's refusal; cleared by an edit of the stall or the rent

    static TenantDraft of(const std::optional<Tenant> &tenant, const QDateTime &now, QSet<QString> takenStalls);

    // "ເພີ່ມແຜງ / ຜູ້ເຊົ່າ", or "ແກ້ແຜງ A1".
    QString title() const;
    // "ຄ່າເຊົ່າ / ມື້" or "ຄ່າເຊົ່າ / ເດືອນ", after the period chosen now.
    QString rateLabel() const;
    // The rent typed, separators removed; 0 when it is not a number.
    qint64 rate() const;

    // The finished tenant, or none with `error` set ("ໃສ່ເລກແຜງ/ຫ້ອງ", "ມີແຜງ "A1" ແລ້ວ",
    // "ໃສ່ຄ່າເຊົ່າ", checked in that order). A new tenant's id is "tn" + `nowMs` in base 36.
    std::optional<Tenant> save(qint64 nowMs);
};

struct ClosedDraft
{
    std::set<int> weekdays; // 1 (Monday) to 7
    std::set<QString> dates; // day keys

    static ClosedDraft of(const RentClosed &closed) { return {closed.weekdays, closed.dates}; }
    // "ຈັນ" … "ອາທິດ" for 1 … 7.
    static QString weekdayLabel(int weekday);

    void toggleWeekday(int weekday);
    void addDate(const QDate &date) { dates.insert(dayKey(date)); }
    void removeDate(const QString &key) { dates.erase(key); }
    RentClosed result() const { return RentClosed{weekdays, dates}; }
};

} // namespace core
