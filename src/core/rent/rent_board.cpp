/*
 * Turns tenants, receipts and closing days into the rows of a rent list, new receipts and the
 * state of a collection sheet. For a row the owed keys come first: rentBucketOf derives the bucket
 * from them, and both go on to rentStatusLine and rentCollectButton, which agree only when given
 * the same keys. RentCollectState::open takes a snapshot, and the picks, total, texts and calendar
 * are worked out from it on each call. Period keys are compared as text, which works because they
 * are zero-padded and of fixed width.
 */
#include "core/rent/rent_board.h"

#include "core/tables/service_line.h"

#include <QCryptographicHash>

#include <algorithm>

namespace core {

namespace {

// `lead` and `rest` are views into the string given to splitStall, so that string has to outlive
// the parts. "A10-b" gives "A", 10 and "-b".
struct StallParts
{
    QStringView lead;
    qint64 number = -1;
    QStringView rest;
};

StallParts splitStall(const QString &stall)
{
    StallParts parts;
    qsizetype i = 0;
    const qsizetype n = stall.size();
    while (i < n && !stall.at(i).isDigit())
        ++i;
    parts.lead = QStringView(stall).left(i);
    const qsizetype digits = i;
    while (i < n && stall.at(i).isDigit())
        ++i;
    if (i > digits) {
        // A run too long for a number still orders by its size first.
        qint64 value = 0;
        // The value stops growing at 2^52, long before qint64 could overflow. The break leaves `i`
        // past the whole run, so `rest` is unaffected; two numbers above the cap compare equal and
        // the rest decides.
        for (qsizetype k = digits; k < i; ++k) {
            value = value * 10 + stall.at(k).digitValue();
            if (value > (qint64(1) << 52)) {
                value = qint64(1) << 52;
                break;
            }
        }
        parts.number = value;
    }
    parts.rest = QStringView(stall).mid(i);
    return parts;
}

int signOf(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

const QString kUnitMonth = QStringLiteral("ເດືອນ");
const QString kUnitDay = QStringLiteral("ມື້");

} // namespace

// For A2 against A10 the leads are equal and 2 < 10 gives -1, where plain text order would put A10
// first. A01 and A1 come out equal, so zero does not mean that the texts are identical.
int stallCompare(const QString &a, const QString &b)
{
    const StallParts pa = splitStall(a);
    const StallParts pb = splitStall(b);
    if (const int c = pa.lead.compare(pb.lead); c != 0)
        return signOf(c);
    if (pa.number != pb.number)
        return pa.number < pb.number ? -1 : 1;
    return signOf(pa.rest.compare(pb.rest));
}

void sortByStall(std::vector<Tenant> &tenants)
{
    // Stable because different texts can compare equal (A01 and A1); these keep the order they
    // came in.
    std::stable_sort(tenants.begin(), tenants.end(),
                     [](const Tenant &x, const Tenant &y) { return stallCompare(x.stall, y.stall) < 0; });
}

QString rentNowKey(const Tenant &tenant, const QDateTime &now)
{
    // The day is taken in the local zone, so a `now` held in UTC still gives the local day's key
    // around midnight.
    const QDate today = now.toLocalTime().date();
    return tenant.period == RentPeriod::Month ? monthKey(today) : dayKey(today);
}

QString rentBucketName(RentBucket bucket)
{
    switch (bucket) {
    case RentBucket::Unpaid:
        return QStringLiteral("unpaid");
    case RentBucket::Arrears:
        return QStringLiteral("arrears");
    case RentBucket::Paid:
        break;
    }
    return QStringLiteral("paid");
}

// One key other than the current settles it, so the order of `due` does not matter. For a daily
// tenant on 2025-03-07, 03-06 with 03-07 is Arrears and 03-07 alone is Unpaid.
RentBucket rentBucketOf(const Tenant &tenant, const QStringList &due, const QDateTime &now)
{
    const QString current = rentNowKey(tenant, now);
    for (const QString &key : due)
        if (key != current)
            return RentBucket::Arrears;
    return due.isEmpty() ? RentBucket::Paid : RentBucket::Unpaid;
}

bool rentMatches(const Tenant &tenant, const QString &search)
{
    const QString q = search.trimmed().toLower();
    if (q.isEmpty())
        return true;
    const QString hay = QStringList{tenant.stall, tenant.name, tenant.note, tenant.phone}.join(u' ').toLower();
    return hay.contains(q);
}

QString rentLoDate(const QDate &date)
{
    static const char *const kDays[] = {"ຈັນ", "ອັງຄານ", "ພຸດ", "ພະຫັດ", "ສຸກ", "ເສົາ", "ອາທິດ"};
    // An invalid date has weekday 0; the clamp keeps the array index within 0 to 6.
    const int wd = std::clamp(date.dayOfWeek(), 1, 7);
    return QString::fromUtf8(kDays[wd - 1]) + u' ' + QString::number(date.day()) + u' ' + loMonth(date.month());
}

std::optional<RentPayment> lastRentPayment(const QString &tenantId, const std::vector<RentPayment> &payments)
{
    // The first match is returned, so it is the newest only while the list is newest first.
    for (const RentPayment &p : payments)
        if (p.tenantId == tenantId && !p.voided)
            return p;
    return std::nullopt;
}

QString rentPaidLine(const Tenant &tenant, const std::vector<RentPayment> &payments, const QDateTime &now,
                     const RentClosed &closed)
{
    const QDateTime local = now.toLocalTime();
    if (tenant.period == RentPeriod::Month) {
        const QSet<QString> paid = paidPeriods(tenant.id, payments);
        // The greatest key as text is the latest month: "2025-02" on top gives 28 and the name of
        // February. A top key that is no month key, such as a day key, falls through to the lines
        // below.
        const auto top = std::max_element(paid.begin(), paid.end());
        if (top != paid.end()) {
            if (const std::optional<QDate> first = parseMonthKey(*top)) {
                return QStringLiteral("ເດືອນລະ ") + svcMoney(tenant.rate) + QStringLiteral(" · ຈ່າຍຮອດ ")
                        + QString::number(first->daysInMonth()) + u' ' + loMonth(first->month());
            }
        }
    }
    if (tenant.period == RentPeriod::Day && closed.isClosed(local.date()))
        return QStringLiteral("ມື້ນີ້ຕະຫຼາດປິດ");
    const std::optional<RentPayment> last = lastRentPayment(tenant.id, payments);
    const QDateTime when = last ? QDateTime::fromMSecsSinceEpoch(last->ms).toLocalTime() : QDateTime();
    if (!last || when.date() != local.date())
        return QStringLiteral("ຈ່າຍລ່ວງໜ້າແລ້ວ");
    QString line = QStringLiteral("ເກັບແລ້ວ ") + when.toString(QStringLiteral("HH:mm"));
    if (!last->by.isEmpty())
        line += QStringLiteral(" · ") + last->by;
    return line;
}

QString rentStatusLine(const Tenant &tenant, const QStringList &due, RentBucket bucket, const QString &paidLine,
                       const QDateTime &now)
{
    switch (bucket) {
    case RentBucket::Unpaid:
        return (tenant.period == RentPeriod::Month ? QStringLiteral("ເດືອນລະ ") : QStringLiteral("ມື້ລະ "))
                + svcMoney(tenant.rate);
    case RentBucket::Arrears: {
        const QString current = rentNowKey(tenant, now);
        // The current period is left out here but included in rentCollectButton: at 10,000 a day
        // with two older days and today owed, the line says 2 and 20,000 while the button says
        // 30,000.
        const auto older = qint64(std::count_if(due.begin(), due.end(), [&](const QString &k) { return k != current; }));
        return QStringLiteral("ຄ້າງ ") + QString::number(older) + u' ' + tenant.unit() + QStringLiteral(" · ")
                + svcMoney(tenant.rate * older);
    }
    case RentBucket::Paid:
        break;
    }
    return paidLine;
}

QString rentCollectButton(const Tenant &tenant, const QStringList &due, RentBucket bucket)
{
    switch (bucket) {
    case RentBucket::Unpaid:
        return QStringLiteral("ເກັບ");
    case RentBucket::Arrears:
        return QStringLiteral("ເກັບ ") + svcMoney(tenant.rate * due.size());
    case RentBucket::Paid:
        break;
    }
    return {};
}

QString rentPaymentId(qint64 ms, int random)
{
    // 36 to the third power is 46656, so the clamped value fits three characters: 35 becomes
    // "00z".
    const int r = std::clamp(random, 0, 46655);
    return QStringLiteral("rp") + QString::number(ms, 36) + QString::number(r, 36).rightJustified(3, u'0');
}

QString rentReceiptId(const QString &tenantId, const QString &firstKey, int generation)
{
    // The line breaks keep the fields apart, so that neighbouring texts cannot run together into
    // the same seed. Devices that build this seed differently would no longer arrive at one id for
    // one receipt.
    const QByteArray seed = tenantId.toUtf8() + '\n' + firstKey.toUtf8() + '\n' + QByteArray::number(generation);
    const QByteArray digest = QCryptographicHash::hash(seed, QCryptographicHash::Sha256);
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QString id = QStringLiteral("rp");
    // Each of the first 11 digest bytes gives one character. The cast to quint8 is needed because
    // a plain char may be negative and would index before the table; byte 200 gives 200 % 36 = 20,
    // the letter k.
    for (int i = 0; i < 11; ++i)
        id += QLatin1Char(kDigits[quint8(digest[i]) % 36]);
    return id;
}

RentPayment makeRentPayment(const Tenant &tenant, QStringList keys, const QString &method, qint64 ms,
                            const QString &by, int random)
{
    keys.sort();
    RentPayment p;
    p.id = rentPaymentId(ms, random);
    p.tenantId = tenant.id;
    p.stall = tenant.stall;
    p.name = tenant.name;
    // The count has to be read before the list is moved into the receipt. Duplicates are not
    // removed, so a key given twice is charged twice.
    p.amount = tenant.rate * keys.size();
    p.periods = std::move(keys);
    p.method = method;
    p.ms = ms;
    p.by = by;
    if (p.amount >= 1)
        p.saleId = QStringLiteral("RNT-") + p.id;
    return p;
}

// --- The collection sheet ---------------------------------------------------------------------

RentCollectState RentCollectState::open(const Tenant &tenant, std::vector<RentPayment> payments,
                                        const RentClosed &closed, const QDateTime &now)
{
    RentCollectState s;
    s.tenant = tenant;
    s.payments = std::move(payments);
    s.closed = closed;
    s.now = now;
    // `payments` was moved away above, so the state's own list is used from here on.
    s.due = duePeriods(tenant, s.payments, now, closed);
    s.nowKey = rentNowKey(tenant, now);
    for (const QString &key : s.due) {
        if (key == s.nowKey)
            s.hasNow = true;
        else
            s.past.push_back(key);
    }
    // What is owed starts out picked, so the sheet opens with the full debt as its total.
    s.pastOn = !s.past.isEmpty();
    s.nowOn = s.hasNow;
    const QDate today = now.toLocalTime().date();
    s.month = QDate(today.year(), today.month(), 1);
    return s;
}

// Can return fewer than `ahead` keys when advancePeriods reaches the end of its search.
QStringList RentCollectState::advance() const
{
    return ahead > 0 ? advancePeriods(tenant, payments, now, ahead, closed) : QStringList();
}

// The three parts cannot overlap: open keeps the current key out of `past`, and advancePeriods
// begins after the current period.
QStringList RentCollectState::picked() const
{
    QStringList keys;
    if (pastOn)
        keys += past;
    if (nowOn && hasNow)
        keys.push_back(nowKey);
    keys += advance();
    return keys;
}

// Counts the keys found, not `ahead`: at 10,000 with two older periods, the current one and one
// ahead, the total is 4 x 10,000 = 40,000.
qint64 RentCollectState::total() const { return tenant.rate * picked().size(); }

int RentCollectState::maxAhead() const { return tenant.period == RentPeriod::Month ? 12 : 60; }

void RentCollectState::plus() { ahead = std::min(ahead + 1, maxAhead()); }

void RentCollectState::minus() { ahead = std::max(ahead - 1, 0); }

QString RentCollectState::pastTitle() const
{
    QStringList labels;
    for (qsizetype i = 0; i < past.size() && i < 6; ++i)
        labels.push_back(periodLabel(past.at(i)));
    QString title = labels.join(QStringLiteral(", "));
    if (past.size() > 6)
        title += QStringLiteral(" … (") + QString::number(past.size()) + u')';
    return title;
}

QString RentCollectState::pastLine() const
{
    return QStringLiteral("ຄ້າງ ") + QString::number(past.size()) + u' '
            + (tenant.period == RentPeriod::Month ? kUnitMonth : kUnitDay);
}

QString RentCollectState::aheadText() const
{
    if (ahead == 0)
        return QStringLiteral("ຈ່າຍລ່ວງໜ້າ");
    return QStringLiteral("ລ່ວງໜ້າ ") + periodsSummary(tenant, advance());
}

QString RentCollectState::footText() const
{
    const qsizetype n = picked().size();
    if (n == 0)
        return QStringLiteral("ລວມ");
    return QStringLiteral("ລວມ (") + QString::number(n) + u' '
            + (tenant.period == RentPeriod::Month ? kUnitMonth : kUnitDay) + u')';
}

QString RentCollectState::calendarTitle() const
{
    if (tenant.period == RentPeriod::Month)
        return QString::number(month.year());
    return loMonth(month.month()) + u' ' + QString::number(month.year());
}

void RentCollectState::calendarBack() { month = month.addMonths(tenant.period == RentPeriod::Month ? -12 : -1); }

void RentCollectState::calendarForward() { month = month.addMonths(tenant.period == RentPeriod::Month ? 12 : 1); }

// Qt counts Monday as 1: March 2025 begins on a Saturday, weekday 6, so five cells stay empty.
int RentCollectState::leadingBlanks() const { return tenant.period == RentPeriod::Month ? 0 : month.dayOfWeek() - 1; }

// States come from the receipts the sheet was opened with, so periods only picked do not show as
// paid.
std::vector<RentCell> RentCollectState::cells() const
{
    const QSet<QString> paid = paidPeriods(tenant.id, payments);
    const QDate today = now.toLocalTime().date();
    std::vector<RentCell> out;
    if (tenant.period == RentPeriod::Month) {
        for (int m = 1; m <= 12; ++m) {
            const QDate first(month.year(), m, 1);
            out.push_back({monthKey(first), loMonth(m), dayStatus(tenant, first, paid, today, closed),
                           first.year() == today.year() && m == today.month()});
        }
        return out;
    }
    for (int d = 1; d <= month.daysInMonth(); ++d) {
        const QDate day(month.year(), month.month(), d);
        out.push_back({dayKey(day), QString::number(d), dayStatus(tenant, day, paid, today, closed), day == today});
    }
    return out;
}

} // namespace core
