/*
 * Checks how a shift's sales, deposits and expenses become its totals and the cash expected in the
 * drawer. Records are written to the store through the fixture's helpers, or built as plain lists,
 * and then summed by shiftTotalsFromStore or shiftTotalsFromMemory. The store road picks records
 * by shift id first and by time when they have none; the memory road is given no shift id and goes
 * by the opening time.
 */
#include "data/shift/shift_totals.h"

#include "base/clock.h"
#include "core/money/shop_currency.h"
#include "data/online/online_order_recorder.h"
#include "data/repo_fixture.h"
#include "support/money_values.h"

namespace {

// The clock a record without a readable time is read on.
const base::ManualClock totalsReadClock;

} // namespace

using namespace repotest;
using testmoney::kip;

namespace {

// In milliseconds, like kHour; the tests place records before or after the opening by adding or
// taking away hours.
constexpr qint64 kOpen = 1735689600000; // the shift's opening
constexpr qint64 kHour = 3600000;

class ShiftTotalsTest : public RepoTest
{
protected:
    // Saves a one-line order paid in full. Without a shiftId the field is left out altogether, so
    // only dateMs can tie the sale to a shift.
    void sale(const char *id, qint64 dateMs, double amount, const char *shiftId = nullptr,
            const char *method = "Cash")
    {
        Json m = orderMap(id, {{"p1", 1, amount, 0, 1}}, amount);
        m["dateMs"] = dateMs;
        m["paymentMethod"] = method;
        m["amountReceived"] = amount;
        if (shiftId)
            m["shiftId"] = shiftId;
        shop->orders().saveOrderMap(m);
    }
    // A null method leaves paymentMethod out of the document, which the totals read as cash.
    void expense(const char *id, qint64 dateMs, double amount, const char *method = nullptr)
    {
        Json e = {{"title", "ice"}, {"amount", amount}, {"dateMs", dateMs}};
        if (method)
            e["paymentMethod"] = method;
        shop->documents().setDoc("expenses", id, e);
    }
    // The default shift id is stored as an empty string and counts as having none, so depositMs
    // decides.
    void hold(const char *id, double deposit, qint64 depositMs, const char *shiftId = "")
    {
        shop->documents().setDoc("holds", id,
                {{"deposit", deposit}, {"depositMs", depositMs}, {"depositShiftId", shiftId}});
    }
};

// The drawer of a whole shift on the store file: expected = start + cash sales + deposits -
// cash expenses.
TEST_F(ShiftTotalsTest, ExpectedCashOfAShift)
{
    sale("INV-1", kOpen + kHour, 700000);
    sale("INV-2", kOpen + 2 * kHour, 500000, "S1");
    hold("HLD-1", 100000, kOpen + kHour);
    expense("E1", kOpen + kHour, 50000);
    const data::ShiftTotals t =
            data::shiftTotalsFromStore(*shop, "S1", kOpen, core::ShopCurrency::kip);
    EXPECT_EQ(t.cashSales, kip(1200000));
    EXPECT_EQ(t.depositCash, kip(100000));
    EXPECT_EQ(t.cashExpenses, kip(50000));
    // 500000 at the start + 1200000 sales + 100000 deposits - 50000 expenses = 1750000.
    EXPECT_EQ(t.expectedCash(kip(500000)), kip(1750000));
}

// Each amount is double the one before it, so a sum can come from one set of orders only, and a
// wrong total tells which order was missed or counted twice.
TEST_F(ShiftTotalsTest, CountsEachOrderOfTheShiftOnce)
{
    sale("INV-early", kOpen - kHour, 10000, "S1"); // sold on another device before this saw it
    sale("INV-both", kOpen + kHour, 20000, "S1");
    sale("INV-none", kOpen + kHour, 40000);
    // Another shift's id keeps this sale out although its time falls after the opening.
    sale("INV-other", kOpen + kHour, 80000, "S0");
    sale("INV-before", kOpen - kHour, 160000); // no shift, before the opening
    sale("INV-transfer", kOpen + kHour, 320000, "S1", "Transfer");
    const data::ShiftTotals t =
            data::shiftTotalsFromStore(*shop, "S1", kOpen, core::ShopCurrency::kip);
    // The transfer raises the total to 390000 but stays out of the cash, which is 70000.
    EXPECT_EQ(t.totalSales, kip(10000 + 20000 + 40000 + 320000));
    EXPECT_EQ(t.cashSales, kip(10000 + 20000 + 40000));
}

// The same doubling amounts are used here, so each sum names the holds and expenses behind it.
TEST_F(ShiftTotalsTest, DepositsAndExpensesOfTheShift)
{
    hold("HLD-before", 1000, kOpen - kHour); // no shift id, before the opening
    hold("HLD-mine", 2000, kOpen - kHour, "S1"); // this shift's id, whatever the time
    hold("HLD-after", 4000, kOpen + kHour);
    hold("HLD-other", 8000, kOpen + kHour, "S0");
    expense("E-cash", kOpen + kHour, 100);
    expense("E-explicit", kOpen + kHour, 200, "cash");
    expense("E-transfer", kOpen + kHour, 400, "transfer");
    expense("E-before", kOpen - kHour, 800);
    const data::ShiftTotals t =
            data::shiftTotalsFromStore(*shop, "S1", kOpen, core::ShopCurrency::kip);
    EXPECT_EQ(t.depositCash, kip(2000 + 4000));
    EXPECT_EQ(t.totalExpenses, kip(700)) << "transfer expenses raise the total";
    EXPECT_EQ(t.cashExpenses, kip(300)) << "but not the cash ones";
    // With an empty drawer at the start: 6000 of deposits - 300 of cash expenses = 5700.
    EXPECT_EQ(t.expectedCash(kip(0)), kip(6000 - 300));
}

// Amounts stored with fractions by older devices count as what each shows, rounded once as
// read: the expected cash is the exact sum of the rows the count dialog lists.
TEST_F(ShiftTotalsTest, StoredFractionsCountAsTheWholeAmountsEachRecordShows)
{
    // Each 1000.4 is rounded to 1000 before adding, giving 3000; adding first would give 3001.2
    // and so 3001.
    sale("INV-1", kOpen + kHour, 1000.4);
    sale("INV-2", kOpen + kHour, 1000.4);
    sale("INV-3", kOpen + kHour, 1000.4);
    hold("HLD-1", 999.5, kOpen + kHour);
    // Halves round up: 100.5 counts as 101, twice 202, where the unrounded sum would be 201. The
    // deposit of 999.5 likewise counts as 1000.
    expense("E1", kOpen + kHour, 100.5);
    expense("E2", kOpen + kHour, 100.5);
    const data::ShiftTotals t =
            data::shiftTotalsFromStore(*shop, "S1", kOpen, core::ShopCurrency::kip);
    EXPECT_EQ(t.cashSales, kip(3000));
    EXPECT_EQ(t.totalSales, kip(3000));
    EXPECT_EQ(t.depositCash, kip(1000));
    EXPECT_EQ(t.cashExpenses, kip(202));
    EXPECT_EQ(t.expectedCash(kip(500)), kip(500 + 3000 + 1000 - 202));
}

// One deposit that is not a number makes the whole call throw, although the sale beside it is
// readable. The caller gets no partial total that could pass for the shift's real one.
TEST_F(ShiftTotalsTest, UnreadableRecordFailsTheStoreRoad)
{
    sale("INV-1", kOpen + kHour, 700000);
    shop->documents().setDoc(
            "holds", "HLD-bad", {{"deposit", "much"}, {"depositMs", kOpen + kHour}});
    EXPECT_THROW(data::shiftTotalsFromStore(*shop, "S1", kOpen, core::ShopCurrency::kip),
            base::DecodeError);
}

TEST_F(ShiftTotalsTest, MemoryRoadCountsWhatFollowsTheOpening)
{
    QList<core::Order> sales;
    auto order = [](const char *id, qint64 ms, double amount, const char *method) {
        core::Order o;
        o.id = id;
        o.date = core::DateTime::fromMs(ms);
        o.paymentMethod = method;
        o.finalAmount = testmoney::money(amount, "LAK");
        o.amountReceived = testmoney::money(amount, "LAK");
        return o;
    };
    sales << order("INV-1", kOpen + kHour, 100000, "Cash") << order("INV-2", kOpen - kHour, 50000, "Cash")
          << order("INV-3", kOpen + kHour, 30000, "QR");
    // The deposit was paid earlier, so settling this order brings only 60000 - 20000 = 40000 of
    // cash, while the total still counts the full 60000.
    core::Order settled = order("INV-4", kOpen + kHour, 60000, "Cash");
    settled.holdDeposit = testmoney::kip(20000);
    sales << settled;
    QList<core::Expense> expenses;
    core::Expense e;
    e.amount = testmoney::kip(5000);
    e.date = core::DateTime::fromMs(kOpen + kHour);
    // The list takes a copy on each append, so e can be changed and appended again: first with no
    // method, then as a transfer, then as cash before the opening.
    expenses << e;
    e.paymentMethod = "transfer";
    expenses << e;
    e.date = core::DateTime::fromMs(kOpen - kHour);
    e.paymentMethod = "cash";
    expenses << e;
    const data::ShiftTotals t =
            data::shiftTotalsFromMemory(sales, expenses, kOpen, core::ShopCurrency::kip);
    EXPECT_EQ(t.totalSales, kip(190000));
    // 100000 from INV-1 and 40000 from INV-4; INV-2 is before the opening and INV-3 is not cash.
    EXPECT_EQ(t.cashSales, kip(140000));
    EXPECT_EQ(t.depositCash, kip(0));
    // Both later expenses count in the total, but only the one without a method is cash; the one
    // before the opening is in neither.
    EXPECT_EQ(t.totalExpenses, kip(10000));
    EXPECT_EQ(t.cashExpenses, kip(5000));
}

} // namespace

// Cash on delivery is collected by the courier at the door: an online order recorded as a
// sale in this shift puts nothing in the drawer, whether a transfer deposit was taken first
// (stored as "Split" with its cash part) or not; the counter's own cash sale still counts.
TEST_F(ShiftTotalsTest, CourierCashOfOnlineOrdersStaysOutOfTheDrawer)
{
    // The online orders carry no time of their own, so the recorder's clock is set inside the
    // shift before they are recorded.
    clock.setNowMs(kOpen + kHour);
    data::OnlineOrderRecorder recorder(*shop, clock);
    const auto onlineOrder = [](const char *id, Json payment) {
        return Json{{"id", id}, {"status", "confirmed"}, {"total", 150000},
                {"payment", std::move(payment)},
                {"items", Json::array({Json{{"productId", "gone"}, {"price", 150000}}})}};
    };
    ASSERT_TRUE(recorder.record(onlineOrder("sf-deposit", Json{{"method", "cod"}, {"deposit", 20000}}),
            QStringLiteral("Noy"), core::ShopCurrency::kip));
    ASSERT_TRUE(recorder.record(onlineOrder("sf-cod", Json{{"method", "cod"}}),
            QStringLiteral("Noy"), core::ShopCurrency::kip));
    sale("INV-1", kOpen + kHour, 40000);
    // Makes sure the deposit order really is stored as "Split"; otherwise the checks below would
    // pass without covering that case.
    ASSERT_EQ((*shop->orders().orderDoc(QStringLiteral("sf-deposit")))["paymentMethod"], "Split");

    const data::ShiftTotals stored =
            data::shiftTotalsFromStore(*shop, "S1", kOpen, core::ShopCurrency::kip);
    EXPECT_EQ(stored.totalSales, kip(150000 + 150000 + 40000));
    EXPECT_EQ(stored.cashSales, kip(40000));

    // The same two stored orders are read back for the memory road, which must agree on them.
    // INV-1 is left out, so the total is 300000 and no cash remains.
    QList<core::Order> sales;
    for (const char *id : {"sf-deposit", "sf-cod"})
        sales << core::Order::fromJson(*shop->orders().orderDoc(QString::fromUtf8(id)),
                core::ShopCurrency::kip, totalsReadClock);
    const data::ShiftTotals memory =
            data::shiftTotalsFromMemory(sales, {}, kOpen, core::ShopCurrency::kip);
    EXPECT_EQ(memory.totalSales, kip(300000));
    EXPECT_EQ(memory.cashSales, kip(0));
}
