// Rent records, closing days, the periods a tenant owes and the day's figures. Local dates
// (the tests run in Asia/Vientiane).

#include "core/rent/rent_periods.h"

#include <gtest/gtest.h>

namespace {

using base::Json;
using core::RentClosed;
using core::RentDay;
using core::RentPayment;
using core::RentPeriod;
using core::Tenant;

// Checks how rent periods are worked out and what is built on them. A tenant's start and the
// current moment give the billable periods, valid receipts are taken away to leave the due ones,
// and the overview multiplies those by the rate. Advance periods, calendar states, stored JSON and
// receipt texts are tested beside them. Periods are text keys, a day as 2025-03-05 and a month as
// 2025-03, and a key counts only for a tenant of the matching kind. Times given here are local.
QDateTime rentAt(const char *isoLocal)
{
    return QDateTime::fromString(QString::fromLatin1(isoLocal), Qt::ISODate);
}

Tenant tenant(RentPeriod period, const QString &start, const QString &id = QStringLiteral("tn1"))
{
    Tenant t;
    t.id = id;
    t.stall = QStringLiteral("A1");
    t.name = QStringLiteral("ນາງ ແກ້ວ");
    t.rate = 15000;
    t.period = period;
    t.start = start;
    return t;
}

// Receipts made without a time share the id rp0, and the amount is left unset. Tests that look at
// the id or the money must fill these in themselves.
RentPayment paid(const QString &tenantId, QStringList keys, qint64 ms = 0, bool voided = false)
{
    RentPayment p;
    p.id = QStringLiteral("rp%1").arg(ms);
    p.tenantId = tenantId;
    p.periods = std::move(keys);
    p.ms = ms;
    p.voided = voided;
    return p;
}

RentClosed sundays()
{
    RentClosed c;
    c.weekdays = {7};
    return c;
}

TEST(RentPeriods, BillableWindows)
{
    const RentClosed none;
    // The start month is billed whole, though the tenant came on the 15th, and the current month
    // counts from its beginning.
    EXPECT_EQ(core::billablePeriods(tenant(RentPeriod::Month, "2025-01-15"), rentAt("2025-03-02T09:00"), none),
              (QStringList{"2025-01", "2025-02", "2025-03"}));
    // 2025-03-09 is a Sunday: a daily tenant starting that day owes nothing for it.
    EXPECT_TRUE(core::billablePeriods(tenant(RentPeriod::Day, "2025-03-09"), rentAt("2025-03-09T10:00"), sundays()).isEmpty());
    // A start date after today gives an empty list.
    EXPECT_TRUE(core::billablePeriods(tenant(RentPeriod::Day, "2025-03-10"), rentAt("2025-03-09T10:00"), none).isEmpty());

    const QDateTime now = rentAt("2025-06-30T12:00");
    // From 499 days ago to today is 500 days, and the list keeps the latest 400, so the oldest key
    // is 399 days back. The oldest ones are cut, never today.
    const QStringList days =
            core::billablePeriods(tenant(RentPeriod::Day, core::dayKey(now.date().addDays(-499))), now, none);
    ASSERT_EQ(days.size(), 400);
    EXPECT_EQ(days.first(), core::dayKey(now.date().addDays(-399)));
    EXPECT_EQ(days.last(), "2025-06-30");
    // June 1985 to June 2025 is 481 months; the same limit of 400 applies and leaves March 1992 as
    // the first.
    const QStringList months = core::billablePeriods(tenant(RentPeriod::Month, "1985-06-30"), now, none);
    ASSERT_EQ(months.size(), 400);
    EXPECT_EQ(months.last(), "2025-06");
    EXPECT_EQ(months.first(), core::monthKey(now.date().addMonths(-399)));
}

TEST(RentPeriods, ClosingDaysAreNeitherBilledNorDueNorAhead)
{
    const Tenant t = tenant(RentPeriod::Day, "2025-03-01");
    const QDateTime now = rentAt("2025-03-20T08:00");
    const RentClosed closed = sundays();
    auto noSunday = [](const QStringList &keys) {
        for (const QString &k : keys)
            if (core::parseDayKey(k)->dayOfWeek() == 7)
                return false;
        // An empty list must fail, otherwise a function that returned nothing would pass these
        // checks.
        return !keys.isEmpty();
    };
    EXPECT_TRUE(noSunday(core::billablePeriods(t, now, closed)));
    EXPECT_TRUE(noSunday(core::duePeriods(t, std::vector<RentPayment>{}, now, closed)));
    EXPECT_TRUE(noSunday(core::advancePeriods(t, {}, now, 10, closed)));
    // 12 March 2025 is a Wednesday, so it is due under the weekday rule alone and drops out once
    // the single date is added. Dates add to the closed weekdays.
    RentClosed festival = closed;
    festival.dates = {"2025-03-12"};
    EXPECT_TRUE(core::duePeriods(t, std::vector<RentPayment>{}, now, closed).contains("2025-03-12"));
    EXPECT_FALSE(core::duePeriods(t, std::vector<RentPayment>{}, now, festival).contains("2025-03-12"));
}

TEST(RentPeriods, PaymentsVoidsAndTheKindOfKeys)
{
    const QDateTime now = rentAt("2025-03-02T09:00");
    const Tenant monthly = tenant(RentPeriod::Month, "2025-01-15");
    // Only the first receipt covers anything for tn1: the second belongs to another tenant and the
    // third is voided. That leaves March due.
    std::vector<RentPayment> payments{paid("tn1", {"2025-01", "2025-02"}), paid("other", {"2025-03"}),
                                      paid("tn1", {"2025-03"}, 5, true)};
    EXPECT_EQ(core::duePeriods(monthly, payments, now, {}), (QStringList{"2025-03"})); // the voided one is due again
    // An inactive tenant owes nothing but can still pay ahead. Advance periods begin after the
    // current one, hence April although March is unpaid.
    Tenant gone = monthly;
    gone.active = false;
    EXPECT_TRUE(core::duePeriods(gone, payments, now, {}).isEmpty());
    EXPECT_EQ(core::advancePeriods(gone, payments, now, 1, {}), (QStringList{"2025-04"}));

    // Days paid while daily cover nothing once the tenant is monthly.
    const Tenant daily = tenant(RentPeriod::Day, "2025-02-27");
    const std::vector<RentPayment> days{paid("tn1", {"2025-02-27", "2025-02-28", "2025-03-01", "2025-03-02"})};
    EXPECT_TRUE(core::duePeriods(daily, days, now, {}).isEmpty());
    // The day keys do not match month keys, so both months since the start of 27 February are owed
    // again.
    EXPECT_EQ(core::duePeriods(daily.copyWith({.period = RentPeriod::Month}), days, now, {}),
              (QStringList{"2025-02", "2025-03"}));

    // April is already paid, so the three months ahead are counted from May. Paid periods are
    // skipped and do not use up the count.
    const std::vector<RentPayment> ahead{paid("tn1", {"2025-01", "2025-02", "2025-03", "2025-04"})};
    EXPECT_EQ(core::advancePeriods(monthly, ahead, now, 3, {}), (QStringList{"2025-05", "2025-06", "2025-07"}));
}

TEST(RentPeriods, AheadNeverBeforeTheStart)
{
    const QDateTime now = rentAt("2025-03-02T09:00");
    // When the start lies in the future, the list begins with the start period itself; for a start
    // long past, as in the last check, it begins with tomorrow.
    EXPECT_EQ(core::advancePeriods(tenant(RentPeriod::Day, "2025-03-07"), {}, now, 2, {}),
              (QStringList{"2025-03-07", "2025-03-08"}));
    EXPECT_EQ(core::advancePeriods(tenant(RentPeriod::Month, "2025-06-20"), {}, now, 2, {}),
              (QStringList{"2025-06", "2025-07"}));
    EXPECT_EQ(core::advancePeriods(tenant(RentPeriod::Day, "2025-01-01"), {}, now, 2, {}),
              (QStringList{"2025-03-03", "2025-03-04"}));
}

TEST(RentPeriods, CellStatesInTheirOrder)
{
    const Tenant daily = tenant(RentPeriod::Day, "2025-03-05");
    const QDate today(2025, 3, 12);
    // Two of these are Sundays, 2 and 9 March, and the first also lies before the start.
    const QSet<QString> paidKeys{"2025-03-02", "2025-03-09", "2025-03-06"};
    struct Case
    {
        QDate date;
        RentDay want;
    };
    // Paid is decided first, whatever the day is. 16 March is a Sunday still to come and reads
    // Closed, so closing days are decided ahead of Future. Today itself is Due, not Future.
    for (const Case &c : {Case{QDate(2025, 3, 2), RentDay::Paid}, // paid before the start is still paid
                          Case{QDate(2025, 3, 9), RentDay::Paid}, // and on a closing day
                          Case{QDate(2025, 3, 4), RentDay::Before}, Case{QDate(2025, 3, 16), RentDay::Closed},
                          Case{QDate(2025, 3, 13), RentDay::Future}, Case{QDate(2025, 3, 12), RentDay::Due},
                          Case{QDate(2025, 3, 6), RentDay::Paid}, Case{QDate(2025, 3, 7), RentDay::Due}})
        EXPECT_EQ(core::dayStatus(daily, c.date, paidKeys, today, sundays()), c.want) << c.date.toString().toStdString();
    const Tenant monthly = tenant(RentPeriod::Month, "2025-03-20");
    EXPECT_EQ(core::dayStatus(monthly, QDate(2025, 3, 1), {}, today, sundays()), RentDay::Due); // compared by month
    // One day before March is already another month, so it falls before the start.
    EXPECT_EQ(core::dayStatus(monthly, QDate(2025, 2, 28), {}, today, sundays()), RentDay::Before);
    EXPECT_EQ(core::dayStatus(monthly, QDate(2025, 4, 1), {"2025-04"}, today, {}), RentDay::Paid);
    EXPECT_EQ(core::dayStatus(monthly, QDate(2025, 4, 1), {}, today, {}), RentDay::Future);
}

TEST(RentOverviewFigures, TodayOutstandingAndActive)
{
    const QDateTime now = rentAt("2025-03-02T09:00");
    // This and the next time are ten minutes apart across local midnight. At UTC+7 both fall on 1
    // March in UTC, so the figures have to split them by the local day.
    const qint64 justAfterMidnight = rentAt("2025-03-02T00:05").toMSecsSinceEpoch();
    const qint64 lateYesterday = rentAt("2025-03-01T23:55").toMSecsSinceEpoch();
    Tenant a = tenant(RentPeriod::Month, "2025-01-15", "a");
    Tenant b = tenant(RentPeriod::Day, "2025-03-01", "b");
    Tenant c = tenant(RentPeriod::Day, "2025-01-01", "c");
    c.active = false;
    // Tenant a pays twice today, which is 30,000 collected but one tenant paid. The first receipt
    // of b belongs to yesterday, and the second is voided, so it brings in no money and leaves its
    // day owed.
    std::vector<RentPayment> payments{paid("a", {"2025-01"}, justAfterMidnight), paid("a", {"2025-02"}, justAfterMidnight),
                                      paid("b", {"2025-03-01"}, lateYesterday), paid("b", {"2025-03-02"}, justAfterMidnight, true)};
    payments[0].amount = 15000;
    payments[1].amount = 15000;
    payments[2].amount = 15000;
    payments[3].amount = 15000;
    const auto o = core::RentOverview::of({a, b, c}, payments, now, {});
    EXPECT_EQ(o.collectedToday, 30000);
    EXPECT_EQ(o.paidToday, 1);
    EXPECT_EQ(o.activeTenants, 2);
    EXPECT_EQ(o.outstanding, 15000 /* a: 2025-03 */ + 15000 /* b: 2025-03-02, its receipt voided */);
}

TEST(RentRecords, JsonOfTenantsPaymentsAndClosingDays)
{
    const Tenant t = tenant(RentPeriod::Day, "2025-03-05");
    const Json j = t.toJson();
    // Fields at their default are left out of the stored record, so a missing active has to read
    // back as true.
    for (const char *absent : {"phone", "active", "note"})
        EXPECT_FALSE(j.contains(absent)) << absent;
    // The stored order of members is part of the check, so the walk collects the keys as they
    // come.
    std::vector<std::string> order;
    for (auto it = j.begin(); it != j.end(); ++it)
        order.push_back(it.key());
    EXPECT_EQ(order, (std::vector<std::string>{"id", "stall", "name", "rate", "period", "start"}));
    EXPECT_EQ(Tenant::fromJson(j), t);
    Tenant full = t.copyWith({.phone = QStringLiteral("020 555"), .active = false, .note = QStringLiteral("ຜັກ")});
    EXPECT_EQ(full.id, t.id);
    EXPECT_EQ(Tenant::fromJson(full.toJson()), full);
    EXPECT_EQ(full.toJson()["active"], false);
    Json odd = j;
    // Fields that can be repaired do not cost the record: the stall is trimmed and 1499.5 is
    // rounded to 1500. A period text that is not recognised reads as Day, and an active that is
    // not a boolean reads as true.
    odd["stall"] = "  B7 ";
    odd["rate"] = 1499.5;
    odd["period"] = "Month";
    odd["active"] = "no";
    const auto read = Tenant::fromJson(odd);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->stall, "B7");
    EXPECT_EQ(read->rate, 1500);
    EXPECT_EQ(read->period, RentPeriod::Day);
    EXPECT_TRUE(read->active);
    // Without an id, a stall or a start in the day-key form there is no usable tenant, so reading
    // gives nothing instead of a default.
    for (const auto &[key, value] : std::vector<std::pair<const char *, Json>>{
                 {"id", ""}, {"stall", "  "}, {"start", "05/03/2025"}, {"start", nullptr}}) {
        Json bad = j;
        bad[key] = value;
        EXPECT_FALSE(Tenant::fromJson(bad)) << key;
    }

    RentPayment p = paid("tn1", {"2025-03"}, 1741337400123);
    p.id = QStringLiteral("rpm7x2k9abc");
    p.amount = 15000;
    p.method = QStringLiteral("Transfer");
    p.saleId = QStringLiteral("RNT-rpm7x2k9abc");
    EXPECT_EQ(RentPayment::fromJson(p.toJson()), p);
    EXPECT_FALSE(p.toJson().contains("voided"));
    EXPECT_FALSE(p.toJson().contains("by"));
    Json pj = p.toJson();
    // An unknown method reads as Cash, and a voided that is not a boolean counts as not voided,
    // even with voidBy filled in. The missing tenantId below does refuse the receipt.
    pj["method"] = "QR";
    pj["voided"] = "yes";
    pj["voidBy"] = "Som";
    EXPECT_EQ(RentPayment::fromJson(pj)->method, "Cash");
    EXPECT_FALSE(RentPayment::fromJson(pj)->voided);
    pj.erase("tenantId");
    EXPECT_FALSE(RentPayment::fromJson(pj));
    // The printed number is R and the last six characters of the id in capitals: k1abx9 gives
    // RK1ABX9.
    const QString no = RentPayment{.id = QStringLiteral("rplz3k1abx9")}.receiptNo();
    EXPECT_EQ(no, "RK1ABX9");

    const RentClosed c = RentClosed::fromJson(
            Json{{"weekdays", Json::array({0, 3, 7, 8, "2", 3.9})}, {"dates", Json::array({"2025-04-13", "13/04/2025", 5})}});
    // 0 and 8 lie outside the weekdays 1 to 7 and the text "2" is not a number, so all three are
    // dropped; 3.9 adds no further day. The date in another form and the bare number go the same
    // way.
    EXPECT_EQ(c.weekdays, (std::set<int>{3, 7}));
    EXPECT_EQ(c.dates, (std::set<QString>{"2025-04-13"}));
    EXPECT_EQ(c.toJson(), (Json{{"weekdays", Json::array({3, 7})}, {"dates", Json::array({"2025-04-13"})}}));
    EXPECT_TRUE(c.isClosed(QDate(2025, 4, 13)));
    EXPECT_TRUE(c.isClosed(QDate(2025, 4, 9))); // a Wednesday
    EXPECT_FALSE(c.isClosed(QDate(2025, 4, 10)));
    // A value that is no object reads as no closing days at all.
    EXPECT_EQ(RentClosed::fromJson(Json("x")), RentClosed());
}

TEST(RentTexts, LineNameAndReceipt)
{
    Tenant t = tenant(RentPeriod::Month, "2025-01-01");
    EXPECT_EQ(core::rentLineName(t, {"2025-03"}), "ຄ່າເຊົ່າ A1 · ນາງ ແກ້ວ · ມີນາ 2025");
    // The months are out of order on purpose: the text must still run from January to March and
    // count three.
    RentPayment p = paid("tn1", {"2025-01", "2025-03", "2025-02"}, rentAt("2025-03-07T14:30").toMSecsSinceEpoch());
    p.id = QStringLiteral("rpm7x2k9abc");
    p.amount = 45000;
    p.by = QStringLiteral("ສົມ");
    // The receipt carries an older name, and the text must print the one of the tenant passed in.
    p.name = QStringLiteral("old name");
    EXPECT_EQ(core::rentReceiptText(QStringLiteral("ກີບ"), p, QStringLiteral("ຕະຫຼາດເຊົ້າ"), t),
              QStringLiteral("🧾 ໃບຮັບເງິນຄ່າເຊົ່າ — ຕະຫຼາດເຊົ້າ\n"
                             "ເລກທີ R2K9ABC · 07/03/2025 14:30\n"
                             "ແຜງ/ຫ້ອງ: A1 (ນາງ ແກ້ວ)\n"
                             "ງວດ: ມັງກອນ 2025 – ມີນາ 2025 (3 ເດືອນ)\n"
                             "ຍອດ: 45,000 ກີບ · ເງິນສົດ\n"
                             "ຜູ້ຮັບ: ສົມ\n"
                             "ຂອບໃຈ 🙏"));
    // An empty name takes its brackets with it, and an empty collector takes the whole line, so
    // the thanks follow straight after the payment method.
    t.name.clear();
    p.by.clear();
    p.method = QStringLiteral("Transfer");
    const QString text = core::rentReceiptText(QStringLiteral("ກີບ"), p, QStringLiteral("S"), t);
    EXPECT_TRUE(text.contains(QStringLiteral("\nແຜງ/ຫ້ອງ: A1\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("· ໂອນ/QR\nຂອບໃຈ")));
}

} // namespace

namespace {

// The figures count what duePeriods lists, whatever form the paid keys have.
TEST(RentOverviewFigures, OutstandingAgreesWithDuePeriods)
{
    const QDateTime now = rentAt("2025-03-20T09:00");
    // 12 March is closed by date on top of the Sundays, so it is not owed although tenant x has
    // paid it.
    RentClosed closed = sundays();
    closed.dates = {"2025-03-12"};
    std::vector<Tenant> tenants{tenant(RentPeriod::Day, "2025-02-01", "d"), tenant(RentPeriod::Month, "2024-11-30", "m"),
                                tenant(RentPeriod::Day, "2025-03-10", "x")};
    // With a different rate for the monthly tenant, a period counted for the wrong tenant changes
    // the sum.
    tenants[1].rate = 300000;
    // Several keys must cover nothing: an unpadded 2025-2-05 or 2025-1, the impossible 2025-02-30,
    // and keys of the other kind, such as 2025-03 for a daily tenant. The voided receipt leaves 18
    // March owed.
    const std::vector<RentPayment> payments{
            paid("d", {"2025-02-03", "2025-02-04", "2025-2-05", "2025-02-30", "2025-03"}),
            paid("m", {"2024-11", "2025-01", "2025-03-01", "2025-1"}), paid("x", {"2025-03-11", "2025-03-12"}),
            paid("d", {"2025-03-18"}, 0, true)};
    // The expected sum is built from duePeriods tenant by tenant, so the overview is held to that
    // list and not to a figure worked out by hand.
    qint64 expected = 0;
    for (const Tenant &t : tenants)
        expected += t.rate * core::duePeriods(t, payments, now, closed).size();
    EXPECT_EQ(core::RentOverview::of(tenants, payments, now, closed).outstanding, expected);
    // Guards against agreement at zero, which would prove nothing.
    EXPECT_GT(expected, 0);
}

} // namespace
