// The rollup's readers on a real box file: ranges by day key, bad records, the two counts and
// the reset; and the live count of the orders table against the facade's documents.

#include "core/money/shop_currency.h"
#include "core/reports/daily_rollup.h"
#include "data/reports/order_stats.h"
#include "data/reports/stats_fixture.h"
#include "support/money_values.h"

namespace {

using base::Json;
using statstest::StatsTest;

class RollupRead : public StatsTest
{
protected:
    void put(const char *day, const char *json)
    {
        boxes->openBox(data::LocalStats::boxName(QStringLiteral("s1")))
                ->put(QString::fromLatin1(day), QString::fromLatin1(json));
    }
    qint64 totalBills() { return testsupport::run(stats->totalBills(QStringLiteral("s1"))); }
    int dayCount() { return testsupport::run(stats->dayCount(QStringLiteral("s1"))); }
};

TEST_F(RollupRead, NoBoxOrAnEmptyOneIsAbsent)
{
    const data::RollupRange none = range(0, localMs(2030, 1, 1, 0));
    EXPECT_DOUBLE_EQ(none.member("sales"), -1);
    EXPECT_EQ(none.days, 0);
    EXPECT_FALSE(none.usable());
    EXPECT_EQ(totalBills(), 0);
    EXPECT_EQ(dayCount(), 0);

    // A box store that is not open gives no box at all.
    boxes->close();
    EXPECT_DOUBLE_EQ(range(0, localMs(2030, 1, 1, 0)).member("sales"), -1);
    EXPECT_EQ(dayCount(), 0);
}

TEST_F(RollupRead, RangesByDayKey)
{
    put("2025-03-06", R"({"sales": 100, "bills": 1})");
    put("2025-03-07", R"({"sales": 200, "bills": 2, "thbSales": 5})");
    put("2025-03-08", R"({"sales": 400, "bills": 3.0, "cash": 400})");
    put("2025-03-09", "not json");
    put("2025-03-10", "[1, 2]");
    put("2025-03-11", R"({"sales": 50, "bills": "x", "cogs": 9})");

    // One local day, its last moment included.
    const data::RollupRange one = range(localMs(2025, 3, 7, 0), localMs(2025, 3, 7, 23, 59));
    EXPECT_DOUBLE_EQ(one.sales.toDouble(), 200);
    EXPECT_EQ(one.days, 1);
    EXPECT_DOUBLE_EQ(one.member("thbSales"), 5);
    EXPECT_DOUBLE_EQ(one.member("thbCogsKip"), 0); // missing members add 0

    // Bad values are skipped; a text member stops its record where it stands.
    const data::RollupRange all = range(localMs(2025, 3, 1, 0), localMs(2025, 3, 31, 0));
    EXPECT_DOUBLE_EQ(all.sales.toDouble(), 750);
    EXPECT_DOUBLE_EQ(all.member("bills"), 6);
    EXPECT_DOUBLE_EQ(all.member("cogs"), 0);
    EXPECT_EQ(all.days, 3);

    // A box with records, none in range: zeros, not absent.
    const data::RollupRange outside = range(localMs(2024, 1, 1, 0), localMs(2024, 1, 2, 0));
    EXPECT_DOUBLE_EQ(outside.sales.toDouble(), 0);
    EXPECT_EQ(outside.days, 0);
    EXPECT_FALSE(outside.usable());

    EXPECT_EQ(dayCount(), 6);
}

TEST_F(RollupRead, TotalBillsCutsEachRecordAndResetKeepsTheSignature)
{
    put("2025-03-06", R"({"bills": 3})");
    put("2025-03-07", R"({"bills": 4.9})");
    put("2025-03-08", R"({"bills": "many"})");
    EXPECT_EQ(totalBills(), 7);

    prefs.setInt(data::LocalStats::markKey(QStringLiteral("s1")), 123);
    prefs.setString(data::LocalStats::signatureKey(QStringLiteral("s1")), QStringLiteral("1-abc"));
    testsupport::run(stats->reset(QStringLiteral("s1")));
    EXPECT_DOUBLE_EQ(range(0, localMs(2030, 1, 1, 0)).member("sales"), -1);
    EXPECT_EQ(totalBills(), 0);
    EXPECT_FALSE(mark());
    EXPECT_EQ(prefs.getString(data::LocalStats::signatureKey(QStringLiteral("s1"))),
            QStringLiteral("1-abc"));
    // The next download fills it again.
    sale(QStringLiteral("INV-1"), localMs(2025, 3, 7, 9), 1000);
    download();
    EXPECT_TRUE(range(0, localMs(2030, 1, 1, 0)).usable());
}

TEST_F(RollupRead, ResetDuringADownloadLeavesNothingOfIt)
{
    for (int i = 0; i < 60; ++i)
        sale(QStringLiteral("INV-%1").arg(i), localMs(2025, 3, 7, 9) + i, 10);
    makeStats(10);

    std::optional<Json> got;
    std::exception_ptr err;
    auto task = testsupport::detail::capture(
            stats->download(QStringLiteral("s1"), {}, core::ShopCurrency::kip), got, err);
    testsupport::spin(2); // the first page is merged; the download waits on its pause
    ASSERT_FALSE(got);
    bool cleared = false;
    auto reset = testsupport::detail::captureVoid(
            [](data::LocalStats *s, bool *done) -> QCoro::Task<> {
                co_await s->reset(QStringLiteral("s1"));
                *done = true;
            }(stats.get(), &cleared),
            err);
    while (!cleared && !err) {
        testsupport::spin(2);
        if (clock.pendingTimers() > 0)
            clock.setNowMs(clock.nextDueMs());
    }
    ASSERT_FALSE(err);
    ASSERT_TRUE(got); // the reset waited for the download
    EXPECT_EQ(dayCount(), 0);
    EXPECT_FALSE(mark());
}

TEST_F(RollupRead, LiveCountMatchesTheFacadeDocuments)
{
    struct Case
    {
        const char *status; // nullptr: none stored
        double amount;
    };
    const Case cases[] = {{"completed", 100}, {"voided", 1000}, {"pending", 2000},
            {"awaiting", 4000}, {nullptr, 8}};
    const qint64 at = localMs(2025, 3, 7, 9);
    int n = 0;
    store().atomically([&] {
        for (int round = 0; round < 200; ++round) {
            for (const Case &c : cases) {
                const QString id = QStringLiteral("INV-%1").arg(n++);
                sale(id, at + n, c.amount, c.status ? Json{{"status", c.status}} : Json::object());
            }
        }
    });
    // Stored with an empty status (a pulled order that carried none), and one without an
    // amount: a bill of 0.
    exec("UPDATE orders SET status = '' WHERE final_amount = 8");
    Json noAmount = orderMap("INV-free", {}, 0);
    noAmount.erase("finalAmount");
    noAmount["dateMs"] = at + 5000;
    shop->orders().saveOrderMap(noAmount);

    data::OrderStats live(store());
    const auto count =
            live.aggSalesCount(QStringLiteral("s1"), at, at + 100000, core::ShopCurrency::kip);
    ASSERT_TRUE(count);
    // The facade's documents of the period, summed by the counted-sale rule.
    const core::QuerySnapshot docs = testsupport::run(
            firestore
                    .collection(QStringLiteral("shops/s1/orders"))
                    .where(QStringLiteral("dateMs"),
                            {.isLessThanOrEqualTo = Json(at + 100000),
                                    .isGreaterThanOrEqualTo = Json(at)})
                    .get());
    double sales = 0;
    qint64 bills = 0;
    for (const auto &d : docs.docs()) {
        const Json &m = d.data();
        const QString status = m.contains("status") && m["status"].is_string()
                ? QString::fromStdString(m["status"].get<std::string>())
                : QString();
        if (!core::rollup::isCountedStatus(status))
            continue;
        sales += m.contains("finalAmount") && m["finalAmount"].is_number()
                ? m["finalAmount"].get<double>()
                : 0.0;
        ++bills;
    }
    EXPECT_EQ(docs.size(), 1001);
    EXPECT_EQ(count->bills, bills);
    EXPECT_EQ(count->bills, 401);
    EXPECT_DOUBLE_EQ(count->sales.toDouble(), sales);
    EXPECT_DOUBLE_EQ(count->sales.toDouble(), 200 * 100 + 200 * 8);

    // An amount stored as text: no value, as the facade's read would give.
    exec("UPDATE orders SET final_amount = 'lots' WHERE id = 'INV-5'");
    EXPECT_FALSE(
            live.aggSalesCount(QStringLiteral("s1"), at, at + 100000, core::ShopCurrency::kip));
    EXPECT_TRUE(live.aggSalesCount(
            QStringLiteral("s1"), at + 50, at + 100000, core::ShopCurrency::kip));
}

TEST_F(RollupRead, LiveCountAgreesWithTheRollupOnFractionalAmounts)
{
    // Older sales kept amounts below the unit; each bill counts as its rounded amount, as the
    // rollup and the detail count it, not the sum of the raw numbers rounded at the end.
    const qint64 at = localMs(2025, 3, 7, 9);
    sale(QStringLiteral("INV-a"), at, 9005);
    sale(QStringLiteral("INV-b"), at + 1, 9005);
    sale(QStringLiteral("INV-c"), at + 2, 3000);
    exec("UPDATE orders SET final_amount = 9005.4 WHERE id IN ('INV-a', 'INV-b')");
    download();

    const auto count = data::OrderStats(store()).aggSalesCount(
            QStringLiteral("s1"), at, at + 10, core::ShopCurrency::kip);
    ASSERT_TRUE(count);
    EXPECT_EQ(count->sales, testmoney::kip(21010)); // not 21,010.8
    EXPECT_EQ(count->bills, 3);
    EXPECT_EQ(range(localMs(2025, 3, 7, 0), localMs(2025, 3, 7, 23, 59)).sales, count->sales);
}

} // namespace
