// The delivery monitor's writes over a real store: status steps, the fee, the payment into the
// open shift with its stock (one transaction), cancelling paid and unpaid orders, and the spam
// clean's pages.

#include "data/orders/delivery_orders.h"

#include "base/error.h"
#include "data/orders/booking_fixture.h"
#include "data/shift/shift_totals.h"
#include "support/money_values.h"

namespace {

using namespace repotest;
using bookingtest::BookingTest;

// Drives delivery orders through fee, status steps, payment, cancelling and the spam clean, and
// reads the results back from the store. A payment touches three records, the order, the stock of
// its tracked products and the shift, so the tests compare all three after a success, a failure
// and a refusal. Tests that pay first store an open shift under the same id, S1, that they give to
// DeliveryOrders. Products are saved before the orders that sell them, because stock is moved on
// the stored product.
class DeliveryOrdersTest : public BookingTest
{
protected:
    // Stores an unpaid delivery order. The amounts are fixed at 500 whatever the lines hold, so
    // money checks expect 500 per order unless `extra` says otherwise. A `dateMs` of 0 means the
    // clock's present time.
    void putDelivery(const QString &id, QList<core::CartItem> lines, Json extra = Json::object(), qint64 dateMs = 0)
    {
        Json items = Json::array();
        for (const core::CartItem &l : lines)
            items.push_back(l.toJson());
        Json o{{"id", id.toStdString()}, {"dateMs", dateMs ? dateMs : clock.nowMs()}, {"items", items},
               {"totalAmount", 500}, {"discount", 0}, {"finalAmount", 500}, {"paymentMethod", "Pending"},
               {"orderType", "Delivery"}, {"status", "pending"}, {"cashierName", "web"}};
        // Comes after the defaults so that keys in `extra` win: a totalAmount of 100 replaces the
        // 500.
        o.update(extra);
        shop->orders().saveOrderMap(o);
    }
    // Pages until the clean would stop, as the monitor runs them.
    static void spamClean(data::DeliveryOrders &orders, std::optional<local_core::OrderPosition> &cursor,
                          std::vector<int> &reads, int &deleted)
    {
        // Ends on an empty page, or on a short page that deleted nothing. A short page that did
        // delete is followed by another read. The caller's cursor is passed by reference, so each
        // page goes on from where the last one stopped.
        for (;;) {
            const auto page = orders.cleanSpamPage(cursor);
            if (page.read == 0)
                break;
            reads.push_back(page.read);
            deleted += page.deleted;
            if (page.read < data::DeliveryOrders::kSpamPage && page.deleted == 0)
                break;
        }
    }
    // The order must exist, as the optional is dereferenced unchecked; use orderExists for one
    // that may be gone.
    Json order(const char *id) { return *shop->orders().orderDoc(QString::fromLatin1(id)); }
    double stockOf(const char *id)
    {
        return shop->catalogue().productById(QString::fromLatin1(id), testmoney::lak)->stock;
    }
    // A shift total as stored; an increment by 0 writes nothing, so a missing one is 0.
    double shiftField(const char *field)
    {
        // A missing shift document also reads as 0, so a 0 here does not prove that the shift is
        // stored.
        const Json v = shop->documents()
                               .doc(QStringLiteral("shifts"), QStringLiteral("S1"))
                               .value_or(Json::object())
                               .value(field, Json());
        return v.is_number() ? v.get<double>() : 0;
    }
};

TEST_F(DeliveryOrdersTest, PaymentTakesStockAndMoneyIntoTheShiftAtOnce)
{
    shop->documents().setDoc(QStringLiteral("shifts"), QStringLiteral("S1"),
            Json{{"isOpen", true}, {"openedMs", 0}});
    shop->catalogue().saveProduct(tracked("cup", "Cup", 10));
    shop->catalogue().saveProduct(tracked("water", "Water", 100));
    // Built directly and not with tracked(), this product has no stock to count, which is why
    // three lines give only two movements.
    core::Product loose(QStringLiteral("loose"), QStringLiteral("Loose"), testmoney::kip(1000), QStringLiteral("Food"), QString());
    shop->catalogue().saveProduct(loose);
    core::CartItem pack = lineOf(tracked("water", "Water", 100), 3, 300);
    pack.unitQty = 6;
    putDelivery(QStringLiteral("D1"), {lineOf(tracked("cup", "Cup", 10), 3, 300), pack, lineOf(loose, 2, 200)});
    clearOutbox();
    data::DeliveryOrders orders(*shop, QStringLiteral("Keo"), QStringLiteral("S1"));
    ASSERT_TRUE(orders.pay(QStringLiteral("D1"), QStringLiteral("Cash"), lak));
    EXPECT_EQ(stockOf("cup"), 7);
    EXPECT_EQ(stockOf("water"), 82) << "a pack of 6 × 3 moves 18";
    const std::vector<Json> moves = movements();
    ASSERT_EQ(moves.size(), 2u) << "the untracked product moves nothing";
    EXPECT_EQ(moves[0]["quantityChange"], -3);
    EXPECT_EQ(moves[0]["previousStock"], 10);
    EXPECT_EQ(moves[0]["newStock"], 7);
    EXPECT_EQ(moves[0]["reason"], q("ຂາຍອອກ (Delivery)"));
    EXPECT_EQ(moves[0]["userId"], "Keo");
    EXPECT_EQ(shiftField("cashSales"), 500.0);
    EXPECT_EQ(shiftField("transferSales"), 0.0);
    EXPECT_EQ(shiftField("totalSales"), 500.0);
    EXPECT_EQ(order("D1")["paymentMethod"], "Cash");
    EXPECT_EQ(order("D1")["status"], "completed");
    // The opening time passed in is a second after the order's date, so the order cannot be
    // counted by its date; it has to be tied to the shift by the payment itself.
    EXPECT_EQ(data::shiftTotalsFromStore(*shop, QStringLiteral("S1"), clock.nowMs() + 1000, lak)
                      .cashSales,
            testmoney::kip(500))
            << "the open shift counts an order placed before it";

    // An order without lines moves money only: the transfer leaves cashSales at 500 and brings
    // totalSales to 500 + 500 = 1000.
    putDelivery(QStringLiteral("D2"), {});
    ASSERT_TRUE(orders.pay(QStringLiteral("D2"), QStringLiteral("Transfer"), lak));
    EXPECT_EQ(shiftField("cashSales"), 500.0);
    EXPECT_EQ(shiftField("transferSales"), 500.0);
    EXPECT_EQ(shiftField("totalSales"), 1000.0);
    // An id that is not stored gives false and does not throw.
    EXPECT_FALSE(orders.pay(QStringLiteral("none"), QStringLiteral("Cash"), lak));
    EXPECT_ANY_THROW(data::DeliveryOrders(*shop, QStringLiteral("Keo"), std::nullopt)
                             .pay(QStringLiteral("D2"), QStringLiteral("Cash"), lak));
}

TEST_F(DeliveryOrdersTest, AFailedPaymentWritesNothing)
{
    shop->documents().setDoc(
            QStringLiteral("shifts"), QStringLiteral("S1"), Json{{"isOpen", true}});
    shop->catalogue().saveProduct(tracked("cup", "Cup", 10));
    putDelivery(QStringLiteral("D1"), {lineOf(tracked("cup", "Cup", 10), 3, 300)});
    const QString before = snapshot();
    // Set only after the order is stored, and it stops nothing but updates of orders. Stock and
    // shift writes could still succeed on their own, so they stay unchanged only if they are
    // undone together with the order's update.
    exec("CREATE TRIGGER fail BEFORE UPDATE ON orders BEGIN SELECT RAISE(ABORT, 'disk said no'); END");
    data::DeliveryOrders orders(*shop, QStringLiteral("Keo"), QStringLiteral("S1"));
    EXPECT_ANY_THROW(orders.pay(QStringLiteral("D1"), QStringLiteral("Cash"), lak));
    exec("DROP TRIGGER fail");
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(stockOf("cup"), 10);
}

// A second tap, or a list shown before the order was paid or cancelled: the stored order
// decides, and nothing is taken twice or brought back.
TEST_F(DeliveryOrdersTest, APaidOrCancelledOrderIsNotPaidAgain)
{
    shop->documents().setDoc(
            QStringLiteral("shifts"), QStringLiteral("S1"), Json{{"isOpen", true}});
    shop->catalogue().saveProduct(tracked("cup", "Cup", 10));
    data::DeliveryOrders orders(*shop, QStringLiteral("Keo"), QStringLiteral("S1"));
    putDelivery(QStringLiteral("D1"), {lineOf(tracked("cup", "Cup", 10), 3, 300)});
    ASSERT_TRUE(orders.pay(QStringLiteral("D1"), QStringLiteral("Cash"), lak));
    putDelivery(QStringLiteral("D2"), {lineOf(tracked("cup", "Cup", 10), 2, 200)});
    ASSERT_TRUE(orders.cancel(QStringLiteral("D2"), QString(), lak));

    // Each refusal has its own reason, so the message tells a paid order from a cancelled one.
    const struct
    {
        const char *id;
        QString reason;
    } cases[] = {{"D1", data::DeliveryOrders::paidAlreadyReason()},
            {"D2", data::DeliveryOrders::cancelledReason()}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        const QString before = snapshot();
        const Json stored = order(c.id);
        try {
            // Tries a different method from the first payment, so money taken twice would show up
            // in transferSales, which is checked to be 0 below.
            orders.pay(QString::fromLatin1(c.id), QStringLiteral("Transfer"), lak);
            FAIL() << "paid again";
        } catch (const base::Error &e) {
            EXPECT_EQ(e.message(), c.reason);
        }
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(order(c.id), stored);
    }
    // 10 - 3 for the paid D1. The 2 cups of D2 never left the stock, as it was cancelled before
    // any payment, so nothing comes back for them either.
    EXPECT_EQ(stockOf("cup"), 7);
    EXPECT_EQ(shiftField("cashSales"), 500.0);
    EXPECT_EQ(shiftField("transferSales"), 0.0);
    EXPECT_EQ(data::shiftTotalsFromStore(*shop, QStringLiteral("S1"), 0, lak).totalSales,
            testmoney::kip(500));
    // A status step must not revive a cancelled order: it throws, and the order stays voided.
    EXPECT_THROW(orders.setStatus(QStringLiteral("D2"), QStringLiteral("Delivered")), base::Error);
    EXPECT_EQ(order("D2")["status"], "voided");
}

TEST_F(DeliveryOrdersTest, StepsFeeAndCancel)
{
    shop->documents().setDoc(
            QStringLiteral("shifts"), QStringLiteral("S1"), Json{{"isOpen", true}});
    shop->catalogue().saveProduct(tracked("cup", "Cup", 10));
    data::DeliveryOrders orders(*shop, QStringLiteral("Keo"), QStringLiteral("S1"));
    // The discount is larger than total and fee together: 100 + 20 - 150 is -30, and finalAmount
    // is held at 0. Cutting off at 0 before adding the fee would give 20 instead.
    putDelivery(QStringLiteral("D1"), {}, Json{{"totalAmount", 100}, {"discount", 150}, {"paymentStatus", "cod"}});
    ASSERT_TRUE(orders.setFee(QStringLiteral("D1"), base::Money::ofUnits(20, QStringLiteral("LAK"))));
    EXPECT_EQ(order("D1")["finalAmount"], 0.0);
    EXPECT_EQ(order("D1")["deliveryFee"], 20.0);
    ASSERT_TRUE(orders.setStatus(QStringLiteral("D1"), QStringLiteral("Accepted")));
    EXPECT_EQ(order("D1")["kitchenStatus"], "cooking");
    // Delivering settles a cod order without a call to pay: paymentStatus goes from cod to paid
    // and the order is completed.
    ASSERT_TRUE(orders.setStatus(QStringLiteral("D1"), QStringLiteral("Delivered")));
    EXPECT_EQ(order("D1")["paymentStatus"], "paid");
    EXPECT_EQ(order("D1")["status"], "completed");

    // A paid order cancelled gives its stock back; an unpaid one touches nothing.
    putDelivery(QStringLiteral("D2"), {lineOf(tracked("cup", "Cup", 10), 3, 300)});
    // Empties the outbox after the setup, so the stock jobs counted below come from the payment
    // and the cancel alone.
    clearOutbox();
    ASSERT_TRUE(orders.pay(QStringLiteral("D2"), QStringLiteral("Cash"), lak));
    EXPECT_EQ(stockOf("cup"), 7);
    // A reason of blanks counts as none, so the default text is stored; D3 below keeps the reason
    // it is given.
    ASSERT_TRUE(orders.cancel(QStringLiteral("D2"), QStringLiteral("  "), lak));
    EXPECT_EQ(stockOf("cup"), 10);
    // The payment's stock out names the order as the cancel's stock back does: the server
    // lets a role without stock rights put back only what the sale's own movements took.
    std::vector<Json> stockJobs;
    for (const local_core::OutboxEntry &e : entries())
        if (e.op == u"stock_delta")
            stockJobs.push_back(e.payload);
    ASSERT_EQ(stockJobs.size(), 2u);
    for (const Json &job : stockJobs)
        EXPECT_EQ(job.value("sale", std::string()), "D2") << job.dump();
    EXPECT_EQ(order("D2")["deliveryStatus"], "Cancelled");
    EXPECT_EQ(order("D2")["voidReason"], q("ຍົກເລີກການຈັດສົ່ງ"));
    EXPECT_EQ(data::shiftTotalsFromStore(*shop, QStringLiteral("S1"), 0, lak).cashSales,
            testmoney::kip(0))
            << "its money is out again";
    putDelivery(QStringLiteral("D3"), {lineOf(tracked("cup", "Cup", 10), 3, 300)});
    // D3 was never paid, so its 3 cups were never taken; giving them back would raise the stock to
    // 13.
    ASSERT_TRUE(orders.cancel(QStringLiteral("D3"), QStringLiteral("no answer"), lak));
    EXPECT_EQ(stockOf("cup"), 10);
    EXPECT_EQ(order("D3")["voidReason"], "no answer");
    EXPECT_FALSE(orders.cancel(QStringLiteral("none"), {}, lak));
    ASSERT_TRUE(orders.markPaid(QStringLiteral("D3")));
    EXPECT_EQ(order("D3")["paymentStatus"], "paid");
}

TEST_F(DeliveryOrdersTest, SpamCleanPages)
{
    // Dates start at 1000 because putDelivery would replace a 0 with the clock's time, and each
    // order gets a date of its own.
    shop->atomically([&] {
        for (int i = 0; i < 250; ++i)
            putDelivery(QStringLiteral("POS-%1").arg(i), {}, Json::object(), 1000 + i);
    });
    // The clean takes no payment, so it runs without a shift.
    data::DeliveryOrders orders(*shop, QStringLiteral("Keo"), std::nullopt);
    std::optional<local_core::OrderPosition> cursor;
    std::vector<int> reads;
    int deleted = 0;
    spamClean(orders, cursor, reads, deleted);
    // 250 orders in pages of 100: the third page holds 50 and deletes nothing, which ends the loop
    // without a further read.
    EXPECT_EQ(reads, (std::vector<int>{100, 100, 50}));
    EXPECT_EQ(deleted, 0);

    // These differ from the first 250 only in id and date, yet they are the ones deleted. With 120
    // of them, more than a page holds, the clean has to carry on past a page it deleted from.
    shop->atomically([&] {
        for (int i = 0; i < 120; ++i)
            putDelivery(QStringLiteral("WEB-%1").arg(i), {}, Json::object(), 5000 + i);
    });
    // The cursor is cleared to start over from the first page. `deleted` is not, but it was
    // checked to be 0 above, so the 120 comes from this run alone.
    cursor.reset();
    reads.clear();
    spamClean(orders, cursor, reads, deleted);
    EXPECT_EQ(deleted, 120);
    EXPECT_FALSE(shop->orders().orderExists(QStringLiteral("WEB-7")));
    EXPECT_TRUE(shop->orders().orderExists(QStringLiteral("POS-7")));
}

} // namespace
