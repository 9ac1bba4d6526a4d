/*
 * Works out which periods, days or months, a tenant is billed for, has paid, owes or can pay
 * ahead, and sums these up for the day's figures. walkBillable is the common source:
 * billablePeriods turns its dates into keys, duePeriods takes the paid ones away, and
 * RentOverview::of counts over the same walk with numbers instead of texts. Voided receipts are
 * skipped in both ways, so voiding one makes its billable periods owed again. The receipt text and
 * the drafts behind the tenant and closing-day sheets are here as well.
 */
#include "core/rent/rent_periods.h"

#include "core/common/num_input.h"
#include "core/rent/rent_drafts.h"

#include "core/tables/service_line.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace core {

namespace {

// For 2025-02-30, one month after 1 January gives 1 February, and 29 days more give 2 March.
QDate fromParts(int year, int month, int day)
{
    // Months and days outside their ranges carry over, as calendar arithmetic does.
    return QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
}

constexpr int kMaxBillable = 400;
// How far advancePeriods looks ahead, counted in calendar steps and not in keys found, so that its
// loops end even when every day is closed or paid.
constexpr int kAheadMonths = 240;
constexpr int kAheadDays = 800;

// Fills exactly `width` characters from the right, padding with zeros: 7 in width 2 gives 07.
// Digits beyond the width are lost, and `out` must already have the room.
void appendDigits(QChar *out, int value, int width)
{
    for (int i = width - 1; i >= 0; --i, value /= 10)
        out[i] = QChar(u'0' + value % 10);
}

QDate firstOfMonth(const QDate &d)
{
    return QDate(d.year(), d.month(), 1);
}

QString cellKey(const Tenant &tenant, const QDate &date)
{
    return tenant.period == RentPeriod::Month ? monthKey(date) : dayKey(date);
}

} // namespace

// The string starts as ten dashes and the digits are written around positions 4 and 7. The fixed
// width is what makes sorting keys as text give date order.
QString dayKey(const QDate &date)
{
    QString key(10, u'-');
    appendDigits(key.data(), date.year(), 4);
    appendDigits(key.data() + 5, date.month(), 2);
    appendDigits(key.data() + 8, date.day(), 2);
    return key;
}

QString monthKey(const QDate &date)
{
    QString key(7, u'-');
    appendDigits(key.data(), date.year(), 4);
    appendDigits(key.data() + 5, date.month(), 2);
    return key;
}

// The form is checked but not the calendar, so the date may differ from the key: "2025-02-30" is
// accepted as 2 March 2025.
std::optional<QDate> parseDayKey(const QString &key)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    const QRegularExpressionMatch m = re.match(key);
    if (!m.hasMatch())
        return std::nullopt;
    return fromParts(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

std::optional<QDate> parseMonthKey(const QString &key)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{4})-(\\d{2})$"));
    const QRegularExpressionMatch m = re.match(key);
    if (!m.hasMatch())
        return std::nullopt;
    return fromParts(m.captured(1).toInt(), m.captured(2).toInt(), 1);
}

QString loMonth(int month)
{
    static const QStringList names{
            QStringLiteral("ມັງກອນ"), QStringLiteral("ກຸມພາ"), QStringLiteral("ມີນາ"), QStringLiteral("ເມສາ"),
            QStringLiteral("ພຶດສະພາ"), QStringLiteral("ມິຖຸນາ"), QStringLiteral("ກໍລະກົດ"), QStringLiteral("ສິງຫາ"),
            QStringLiteral("ກັນຍາ"), QStringLiteral("ຕຸລາ"), QStringLiteral("ພະຈິກ"), QStringLiteral("ທັນວາ")};
    return names[std::clamp(month, 1, 12) - 1];
}

QString periodLabel(const QString &key)
{
    if (const std::optional<QDate> day = parseDayKey(key))
        return day->toString(QStringLiteral("dd/MM"));
    if (const std::optional<QDate> month = parseMonthKey(key))
        return loMonth(month->month()) + u' ' + QString::number(month->year()).rightJustified(4, u'0');
    return key;
}

QString periodsSummary(const Tenant &tenant, QStringList keys)
{
    if (keys.isEmpty())
        return {};
    keys.sort();
    QString text = periodLabel(keys.first());
    if (keys.size() > 1)
        text += QStringLiteral(" – ") + periodLabel(keys.last());
    // The label of a single month says enough by itself. Otherwise the count follows, which also
    // reveals gaps: 1, 3 and 5 March read "01/03 – 05/03" with a count of 3.
    if (!(keys.size() == 1 && tenant.period == RentPeriod::Month))
        text += QStringLiteral(" (%1 ").arg(keys.size()) + tenant.unit() + u')';
    return text;
}

QString rentLineName(const Tenant &tenant, const QStringList &keys)
{
    QString text = QStringLiteral("ຄ່າເຊົ່າ ") + tenant.stall;
    if (!tenant.name.isEmpty())
        text += QStringLiteral(" · ") + tenant.name;
    return text + QStringLiteral(" · ") + periodsSummary(tenant, keys);
}

// --- Closing days --------------------------------------------------------------------------

RentClosed RentClosed::fromJson(const base::Json &value)
{
    RentClosed c;
    if (!value.is_object())
        return c;
    if (const auto w = value.find("weekdays"); w != value.end() && w->is_array())
        for (const base::Json &d : *w)
            if (d.is_number()) {
                const double v = d.get<double>();
                // Tested before the conversion, so that int gets a value it can hold: 7.9 becomes
                // 7, while 0.5 and 8 are dropped without refusing the other entries.
                if (v >= 1 && v < 8)
                    c.weekdays.insert(int(v));
            }
    if (const auto ds = value.find("dates"); ds != value.end() && ds->is_array())
        for (const base::Json &d : *ds)
            if (d.is_string()) {
                const QString key = QString::fromStdString(d.get<std::string>());
                if (parseDayKey(key))
                    c.dates.insert(key);
            }
    return c;
}

base::Json RentClosed::toJson() const
{
    base::Json w = base::Json::array();
    for (int d : weekdays)
        w.push_back(d);
    base::Json ds = base::Json::array();
    for (const QString &d : dates)
        ds.push_back(d.toStdString());
    return base::Json{{"weekdays", w}, {"dates", ds}};
}

bool RentClosed::isClosed(const QDate &date) const
{
    if (weekdays.count(date.dayOfWeek()))
        return true;
    return !dates.empty() && dates.count(dayKey(date));
}

// --- Periods -------------------------------------------------------------------------------

namespace {

// Calls `visit` with the first day of every billable period, newest first (see
// billablePeriods); `visit` returns false to stop.
template <typename Visit>
void walkBillable(const Tenant &tenant, const QDate &today, const RentClosed &closed, Visit visit)
{
    const std::optional<QDate> start = parseDayKey(tenant.start);
    // Nothing is billed before the start date, for a month as well: with a start on 15 March a
    // monthly tenant has no billable period on the 10th and the whole of March from the 15th.
    if (!start || today < *start)
        return;
    if (tenant.period == RentPeriod::Month) {
        // The start month is billed whole; only the most recent 400 count.
        const QDate first = std::max(firstOfMonth(*start), firstOfMonth(today).addMonths(-(kMaxBillable - 1)));
        for (QDate cursor = firstOfMonth(today); cursor >= first; cursor = cursor.addMonths(-1))
            if (!visit(cursor))
                return;
        return;
    }
    int taken = 0;
    // Closed days do not use up the limit: with Sundays closed, 400 open days reach back about 467
    // calendar days.
    for (QDate cursor = today; cursor >= *start && taken < kMaxBillable; cursor = cursor.addDays(-1))
        if (!closed.isClosed(cursor)) {
            ++taken;
            if (!visit(cursor))
                return;
        }
}

// A period key as a number, for the day's figures: a day key its Julian day, a month key
// minus (year x 12 + month); none for a text that is no key in its written form.
std::optional<qint64> periodNumber(const QString &key)
{
    auto digits = [&](int from, int n) {
        int v = 0;
        for (int i = from; i < from + n; ++i) {
            const char16_t c = key[i].unicode();
            if (c < u'0' || c > u'9')
                return -1;
            v = v * 10 + (c - u'0');
        }
        return v;
    };
    if ((key.size() != 10 && key.size() != 7) || key[4] != u'-')
        return std::nullopt;
    const int y = digits(0, 4), m = digits(5, 2);
    if (y < 0 || m < 1 || m > 12)
        return std::nullopt;
    // Months are negative and days of present-day years positive, so the two kinds do not meet in
    // one set: "2025-03" gives -(2025 x 12 + 3) = -24303, "2025-03-07" gives 2460742.
    if (key.size() == 7)
        return -(qint64(y) * 12 + m);
    const int d = key[7] == u'-' ? digits(8, 2) : -1;
    // A day that does not exist is refused here, not carried over as in parseDayKey. dayKey builds
    // no such text from a valid date, so the comparison by text in duePeriods would not match it
    // either.
    if (d < 1 || !QDate::isValid(y, m, d))
        return std::nullopt;
    return QDate(y, m, d).toJulianDay();
}

// Has to give the same number as the text form above for the same period, or RentOverview::of
// would count paid periods as owed.
qint64 periodNumber(const Tenant &tenant, const QDate &first)
{
    return tenant.period == RentPeriod::Month ? -(qint64(first.year()) * 12 + first.month()) : first.toJulianDay();
}

} // namespace

QStringList billablePeriods(const Tenant &tenant, const QDateTime &now, const RentClosed &closed)
{
    QStringList keys;
    const bool monthly = tenant.period == RentPeriod::Month;
    walkBillable(tenant, now.date(), closed, [&](const QDate &first) {
        keys.append(monthly ? monthKey(first) : dayKey(first));
        return true;
    });
    // The walk runs newest first so that its limit keeps the recent periods; the list is handed
    // out oldest first.
    std::reverse(keys.begin(), keys.end());
    return keys;
}

// A set, so a period on two receipts counts once. It can hold day and month keys together when a
// tenant's period was changed; the two forms differ in length and never match each other.
QSet<QString> paidPeriods(const QString &tenantId, const std::vector<RentPayment> &payments)
{
    QSet<QString> paid;
    for (const RentPayment &p : payments)
        if (!p.voided && p.tenantId == tenantId)
            for (const QString &k : p.periods)
                paid.insert(k);
    return paid;
}

QStringList duePeriods(const Tenant &tenant, const QSet<QString> &paid, const QDateTime &now,
                       const RentClosed &closed)
{
    QStringList due;
    if (!tenant.active)
        return due;
    for (const QString &k : billablePeriods(tenant, now, closed))
        if (!paid.contains(k))
            due.append(k);
    return due;
}

QStringList duePeriods(const Tenant &tenant, const std::vector<RentPayment> &payments, const QDateTime &now,
                       const RentClosed &closed)
{
    if (!tenant.active)
        return {};
    return duePeriods(tenant, paidPeriods(tenant.id, payments), now, closed);
}

QStringList advancePeriods(const Tenant &tenant, const std::vector<RentPayment> &payments, const QDateTime &now,
                           int count, const RentClosed &closed)
{
    QStringList keys;
    if (count <= 0)
        return keys;
    const QSet<QString> paid = paidPeriods(tenant.id, payments);
    const QDate today = now.date();
    // Nothing is paid ahead for a time before the rent starts.
    const std::optional<QDate> start = parseDayKey(tenant.start);
    if (tenant.period == RentPeriod::Month) {
        QDate cursor = firstOfMonth(today).addMonths(1);
        // A rent that starts later moves the search to its first month, so the steps are not spent
        // on months before it.
        if (start && firstOfMonth(*start) > cursor)
            cursor = firstOfMonth(*start);
        for (int i = 0; i < kAheadMonths && keys.size() < count; ++i, cursor = cursor.addMonths(1)) {
            const QString k = monthKey(cursor);
            if (!paid.contains(k))
                keys.append(k);
        }
        return keys;
    }
    QDate cursor = today.addDays(1);
    if (start && *start > cursor)
        cursor = *start;
    // On Friday 2025-03-07 with Sundays closed and the 8th paid, a count of 2 gives the 10th and
    // the 11th. Paid and closed days use up steps of the search but not the count, so fewer than
    // `count` keys can come back.
    for (int i = 0; i < kAheadDays && keys.size() < count; ++i, cursor = cursor.addDays(1)) {
        if (closed.isClosed(cursor))
            continue;
        const QString k = dayKey(cursor);
        if (!paid.contains(k))
            keys.append(k);
    }
    return keys;
}

// The first test that holds decides: a paid period stays Paid even before the start, on a closing
// day or in the future. For a monthly tenant the date, the start and today are moved to the first
// of their months, so that the start month itself is not Before. When the start cannot be parsed,
// the Before test is skipped.
RentDay dayStatus(const Tenant &tenant, const QDate &date, const QSet<QString> &paid, const QDate &today,
                  const RentClosed &closed)
{
    if (paid.contains(cellKey(tenant, date)))
        return RentDay::Paid;
    const bool monthly = tenant.period == RentPeriod::Month;
    const QDate start = parseDayKey(tenant.start).value_or(QDate());
    const QDate d = monthly ? firstOfMonth(date) : date;
    const QDate s = monthly && start.isValid() ? firstOfMonth(start) : start;
    const QDate t = monthly ? firstOfMonth(today) : today;
    if (s.isValid() && d < s)
        return RentDay::Before;
    if (!monthly && closed.isClosed(date))
        return RentDay::Closed;
    if (d > t)
        return RentDay::Future;
    return RentDay::Due;
}

// One pass over the receipts gathers today's takings and the paid periods, then one over the
// tenants counts what the active ones owe. Today's takings include receipts of inactive tenants.
RentOverview RentOverview::of(const std::vector<Tenant> &tenants, const std::vector<RentPayment> &payments,
                              const QDateTime &now, const RentClosed &closed)
{
    RentOverview o;
    const QDate today = now.date();
    QSet<QString> paidBy;
    QSet<QString> countedToday;
    // One paid set per tenant from one pass over the receipts, its keys as numbers: hashing
    // texts cost more than all the rest of the figures.
    QHash<QString, QSet<qint64>> paid;
    // Today's local bounds once: a time-zone conversion per receipt would cost as much.
    const qint64 dayBegins = today.startOfDay().toMSecsSinceEpoch();
    const qint64 dayEnds = today.addDays(1).startOfDay().toMSecsSinceEpoch();
    QSet<qint64> *keys = nullptr;
    QString lastTenant;
    for (const RentPayment &p : payments) {
        if (p.voided)
            continue;
        if (p.ms >= dayBegins && p.ms < dayEnds) {
            // A period on two receipts (collected on two devices at once) is charged once:
            // its one sale, and its one share of today's figure.
            qsizetype fresh = 0;
            for (const QString &k : p.periods) {
                const QString key = p.tenantId + u'\n' + k;
                if (!countedToday.contains(key)) {
                    countedToday.insert(key);
                    ++fresh;
                }
            }
            // A 30,000 receipt for three days, one of them already counted, adds 30,000 / 3 x 2 =
            // 20,000. A receipt without periods has 0 fresh of 0 and adds its whole amount, which
            // also keeps the division away from zero.
            o.collectedToday += fresh == p.periods.size() ? p.amount : p.amount / p.periods.size() * fresh;
            paidBy.insert(p.tenantId);
        }
        // A tenant's receipts mostly come one after another: the last set is reused.
        if (!keys || lastTenant != p.tenantId) {
            // Adding a tenant to the hash can move its contents, so the pointer is kept only while
            // the tenant stays the same and is fetched again on a change.
            lastTenant = p.tenantId;
            keys = &paid[p.tenantId];
        }
        for (const QString &k : p.periods)
            if (const auto n = periodNumber(k))
                keys->insert(*n);
    }
    o.paidToday = paidBy.size();
    const QSet<qint64> none;
    for (const Tenant &t : tenants) {
        if (!t.active)
            continue;
        ++o.activeTenants;
        const auto it = paid.constFind(t.id);
        // `none` stands in for a tenant without receipts, so the lookup neither copies a set nor
        // adds one to the hash.
        const QSet<qint64> &mine = it == paid.constEnd() ? none : *it;
        qint64 due = 0;
        walkBillable(t, today, closed, [&](const QDate &first) {
            due += mine.contains(periodNumber(t, first)) ? 0 : 1;
            return true;
        });
        o.outstanding += t.rate * due;
    }
    return o;
}

// Stall, name and the word for the unit come from `tenant`, not from the copies kept in the
// payment; the number, time, periods and amount are the payment's.
QString rentReceiptText(const QString &currencyWord, const RentPayment &payment, const QString &shopName,
                        const Tenant &tenant)
{
    QStringList lines;
    lines << QStringLiteral("🧾 ໃບຮັບເງິນຄ່າເຊົ່າ — ") + shopName;
    lines << QStringLiteral("ເລກທີ ") + payment.receiptNo() + QStringLiteral(" · ")
                    + QDateTime::fromMSecsSinceEpoch(payment.ms).toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    QString stall = QStringLiteral("ແຜງ/ຫ້ອງ: ") + tenant.stall;
    if (!tenant.name.isEmpty())
        stall += QStringLiteral(" (") + tenant.name + u')';
    lines << stall;
    lines << QStringLiteral("ງວດ: ") + periodsSummary(tenant, payment.periods);
    lines << QStringLiteral("ຍອດ: ") + svcMoney(payment.amount) + u' ' + currencyWord + QStringLiteral(" · ")
                    + (payment.method == u"Transfer" ? QStringLiteral("ໂອນ/QR") : QStringLiteral("ເງິນສົດ"));
    if (!payment.by.isEmpty())
        lines << QStringLiteral("ຜູ້ຮັບ: ") + payment.by;
    lines << QStringLiteral("ຂອບໃຈ 🙏");
    return lines.join(u'\n');
}

// --- The sheets' drafts (rent_drafts.h) ---------------------------------------------------

TenantDraft TenantDraft::of(const std::optional<Tenant> &tenant, const QDateTime &now, QSet<QString> takenStalls)
{
    TenantDraft d;
    d.editing = tenant;
    d.takenStalls = std::move(takenStalls);
    if (!tenant) {
        d.start = dayKey(now.date());
        return d;
    }
    d.stall = tenant->stall;
    d.name = tenant->name;
    d.note = tenant->note;
    d.phone = tenant->phone;
    d.rateText = tenant->rate >= 1 ? groupThousands(QString::number(tenant->rate)) : QString();
    d.period = tenant->period;
    d.start = tenant->start;
    d.active = tenant->active;
    return d;
}

QString TenantDraft::title() const
{
    return editing ? QStringLiteral("ແກ້ແຜງ ") + editing->stall : QStringLiteral("ເພີ່ມແຜງ / ຜູ້ເຊົ່າ");
}

QString TenantDraft::rateLabel() const
{
    return period == RentPeriod::Month ? QStringLiteral("ຄ່າເຊົ່າ / ເດືອນ") : QStringLiteral("ຄ່າເຊົ່າ / ມື້");
}

qint64 TenantDraft::rate() const
{
    // Text that is not a number becomes 0, which save refuses together with negative rents.
    return tryParseInt(rateText.trimmed().remove(u',')).value_or(0);
}

// The trimmed stall is both compared and stored. The comparison is exact, so a1 and A1 are
// different stalls. A failed check returns at once and leaves the typed fields as they are for
// another try.
std::optional<Tenant> TenantDraft::save(qint64 nowMs)
{
    const QString s = stall.trimmed();
    const qint64 r = rate();
    if (s.isEmpty()) {
        error = QStringLiteral("ໃສ່ເລກແຜງ/ຫ້ອງ");
        return std::nullopt;
    }
    if (takenStalls.contains(s)) {
        error = QStringLiteral("ມີແຜງ \"%1\" ແລ້ວ").arg(s);
        return std::nullopt;
    }
    if (r <= 0) {
        error = QStringLiteral("ໃສ່ຄ່າເຊົ່າ");
        return std::nullopt;
    }
    error.clear();
    Tenant base;
    // Editing starts from the existing tenant and so keeps the id that its receipts refer to.
    if (editing)
        base = *editing;
    else
        base.id = QStringLiteral("tn") + QString::number(nowMs, 36);
    // The initializers have to follow the order in which TenantChanges declares its fields. A new
    // tenant is stored as active whatever the draft says.
    return base.copyWith({.stall = s,
                          .name = name.trimmed(),
                          .phone = phone.trimmed(),
                          .rate = r,
                          .period = period,
                          .start = start,
                          .active = editing ? active : true,
                          .note = note.trimmed()});
}

QString ClosedDraft::weekdayLabel(int weekday)
{
    static const QStringList names{QStringLiteral("ຈັນ"), QStringLiteral("ອັງຄານ"), QStringLiteral("ພຸດ"),
                                   QStringLiteral("ພະຫັດ"), QStringLiteral("ສຸກ"), QStringLiteral("ເສົາ"),
                                   QStringLiteral("ອາທິດ")};
    return names[std::clamp(weekday, 1, 7) - 1];
}

void ClosedDraft::toggleWeekday(int weekday)
{
    if (weekday < 1 || weekday > 7)
        return;
    // erase returns how many entries it removed, so 0 means that the weekday was not set and is
    // added now.
    if (!weekdays.erase(weekday))
        weekdays.insert(weekday);
}

} // namespace core
