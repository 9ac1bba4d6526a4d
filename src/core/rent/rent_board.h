#pragma once

// The rent screen's rules apart from its widgets: the stall order, the tabs a tenant falls
// under, the lines of a row, a new receipt, and the state of the collection sheet. Pure
// functions and value types over the records of rent_periods.h; any thread.

#include "core/rent/rent_periods.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace core {

// Natural order of stall texts, negative, zero or positive: the leading run of non-digits
// as text, then the digits after it as a number (none counts as -1), then the rest as text.
// 3, A2, A10, B, B1.
int stallCompare(const QString &a, const QString &b);
// Tenants in stall order (stable).
void sortByStall(std::vector<Tenant> &tenants);

// The period a tenant is charged for now: the month key of a monthly tenant, the day key of a
// daily one.
QString rentNowKey(const Tenant &tenant, const QDateTime &now);

// The tabs of the rent screen, in their order.
enum class RentBucket { Unpaid, Arrears, Paid };
// "unpaid", "arrears", "paid".
QString rentBucketName(RentBucket bucket);
// Arrears when an owed period is not the current one, unpaid when only the current one is
// owed, else paid.
RentBucket rentBucketOf(const Tenant &tenant, const QStringList &due, const QDateTime &now);

// Whether the search text (trimmed, lower-cased; empty matches all) is in the tenant's stall,
// name, note and phone joined by blanks.
bool rentMatches(const Tenant &tenant, const QString &search);

// "ພຸດ 5 ມີນາ": the Lao weekday, the day of the month and the month, no year.
QString rentLoDate(const QDate &date);

// The newest receipt of the tenant that is not voided, if any; `payments` newest first.
std::optional<RentPayment> lastRentPayment(const QString &tenantId, const std::vector<RentPayment> &payments);

// The status line of a tenant with nothing owed.
QString rentPaidLine(const Tenant &tenant, const std::vector<RentPayment> &payments, const QDateTime &now,
                     const RentClosed &closed);

// The status line of a row ("ມື້ລະ 10,000", "ຄ້າງ 1 ມື້ · 10,000", or the paid line) and the text of
// its collect button ("ເກັບ", "ເກັບ 20,000"; empty for a paid tenant).
QString rentStatusLine(const Tenant &tenant, const QStringList &due, RentBucket bucket, const QString &paidLine,
                       const QDateTime &now);
QString rentCollectButton(const Tenant &tenant, const QStringList &due, RentBucket bucket);

// "rp" + ms in base 36 + `random` (below 46656) in base 36 padded to three characters.
QString rentPaymentId(qint64 ms, int random);
// The id of a receipt that follows from what it collects: "rp" + 11 characters of a-z and 0-9
// taken from SHA-256 of the tenant id, the receipt's first period and `generation` (how many
// voided receipts of the tenant held that period when it was made). Two devices collecting
// one period make one receipt, so the second device's copy meets the first instead of
// standing beside it; a period collected again after a void gets a new id.
QString rentReceiptId(const QString &tenantId, const QString &firstKey, int generation);
// The receipt of a collection of `keys` (sorted here) at `ms`: the tenant's stall and name,
// rate x periods, and the sale id "RNT-" + id when the amount is at least 1.
RentPayment makeRentPayment(const Tenant &tenant, QStringList keys, const QString &method, qint64 ms,
                            const QString &by, int random);

// One cell of the collection sheet's calendar.
struct RentCell
{
    QString key; // day key (daily) or month key (monthly)
    QString label; // day number or Lao month name
    RentDay state = RentDay::Future;
    bool isNow = false;
};

// What the collection sheet shows and what the collector picked. The owed periods are those
// of the moment it opened.
struct RentCollectState
{
    Tenant tenant;
    std::vector<RentPayment> payments; // the tenant's, newest first, voided ones included
    RentClosed closed;
    QDateTime now;

    QStringList due;
    QString nowKey;
    QStringList past; // owed before the current period
    bool hasNow = false;

    bool pastOn = false;
    bool nowOn = false;
    int ahead = 0;
    QString method = QStringLiteral("Cash");
    QDate month; // first day of the month the calendar shows

    static RentCollectState open(const Tenant &tenant, std::vector<RentPayment> payments, const RentClosed &closed,
                                 const QDateTime &now);

    QStringList advance() const;
    // Older block, current period, then the periods ahead: oldest first.
    QStringList picked() const;
    qint64 total() const;
    // 12 periods ahead for a monthly tenant, 60 for a daily one.
    int maxAhead() const;
    void plus();
    void minus();
    // Nothing owed and nothing ahead picked: the green notice.
    bool settled() const { return due.isEmpty() && ahead == 0; }

    // "01/03, 02/03, … … (9)": the first six labels of the older block and their number past six.
    QString pastTitle() const;
    // "ຄ້າງ 9 ມື້".
    QString pastLine() const;
    // "ຈ່າຍລ່ວງໜ້າ" or "ລ່ວງໜ້າ " + the summary of the periods ahead.
    QString aheadText() const;
    // "ລວມ" or "ລວມ (3 ມື້)".
    QString footText() const;

    // The calendar: "2025" (monthly) or "ມີນາ 2025" (daily); moved by a year or a month.
    QString calendarTitle() const;
    void calendarBack();
    void calendarForward();
    // Empty cells before the first of the month (Monday first); none for the year grid.
    int leadingBlanks() const;
    std::vector<RentCell> cells() const;
};

} // namespace core
