#pragma once

// Rent period keys and their Lao texts. A day key is "yyyy-MM-dd", a month key "yyyy-MM";
// both are zero-padded, so sorting keys as texts sorts them by time. Stateless; any thread.

#include "core/rent/rent_payment.h"
#include "core/rent/tenant.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <set>
#include <vector>

namespace core {

// "yyyy-MM-dd" and "yyyy-MM" of a date.
QString dayKey(const QDate &date);
QString monthKey(const QDate &date);

// Exactly four digits, "-", two digits, "-", two digits; out-of-range parts carry over as in
// ordinary calendar arithmetic.
std::optional<QDate> parseDayKey(const QString &key);
// Exactly four digits, "-", two digits: the first day of that month.
std::optional<QDate> parseMonthKey(const QString &key);

// The Lao name of a month, 1 to 12 (clamped).
QString loMonth(int month);

// A day key as "dd/MM", a month key as "ມີນາ 2025", anything else unchanged.
QString periodLabel(const QString &key);

// "ມີນາ 2025", "07/03 (1 ມື້)", "ມັງກອນ 2025 – ມີນາ 2025 (3 ເດືອນ)": the first and last of the
// sorted keys, and their number unless it is a single month; "" for no keys.
QString periodsSummary(const Tenant &tenant, QStringList keys);

// "ຄ່າເຊົ່າ A1 · ນາງ ແກ້ວ · ມີນາ 2025": the name of the one line of a rent sale.
QString rentLineName(const Tenant &tenant, const QStringList &keys);

// The market's closing days, which daily tenants do not pay for (shop configuration
// `rentClosed`).
struct RentClosed
{
    std::set<int> weekdays; // 1 (Monday) to 7 (Sunday)
    std::set<QString> dates; // day keys

    // Weekdays that are numbers 1 to 7 (fraction dropped) and dates that are day keys; the
    // rest, and a value that is not a map, count as nothing.
    static RentClosed fromJson(const base::Json &value);
    // {weekdays, dates}, each sorted.
    base::Json toJson() const;
    bool isClosed(const QDate &date) const;

    friend bool operator==(const RentClosed &, const RentClosed &) = default;
};

// A tenant's calendar cell.
enum class RentDay { Paid, Due, Closed, Future, Before };

// What a tenant has been charged for from the start through today, oldest first: every
// month from the start's month (the last 400), or the open days (at most the 400 most
// recent). Local dates.
QStringList billablePeriods(const Tenant &tenant, const QDateTime &now, const RentClosed &closed);
// The periods of the tenant's receipts that are not voided.
QSet<QString> paidPeriods(const QString &tenantId, const std::vector<RentPayment> &payments);
// The billable periods not paid, oldest first; none for a tenant that moved out.
QStringList duePeriods(const Tenant &tenant, const std::vector<RentPayment> &payments, const QDateTime &now,
                       const RentClosed &closed);
QStringList duePeriods(const Tenant &tenant, const QSet<QString> &paid, const QDateTime &now,
                       const RentClosed &closed);
// Up to `count` periods that may be paid ahead, oldest first: unpaid months from the next
// one (at most 240 looked at), or unpaid open days from tomorrow (at most 800); never before
// the tenant's start (its month).
QStringList advancePeriods(const Tenant &tenant, const std::vector<RentPayment> &payments, const QDateTime &now,
                           int count, const RentClosed &closed);
// The state of the cell of `date`.
RentDay dayStatus(const Tenant &tenant, const QDate &date, const QSet<QString> &paid, const QDate &today,
                  const RentClosed &closed);

// The figures at the top of the rent screen.
struct RentOverview
{
    qint64 collectedToday = 0; // today's receipts that are not voided, each period once
    qint64 paidToday = 0; // tenants among them
    qint64 outstanding = 0; // rate x due periods over the active tenants
    qint64 activeTenants = 0;

    static RentOverview of(const std::vector<Tenant> &tenants, const std::vector<RentPayment> &payments,
                           const QDateTime &now, const RentClosed &closed);

    friend bool operator==(const RentOverview &, const RentOverview &) = default;
};

// The text a receipt is shared as.
QString rentReceiptText(const QString &currencyWord, const RentPayment &payment, const QString &shopName,
                        const Tenant &tenant);

} // namespace core
