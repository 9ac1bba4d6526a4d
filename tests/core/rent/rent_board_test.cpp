// The rent screen's rules: stall order, tabs, row lines, new receipts and the collection sheet.

#include "core/rent/rent_board.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

using core::RentBucket;
using core::RentClosed;
using core::RentCollectState;
using core::RentDay;
using core::RentPayment;
using core::RentPeriod;
using core::Tenant;

// Checks the rules of the rent screen with fixed local times, so no result depends on the clock.
// The row test follows the path a row takes: the owed periods come first, then the bucket drawn
// from them, then the paid line, and last the status and button texts built from these. The sheet
// tests open a collection state from a tenant, receipts, closing days and a moment, then change it
// through its switches and steps and read back picks, totals and calendar cells. Times are ISO
// text without an offset, so they are read as local time.
QDateTime boardAt(const char *isoLocal) { return QDateTime::fromString(QString::fromLatin1(isoLocal), Qt::ISODate); }

// The id is the tenantId that boardPaid writes, so receipts from that helper count for this
// tenant. Change one and the other must follow.
Tenant boardTenant(RentPeriod period, const char *start, qint64 rate = 10000)
{
    Tenant t;
    t.id = QStringLiteral("tn1");
    t.stall = QStringLiteral("A1");
    t.name = QStringLiteral("ແກ້ວ");
    t.rate = rate;
    t.period = period;
    t.start = QString::fromLatin1(start);
    return t;
}

RentPayment boardPaid(QStringList keys, const char *whenLocal, bool voided = false)
{
    RentPayment p;
    // The id takes the number of keys, so it has to be built before the list is moved away below.
    // Receipts with equally many keys and the same time text get the same id.
    p.id = QStringLiteral("rp") + QString::number(keys.size()) + QString::fromLatin1(whenLocal);
    p.tenantId = QStringLiteral("tn1");
    p.periods = std::move(keys);
    p.ms = boardAt(whenLocal).toMSecsSinceEpoch();
    p.by = QStringLiteral("Noy");
    p.voided = voided;
    return p;
}

TEST(RentBoard, StallOrderIsNatural)
{
    std::vector<Tenant> ts;
    // Digit runs compare as numbers, so A2 comes before A10. A02x ties with A2a on the number 2
    // and the letters decide, a before x. A stall that is the beginning of another comes first, as
    // with A2 and A2a, or B and B1.
    for (const char *s : {"A10", "A2", "B", "B1", "3", "A02x", "A2a"}) {
        Tenant t;
        t.stall = QString::fromLatin1(s);
        ts.push_back(t);
    }
    core::sortByStall(ts);
    QStringList order;
    for (const Tenant &t : ts)
        order << t.stall;
    EXPECT_EQ(order.join(u' '), QStringLiteral("3 A2 A2a A02x A10 B B1"));
    EXPECT_EQ(core::stallCompare(QStringLiteral("A10"), QStringLiteral("B1")), -1);
    EXPECT_EQ(core::stallCompare(QStringLiteral("B"), QStringLiteral("B")), 0);
    // The digit run is too long for a 64-bit integer, yet it must still rank above 5 and not wrap
    // or fall back to zero.
    EXPECT_GT(core::stallCompare(QStringLiteral("A99999999999999999999999"), QStringLiteral("A5")), 0);
}

TEST(RentBoard, BucketsAndRowLines)
{
    const QDateTime now = boardAt("2025-03-05T10:00:00");
    struct Case
    {
        const char *name;
        Tenant tenant;
        std::vector<RentPayment> payments;
        RentClosed closed;
        RentBucket bucket;
        const char *status;
        const char *button;
    };
    RentClosed wednesday;
    wednesday.weekdays = {3}; // 2025-03-05 is a Wednesday
    // The first case separates two sums: from 4 March two days are due, the status counts the one
    // older day (10,000) and the button asks for both (20,000). With just the current period due,
    // the button carries no amount, and with nothing due it is empty. The two daily receipts for 5
    // March differ in when they were taken: on the day itself the line shows time and collector, a
    // day earlier it says paid ahead.
    const std::vector<Case> cases = {
            {"daily owing yesterday and today", boardTenant(RentPeriod::Day, "2025-03-04"), {}, {},
             RentBucket::Arrears, "ຄ້າງ 1 ມື້ · 10,000", "ເກັບ 20,000"},
            {"monthly owing this month", boardTenant(RentPeriod::Month, "2025-03-01", 300000), {}, {},
             RentBucket::Unpaid, "ເດືອນລະ 300,000", "ເກັບ"},
            {"monthly paid now and two ahead", boardTenant(RentPeriod::Month, "2025-03-01", 300000),
             {boardPaid({"2025-03", "2025-04", "2025-05"}, "2025-03-05T08:00:00")}, {}, RentBucket::Paid,
             "ເດືອນລະ 300,000 · ຈ່າຍຮອດ 31 ພຶດສະພາ", ""},
            {"closing day, no older debt", boardTenant(RentPeriod::Day, "2025-03-05"), {}, wednesday,
             RentBucket::Paid, "ມື້ນີ້ຕະຫຼາດປິດ", ""},
            {"paid today", boardTenant(RentPeriod::Day, "2025-03-05"),
             {boardPaid({"2025-03-05"}, "2025-03-05T09:07:00")}, {}, RentBucket::Paid, "ເກັບແລ້ວ 09:07 · Noy", ""},
            {"paid ahead earlier", boardTenant(RentPeriod::Day, "2025-03-05"),
             {boardPaid({"2025-03-05"}, "2025-03-04T09:07:00")}, {}, RentBucket::Paid, "ຈ່າຍລ່ວງໜ້າແລ້ວ", ""},
            {"voided receipt owes again", boardTenant(RentPeriod::Day, "2025-03-05"),
             {boardPaid({"2025-03-05"}, "2025-03-05T09:07:00", true)}, {}, RentBucket::Unpaid, "ມື້ລະ 10,000",
             "ເກັບ"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The same due list goes to the bucket, the status and the button, so the three cannot
        // disagree about what is owed.
        const QStringList due = core::duePeriods(c.tenant, c.payments, now, c.closed);
        const RentBucket bucket = core::rentBucketOf(c.tenant, due, now);
        EXPECT_EQ(bucket, c.bucket);
        const QString paidLine = core::rentPaidLine(c.tenant, c.payments, now, c.closed);
        EXPECT_EQ(core::rentStatusLine(c.tenant, due, bucket, paidLine, now), QString::fromUtf8(c.status));
        EXPECT_EQ(core::rentCollectButton(c.tenant, due, bucket), QString::fromUtf8(c.button));
    }
}

TEST(RentBoard, SearchDateAndReceipt)
{
    Tenant t = boardTenant(RentPeriod::Day, "2025-03-01");
    t.phone = QStringLiteral("020 5555 1234");
    t.note = QStringLiteral("Fruit");
    // Outer blanks of the query are dropped and case is ignored. The third query takes its words
    // from two fields, the stall and the name.
    EXPECT_TRUE(core::rentMatches(t, QStringLiteral("  5555 1234 ")));
    EXPECT_TRUE(core::rentMatches(t, QStringLiteral("FRUIT")));
    EXPECT_TRUE(core::rentMatches(t, QStringLiteral("a1 ແກ້ວ")));
    EXPECT_FALSE(core::rentMatches(t, QStringLiteral("veg")));

    EXPECT_EQ(core::rentLoDate(QDate(2025, 3, 5)), QStringLiteral("ພຸດ 5 ມີນາ"));
    EXPECT_EQ(core::rentLoDate(QDate(2025, 3, 9)), QStringLiteral("ອາທິດ 9 ມີນາ"));

    // Both numbers are written in base 36. 1331 is 1·1296 + 0·36 + 35, giving 10z, and the second
    // number is padded to three digits, giving 00z.
    EXPECT_EQ(core::rentPaymentId(36 * 36 + 35, 35), QStringLiteral("rp10z00z"));
    // The keys are passed newest first and must come out sorted. Two days at 10,000 make 20,000;
    // 1000 is rs in base 36 and 46655 is zzz, the largest three-digit value.
    const RentPayment p = core::makeRentPayment(t, {QStringLiteral("2025-03-05"), QStringLiteral("2025-03-04")},
                                                QStringLiteral("Transfer"), 1000, QStringLiteral("Noy"), 46655);
    EXPECT_EQ(p.id, QStringLiteral("rprszzz"));
    EXPECT_EQ(p.periods, (QStringList{QStringLiteral("2025-03-04"), QStringLiteral("2025-03-05")}));
    EXPECT_EQ(p.amount, 20000);
    EXPECT_EQ(p.saleId, QStringLiteral("RNT-rprszzz"));
    EXPECT_EQ(p.stall, QStringLiteral("A1"));
    // With a rate of 0 the receipt is still made but gets no sale id.
    t.rate = 0;
    EXPECT_TRUE(core::makeRentPayment(t, {QStringLiteral("2025-03-05")}, QStringLiteral("Cash"), 1, {}, 0)
                        .saleId.isEmpty());

    // A receipt's id follows from what it collects: the same on every device, another after a void.
    const QString id = core::rentReceiptId(QStringLiteral("tnA"), QStringLiteral("2025-01"), 0);
    EXPECT_EQ(id.size(), 13);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^rp[0-9a-z]{11}$")).match(id).hasMatch()) << id.toStdString();
    EXPECT_EQ(core::rentReceiptId(QStringLiteral("tnA"), QStringLiteral("2025-01"), 0), id);
    // Each id differs from the first in one argument: the last number, the period or the tenant.
    for (const QString &other : {core::rentReceiptId(QStringLiteral("tnA"), QStringLiteral("2025-01"), 1),
                 core::rentReceiptId(QStringLiteral("tnA"), QStringLiteral("2025-02"), 0),
                 core::rentReceiptId(QStringLiteral("tnB"), QStringLiteral("2025-01"), 0)})
        EXPECT_NE(other, id);
}

TEST(RentCollectSheetState, TenOwedDays)
{
    RentCollectState s = RentCollectState::open(boardTenant(RentPeriod::Day, "2025-02-24"), {}, {},
                                                boardAt("2025-03-05T10:00:00"));
    // 24 to 28 February are five days and 1 to 4 March four, so nine are past; today is kept apart
    // and makes the tenth in the total. The title names six dates and then gives the full count.
    EXPECT_EQ(s.past.size(), 9);
    EXPECT_EQ(s.pastTitle(), QStringLiteral("24/02, 25/02, 26/02, 27/02, 28/02, 01/03 … (9)"));
    EXPECT_EQ(s.pastLine(), QStringLiteral("ຄ້າງ 9 ມື້"));
    EXPECT_TRUE(s.pastOn && s.nowOn);
    EXPECT_EQ(s.total(), 100000);
    EXPECT_EQ(s.footText(), QStringLiteral("ລວມ (10 ມື້)"));
    s.pastOn = false;
    EXPECT_EQ(s.picked(), QStringList{QStringLiteral("2025-03-05")});
    EXPECT_EQ(s.calendarTitle(), QStringLiteral("ມີນາ 2025"));
    EXPECT_EQ(s.leadingBlanks(), 5); // 1 March 2025 is a Saturday
    const std::vector<core::RentCell> cells = s.cells();
    ASSERT_EQ(cells.size(), 31u);
    // Cells start at day 1, so index 4 is 5 March, the current day.
    EXPECT_EQ(cells[4].state, RentDay::Due);
    EXPECT_TRUE(cells[4].isNow);
    EXPECT_EQ(cells[5].state, RentDay::Future);
}

TEST(RentCollectSheetState, AheadLimitsAndNothingOwed)
{
    RentClosed sunday;
    sunday.weekdays = {7};
    // Saturday, paid today: the one day ahead is Monday.
    RentCollectState d = RentCollectState::open(boardTenant(RentPeriod::Day, "2025-03-08"),
                                                {boardPaid({"2025-03-08"}, "2025-03-08T08:00:00")}, sunday,
                                                boardAt("2025-03-08T10:00:00"));
    EXPECT_TRUE(d.settled());
    EXPECT_TRUE(d.picked().isEmpty());
    EXPECT_EQ(d.footText(), QStringLiteral("ລວມ"));
    d.plus();
    EXPECT_FALSE(d.settled());
    EXPECT_EQ(d.picked(), QStringList{QStringLiteral("2025-03-10")});
    EXPECT_EQ(d.aheadText(), QStringLiteral("ລ່ວງໜ້າ 10/03 (1 ມື້)"));
    // With the press above this makes 81, and the count stops at 60 days.
    for (int i = 0; i < 80; ++i)
        d.plus();
    EXPECT_EQ(d.ahead, 60);
    EXPECT_EQ(d.picked().size(), 60);

    RentCollectState m = RentCollectState::open(boardTenant(RentPeriod::Month, "2025-06-10", 300000),
                                                {boardPaid({"2024-12"}, "2024-12-01T08:00:00")}, {},
                                                boardAt("2025-08-05T10:00:00"));
    // Months have their own limit: 20 presses stop at 12.
    for (int i = 0; i < 20; ++i)
        m.plus();
    EXPECT_EQ(m.ahead, 12);
    m.minus();
    EXPECT_EQ(m.ahead, 11);
    EXPECT_EQ(m.calendarTitle(), QStringLiteral("2025"));
    const std::vector<core::RentCell> y2025 = m.cells();
    // Index 4 is May, the month before the start, and index 7 is August, the current month.
    EXPECT_EQ(y2025[4].state, RentDay::Before);
    EXPECT_EQ(y2025[5].state, RentDay::Due); // the start month is owed
    EXPECT_TRUE(y2025[7].isNow);
    // For a monthly tenant one step back is a year, and the grid of months has no leading blanks.
    m.calendarBack();
    EXPECT_EQ(m.calendarTitle(), QStringLiteral("2024"));
    EXPECT_EQ(m.cells()[11].state, RentDay::Paid) << "a paid month shows even before the start";
    EXPECT_EQ(m.leadingBlanks(), 0);
}

} // namespace
