// The dashboard's corrections of a sold bill on a real store: another payment method, a void
// with its stock, and a bill gone meanwhile; an open credit bill keeps its method.

#include "data/reports/bill_corrections.h"

#include "base/clock.h"
#include "base/error.h"
#include "core/money/shop_currency.h"
#include "data/orders/booking_fixture.h"
#include "data/orders/order_corrections.h"
#include "local_core/store_state_error.h"
#include "support/money_values.h"

namespace {

// The clock a record without a readable time is read on.
const base::ManualClock correctionsReadClock;

} // namespace

namespace {

using namespace repotest;
using bookingtest::BookingTest;

// Sells a bill through the normal booking, corrects it, and reads back the order and the product's
// stock. Water starts at 100 and the usual sale takes 2 for 20,000, so 98 is the stock most checks
// start from. Corrections work on the stored bill, found by id; where one must be refused, a
// snapshot shows that nothing was written.
class BillCorrectionsTest : public BookingTest
{
protected:
    // A received amount of 0 means none is given, and the request keeps its own default.
    core::Order sell(const QString &method, double received = 0)
    {
        data::SaleRequest r = request({lineOf(tracked("water", "Water", 100), 2, 20000)});
        r.payment.method = method;
        if (received > 0)
            r.payment.received = testmoney::money(received, "LAK");
        return data::SaleBooking(*shop).book(r, lak).order;
    }
    // The bill must exist, as the result is dereferenced unchecked.
    Json stored(const QString &id) { return *shop->orders().orderDoc(id); }
    void SetUp() override
    {
        BookingTest::SetUp();
        shop->catalogue().saveProduct(tracked("water", "Water", 100));
        // Made before the bill corrections, which are built on it.
        corrections = std::make_unique<data::OrderCorrections>(*shop, QStringLiteral("Keo"));
        bills = std::make_unique<data::BillCorrections>(*shop, *corrections);
    }

    std::unique_ptr<data::OrderCorrections> corrections;
    std::unique_ptr<data::BillCorrections> bills;
};

TEST_F(BillCorrectionsTest, PaymentMethodChanges)
{
    const core::Order sold = sell(QStringLiteral("Cash"));
    // The two parts add up to the bill's 20,000.
    bills->changePayment(
            sold.id, QStringLiteral("Split"), Json{{"Cash", 5000}, {"Transfer", 15000}}, lak);
    EXPECT_EQ(stored(sold.id)["splitPayments"]["Transfer"], 15000);
    // A value no sale would leave behind, planted to show which change of method rewrites the
    // amount received: QR leaves the 1 alone, Cash sets it to the bill's total.
    shop->orders().updateOrder(sold.id, Json{{"amountReceived", 1}});
    bills->changePayment(sold.id, QStringLiteral("QR"), std::nullopt, lak);
    // Leaving Split has to clear the parts, or the bill would still list a transfer under QR.
    EXPECT_TRUE(stored(sold.id)["splitPayments"].is_null());
    EXPECT_EQ(stored(sold.id)["amountReceived"], 1); // left alone
    bills->changePayment(sold.id, QStringLiteral("Cash"), std::nullopt, lak);
    EXPECT_EQ(stored(sold.id)["paymentMethod"], "Cash");
    EXPECT_EQ(stored(sold.id)["amountReceived"], sold.finalAmount.toDouble());
}

TEST_F(BillCorrectionsTest, OpenCreditKeepsItsMethod)
{
    putMember(QStringLiteral("m1"), 0, 0);
    data::SaleRequest r = request({lineOf(tracked("water", "Water", 100), 1, 10000)});
    r.payment.member = member(QStringLiteral("m1"));
    r.payment.method = QStringLiteral("Credit");
    const core::Order sold = data::SaleBooking(*shop).book(r, lak).order;
    // Makes sure the bill really has an open balance; without one the refusal below would prove
    // nothing.
    ASSERT_GT(core::Order::fromJson(stored(sold.id), lak, correctionsReadClock).creditBalance.toDouble(), 0);
    const QString before = snapshot();
    EXPECT_THROW(
            bills->changePayment(sold.id, QStringLiteral("Cash"), std::nullopt, lak), base::Error);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(BillCorrectionsTest, VoidOnceAndAMissingBill)
{
    const core::Order sold = sell(QStringLiteral("Cash"));
    EXPECT_EQ(shop->catalogue().productById(QStringLiteral("water"), testmoney::lak)->stock, 98);
    EXPECT_TRUE(bills->voidBill(sold.id, QStringLiteral("wrong table"), lak));
    EXPECT_EQ(stored(sold.id)["status"], "voided");
    EXPECT_EQ(stored(sold.id)["voidReason"], "wrong table");
    EXPECT_EQ(shop->catalogue().productById(QStringLiteral("water"), testmoney::lak)->stock, 100);
    // A second void reports false and must not return the 2 again, which would make 102.
    EXPECT_FALSE(bills->voidBill(sold.id, QStringLiteral("again"), lak));
    EXPECT_EQ(shop->catalogue().productById(QStringLiteral("water"), testmoney::lak)->stock, 100);

    const core::Order gone = sell(QStringLiteral("Cash"));
    shop->orders().deleteOrder(gone.id);
    // Taken after the bill is deleted, so it covers all three refused corrections that follow.
    const QString before = snapshot();
    try {
        bills->voidBill(gone.id, QStringLiteral("late"), lak);
        FAIL() << "a missing bill was voided";
    } catch (const local_core::StoreStateError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("ບໍ່ພົບບິນ ") + gone.id);
    }
    EXPECT_THROW(bills->changePayment(gone.id, QStringLiteral("QR"), std::nullopt, lak),
            local_core::StoreStateError);
    core::Order edited = gone;
    // The copy differs from the bill, so the edit has something to write and is refused for the
    // missing bill alone.
    edited.finalAmount = testmoney::kip(1);
    EXPECT_THROW(bills->editBill(gone, edited, lak), local_core::StoreStateError);
    EXPECT_EQ(snapshot(), before); // no stock moved
}

// The editor's copy goes stale after its first save: every edit moves stock from the bill as
// stored, and a bill voided meanwhile is not edited back to life.
TEST_F(BillCorrectionsTest, EditsWorkAgainstTheStoredBill)
{
    const core::Order sold = sell(QStringLiteral("Cash"));
    const auto stock = [&] { return shop->catalogue().productById(QStringLiteral("water"), testmoney::lak)->stock; };
    // Each copy is built from the bill as first sold, with 2 items, whatever has been saved since.
    // Lines and totals are changed together so that they agree.
    const auto withWater = [&](qint64 qty) {
        core::Order e = sold;
        e.items = {lineOf(tracked("water", "Water", 100), qty, 10000.0 * double(qty))};
        e.totalAmount = e.finalAmount = testmoney::kip(10000 * qty);
        return e;
    };
    ASSERT_EQ(stock(), 98);
    // The 2 sold go back and 5 are taken: 98 + 2 - 5 = 95.
    bills->editBill(sold, withWater(5), lak);
    EXPECT_EQ(stock(), 95);
    // The stored bill has 5, so 95 + 5 - 3 = 97. Working from the stale copy's 2 would give 94.
    bills->editBill(sold, withWater(3), lak); // the same, now stale, copy
    EXPECT_EQ(stock(), 97);
    EXPECT_EQ(core::Order::fromJson(stored(sold.id), lak, correctionsReadClock).items.front().quantity, 3);

    ASSERT_TRUE(bills->voidBill(sold.id, QStringLiteral("wrong"), lak));
    // The void returns the 3 of the last edit, not the 2 first sold.
    EXPECT_EQ(stock(), 100);
    const QString before = snapshot();
    try {
        // The copy still says the bill is live, so the refusal has to come from the stored status.
        bills->editBill(sold, withWater(4), lak);
        FAIL() << "a voided bill was edited";
    } catch (const base::Error &e) {
        EXPECT_EQ(e.message(), data::BillCorrections::voidedNotEditable());
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(stored(sold.id)["status"], "voided");
    EXPECT_EQ(stock(), 100);
}

} // namespace
