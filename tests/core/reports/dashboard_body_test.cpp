// The dashboard body's working values: the period's bills and their figures by layer, the
// comparison period's expenses, partners' shares, zones, the currency blocks, the product
// sheet's search; and the profit-share dialog's field rules.

#include "core/reports/dashboard_body.h"

#include "base/clock.h"
#include "core/reports/profit_shares.h"
#include "core/money/shop_currency.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

namespace {

using namespace core::dashboard;
using testmoney::kip;

using testmoney::lak;

// Builds the moment in the machine's local time zone, so the expected bounds below are local
// calendar midnights in whatever zone the tests run.
qint64 bodyMs(int y, int m, int d, int h, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi, s)).toMSecsSinceEpoch();
}

// A one-line bill: quantity 2 at a unit cost of 10, so each counted bill adds 20 to the cost
// whatever its amount. The product takes its name from the bill's id, which gives bills with
// different ids a ranking row each.
core::Order bill(const char *id, qint64 ms, double amount, const char *status = "completed",
        std::optional<QString> branch = std::nullopt)
{
    core::Order o;
    o.id = QString::fromLatin1(id);
    o.date = core::DateTime::fromMs(ms);
    o.finalAmount = testmoney::money(amount, "LAK");
    o.status = QString::fromLatin1(status);
    o.paymentMethod = QStringLiteral("Cash");
    o.branchId = std::move(branch);
    core::Product p;
    p.id = QStringLiteral("P") + o.id;
    p.name = o.id;
    p.cost = core::UnitCost(10);
    o.items = {core::CartItem(
            p, QStringLiteral("M"), QString(), {}, 2, base::Money::fromDouble(amount, lak))};
    return o;
}

// Both ends of a range are inclusive, which is why the expected ends are written as the next
// midnight less one millisecond.
TEST(DashboardPeriod, PresetBoundsAndTheDayFilter)
{
    const auto bounds = [](const char *preset, const QDateTime &now) {
        return rangeMs(presetRange(QString::fromLatin1(preset), now), now);
    };
    auto b = bounds("Month", QDateTime(QDate(2025, 1, 31), QTime(10, 0)));
    EXPECT_EQ(b.first, bodyMs(2025, 1, 1, 0));
    EXPECT_EQ(b.second, bodyMs(2025, 2, 1, 0) - 1);
    b = bounds("Month", QDateTime(QDate(2024, 2, 10), QTime(10, 0)));
    EXPECT_EQ(b.second, bodyMs(2024, 3, 1, 0) - 1); // 29 February
    // Today is one of the seven days: the 9th to the 15th, so the start lies six days back.
    b = bounds("7d", QDateTime(QDate(2025, 3, 15), QTime(10, 0)));
    EXPECT_EQ(b.first, bodyMs(2025, 3, 9, 0));
    EXPECT_EQ(b.second, bodyMs(2025, 3, 16, 0) - 1);
    b = bounds("Yesterday", QDateTime(QDate(2025, 3, 15), QTime(0, 0, 30)));
    EXPECT_EQ(b.first, bodyMs(2025, 3, 14, 0));
    EXPECT_EQ(b.second, bodyMs(2025, 3, 15, 0) - 1);
    const core::DayRange oneDay{QDate(2025, 3, 5), QDate(2025, 3, 5)};
    b = rangeMs(oneDay, QDateTime::currentDateTime());
    EXPECT_EQ(b.second - b.first, 24 * 3600 * 1000 - 1);
    EXPECT_TRUE(isInDate(bodyMs(2025, 3, 5, 23, 59, 59), oneDay));
    EXPECT_FALSE(isInDate(bodyMs(2025, 3, 6, 0), oneDay));
    EXPECT_TRUE(isInDate(bodyMs(2020, 1, 1, 0), std::nullopt));
}

TEST(DashboardBody, ListedBillsAndFiguresByLayer)
{
    const core::DayRange day{QDate(2025, 3, 5), QDate(2025, 3, 5)};
    // The day's bills stand oldest first, so the newest-first result has to come from a
    // reordering. W and Old each break one rule of the list, its status and its day.
    const QList<core::Order> all = {bill("A", bodyMs(2025, 3, 5, 9), 100), bill("V", bodyMs(2025, 3, 5, 10), 50, "voided"),
            bill("W", bodyMs(2025, 3, 5, 11), 70, "awaiting"), bill("B", bodyMs(2025, 3, 5, 12), 30, "completed", "b1"),
            bill("Old", bodyMs(2025, 3, 4, 12), 999)};
    const QList<core::Order> listed = periodOrders(all, day, std::nullopt);
    ASSERT_EQ(listed.size(), 3); // newest first, the voided one listed, the awaiting one not
    EXPECT_EQ(listed[0].id, QStringLiteral("B"));
    EXPECT_EQ(listed[1].id, QStringLiteral("V"));
    EXPECT_EQ(periodOrders(all, day, QStringLiteral("b1")).size(), 1);

    core::Expense e;
    e.amount = kip(25);
    // With neither rollup nor detail the figures come from the listed bills: 100 + 30 sales, 2
    // bills x 20 cost, and 130 - 40 - 25 = 65 profit.
    BodyFigures f = bodyFigures(listed, {e}, {}, std::nullopt, std::nullopt, lak);
    EXPECT_EQ(f.sales, kip(130)); // the voided bill counts nowhere
    EXPECT_EQ(f.bills, 2);
    EXPECT_EQ(f.cogs, kip(40));
    EXPECT_EQ(f.profit, kip(130 - 40 - 25));
    ASSERT_EQ(f.ranking.size(), 2u);

    // The rollup headline takes precedence over the list for sales and bill count: 300 and 3
    // instead of 130 and 2.
    f = bodyFigures(listed, {e}, {}, RollupHeadline{kip(300), 3, kip(60), kip(200), kip(100)},
            std::nullopt, lak);
    EXPECT_EQ(f.sales, kip(300));
    EXPECT_EQ(f.bills, 3);
    EXPECT_EQ(f.ranking.size(), 2u); // the rollup has no products: the live list's stay
    core::DetailFigures detail;
    // Detail outranks both other layers, and its products replace the live ranking. X has a
    // quantity but no revenue, so it must still get a row, at zero, rather than be dropped.
    detail.sales = kip(500);
    detail.bills = 300;
    detail.qty[QStringLiteral("X")] = 7;
    f = bodyFigures(
            listed, {e}, {}, RollupHeadline{kip(300), 3, kip(60), kip(200), kip(100)}, detail, lak);
    EXPECT_EQ(f.sales, kip(500));
    EXPECT_EQ(f.bills, 300);
    ASSERT_EQ(f.ranking.size(), 1u);
    EXPECT_EQ(f.ranking[0].rev, kip(0)); // no revenue entry

    core::Expense before;
    before.amount = kip(40);
    before.date = core::DateTime::fromMs(bodyMs(2025, 3, 4, 9));
    core::Expense inPeriod;
    inPeriod.amount = kip(5);
    inPeriod.date = core::DateTime::fromMs(bodyMs(2025, 3, 5, 9));
    const QList<core::Expense> expenses = {before, inPeriod};
    EXPECT_EQ(periodExpenses(expenses, day, std::nullopt).size(), 1);
    // The comparison span is 4 March alone, ending a millisecond before the 5th begins; the 40
    // falls inside and the 5 outside.
    EXPECT_EQ(expensesBetween(expenses, bodyMs(2025, 3, 4, 0), bodyMs(2025, 3, 5, 0) - 1,
                      std::nullopt, lak),
            kip(40));
}

// Bills an older device stored with fractions count as what each shows: the headline, the
// hours of the chart and the products' revenue are exact sums of rounded amounts, and the
// expense card's total is the sum of its categories.
TEST(DashboardBody, TotalsAreTheSumsOfTheRowsAsShown)
{
    // Unrounded, the three make 3001.2 and would show as 3,001; rounded one by one they make 3 x
    // 1,000. Two share hour 9 and one has hour 10, so the chart's hours hold 2,000 and 1,000.
    const QList<core::Order> listed = {bill("A", bodyMs(2025, 3, 5, 9), 1000.4),
            bill("B", bodyMs(2025, 3, 5, 9), 1000.4), bill("C", bodyMs(2025, 3, 5, 10), 1000.4)};
    core::DetailFigures detail;
    for (const core::Order &o : listed)
        addToDetail(detail, o.toJson(), o, {}, {});
    EXPECT_EQ(detail.sales, kip(3000)) << "not the 3,001 of the unrounded sum";
    EXPECT_EQ(detail.hour[9] + detail.hour[10], detail.sales);
    EXPECT_EQ(detail.cash, kip(3000));
    base::Money revenue;
    for (const auto &[name, rev] : detail.rev.entries())
        revenue += rev;
    EXPECT_EQ(revenue, kip(3000));
    const BodyFigures f = bodyFigures(listed, {}, {}, std::nullopt, std::nullopt, lak);
    EXPECT_EQ(f.sales, kip(3000));
    EXPECT_EQ(f.cogs, kip(60)) << "each line's cost, 2 x 10";

    // A stored 10.4 is read as the 10 it shows.
    core::Expense a = core::Expense::fromJson(
            base::Json{{"amount", 10.4}, {"dateMs", bodyMs(2025, 3, 5, 9)}}, lak, base::ManualClock());
    a.category = QStringLiteral("rent");
    core::Expense b = a;
    b.category = QStringLiteral("food");
    const auto byCat = expensesByCategory({a, b, a}, lak);
    EXPECT_EQ(byCat[0].second + byCat[1].second, kip(30));
    EXPECT_EQ(expensesBetween({a, b, a}, 0, bodyMs(2030, 1, 1, 0), std::nullopt, lak), kip(30));
}

TEST(DashboardCards, PartnersShares)
{
    auto rows = shareRows({{"A", 60}, {"B", 40}}, kip(1000));
    EXPECT_EQ(rows[0].amount, kip(600));
    EXPECT_EQ(rows[1].amount, kip(400));
    EXPECT_EQ(rows[0].label, QStringLiteral("A  ·  60%"));
    EXPECT_FALSE(shareWarning({{"A", 60}, {"B", 40}}));
    // 33.3 x 3 falls short of 100 by 0.1, enough to bring the warning, which quotes the sum.
    const QList<core::ProfitShare> thirds = {{"A", 33.3}, {"B", 33.3}, {"C", 33.3}};
    EXPECT_EQ(shareRows(thirds, kip(0))[0].label, QStringLiteral("A  ·  33.3%"));
    EXPECT_EQ(shareWarning(thirds), QStringLiteral("⚠️ ລວມ 99.9% (ຄວນເປັນ 100%)"));
    // A loss is divided like a profit and keeps its sign: 50% of -500 is -250.
    rows = shareRows({{"A", 50}, {"B", 50}}, kip(-500));
    EXPECT_EQ(rows[1].amount, kip(-250));
}

TEST(DashboardCards, ZonesCurrencyBlocksAndCategories)
{
    core::TableZone hall;
    hall.id = QStringLiteral("z1");
    hall.name = QStringLiteral("Hall");
    hall.numbers = QStringLiteral("1-5");
    core::TableZone vip;
    vip.id = QStringLiteral("z2");
    vip.name = QStringLiteral("VIP");
    vip.numbers = QStringLiteral("1-3");
    // Sums are keyed by zone name, a blank and the table number. Gone 9 fits neither zone: it gets
    // no row, yet its 600 is still in the 1,000 the shares are taken of, so the two percents come
    // to 40 and not 100.
    core::KeyedSums<core::TableSums> tbl;
    tbl[QStringLiteral("VIP 1")] = {2, kip(300)};
    tbl[QStringLiteral("Hall 2")] = {1, kip(100)};
    tbl[QStringLiteral("Gone 9")] = {1, kip(600)};
    const std::vector<ZoneRow> zones = zoneRows(tbl, {hall, vip}, kip(1000));
    ASSERT_EQ(zones.size(), 2u);
    EXPECT_EQ(zones[0].zone.name, QStringLiteral("Hall")); // the zones' own order
    EXPECT_EQ(zones[1].percent, 30);
    EXPECT_DOUBLE_EQ(zones[1].share, 0.3);

    EXPECT_FALSE(ccyBlocks({}, kip(1000), kip(100), kip(50), {}));
    // Each baht figure comes with its worth in kip: sales of 100.00 baht with 70,000.4 kip, and a
    // cost of 20.00 baht with 14,000.5.
    core::CcySplit split{core::BahtAmount::ofSatang(10000), 70000.4, core::BahtAmount::ofSatang(2000), 14000.5};
    core::Expense baht;
    baht.ccy = QStringLiteral("THB");
    baht.amount = kip(7000);
    baht.amountNative = core::BahtAmount::ofSatang(1000);
    const auto blocks = ccyBlocks(split, kip(200000), kip(50000), kip(20000), {baht});
    ASSERT_TRUE(blocks);
    // The baht part of each kip figure is rounded once as it is taken out, as the kip block shows.
    EXPECT_EQ(blocks->kip.sales, kip(130000));
    // 14,000.5 is taken out as 14,001, leaving 35,999; subtracting first and rounding after would
    // give 36,000.
    EXPECT_EQ(blocks->kip.cost, kip(35999));
    EXPECT_EQ(blocks->kip.expense, kip(13000));
    EXPECT_EQ(blocks->kip.net(), kip(130000 - 35999 - 13000));
    EXPECT_EQ(blocks->baht.net(), core::BahtAmount::ofSatang(7000));

    core::Expense a;
    a.category = QStringLiteral("rent");
    a.amount = kip(10);
    core::Expense b = a;
    b.category = QStringLiteral("food");
    b.amount = kip(30);
    // food's 30 comes before rent's 10 + 10, so the order is by total and not by first appearance.
    const auto byCat = expensesByCategory({a, b, a}, lak);
    EXPECT_EQ(byCat[0].first, QStringLiteral("food"));
    EXPECT_EQ(byCat[1].second, kip(20));
    // A zero whole or a negative part gives 0, so a share is neither divided by zero nor negative.
    EXPECT_EQ(shareOf(5, 0), 0);
    EXPECT_EQ(shareOf(-5, 10), 0);
}

TEST(DashboardSheet, SearchAndOrder)
{
    // Quantity and revenue rank the two coffees in opposite ways, 5 over 3 and 900 over 50, so the
    // flag's effect shows: true orders by quantity, false by revenue.
    const std::vector<RankRow> rows = {{"Iced Coffee", 3, kip(900)}, {"Cafe", 9, kip(100)},
            {"coffee beans", 5, kip(50)}, {"Tea cup", 1, kip(2000)}};
    auto names = [](const std::vector<RankRow> &r) {
        QStringList out;
        for (const RankRow &x : r)
            out << x.name;
        return out;
    };
    EXPECT_EQ(names(sheetRows(rows, QStringLiteral("COFFEE").toLower(), true)),
            (QStringList{"coffee beans", "Iced Coffee"}));
    EXPECT_EQ(names(sheetRows(rows, QStringLiteral("coffee"), false)), (QStringList{"Iced Coffee", "coffee beans"}));
    EXPECT_EQ(names(sheetRows(rows, QStringLiteral("tea "), true)), (QStringList{"Tea cup"}));
    EXPECT_EQ(names(sheetRows(rows, QStringLiteral("coffee "), true)), (QStringList{"coffee beans"})); // the blank counts
    EXPECT_EQ(sheetRows(rows, QString(), true).size(), 4u);
}

TEST(ProfitShareFields, TextsTotalsAndSave)
{
    using namespace core::shares;
    EXPECT_EQ(fieldText(0), QString());
    EXPECT_EQ(fieldText(60), QStringLiteral("60"));
    EXPECT_EQ(fieldText(12.5), QStringLiteral("12.5"));
    // Blanks around the number and the grouping comma are dropped; text that is no number and an
    // empty field add 0.
    EXPECT_EQ(allottedPercentOf({QStringLiteral(" 1,000 "), QStringLiteral("abc"), QString()}), 1000);
    EXPECT_TRUE(addsUpTo100(99.995));
    EXPECT_TRUE(addsUpTo100(100.005));
    EXPECT_FALSE(addsUpTo100(99.9));
    EXPECT_TRUE(saved({QString(), QStringLiteral("  ")}, {QString(), QStringLiteral("0")}).isEmpty());
    // Names and percents pair by index. Row 1 has a name, row 3 a percent, and row 2 neither, so
    // two remain.
    const QList<core::ProfitShare> s = saved({QStringLiteral("A"), QString(), QString()},
            {QString(), QString(), QStringLiteral("20")});
    ASSERT_EQ(s.size(), 2);
    EXPECT_EQ(s[0].percent, 0); // a name with an empty percent
    EXPECT_EQ(s[1].name, QStringLiteral("ຫຸ້ນສ່ວນ 3")); // the skipped row still counts
    // The 5 is no object and is skipped without failing the whole list, and a missing name reads
    // as empty. An object in place of the array gives no list.
    const auto read = core::profitSharesFromJson(base::Json::parse(R"([{"name":"A","percent":60},5,{"percent":40}])"));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 2);
    EXPECT_EQ((*read)[1].name, QString());
    EXPECT_FALSE(core::profitSharesFromJson(base::Json::object()));
}

} // namespace
