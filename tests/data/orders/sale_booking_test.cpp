// Booking counter sales on a real store file: the order map, points, credit, held bills,
// serial units, recipe stock, and the all-or-nothing transaction.

#include "data/orders/sale_booking.h"

#include "core/holds/hold_ticket.h"
#include "core/money/shop_currency.h"
#include "data/orders/booking_fixture.h"
#include "data/orders/hold_changed_error.h"
#include "support/money_values.h"

#include <nlohmann/json.hpp>

#include <QCryptographicHash>

#include <iostream>

namespace {

using namespace repotest;
using bookingtest::BookingTest;

// Booking fills the order map key by key, and the key list below is not alphabetical, so the
// comparison holds only while Json keeps insertion order. Adding, dropping or moving a key in the
// order map must be matched here.
TEST_F(BookingTest, StoresTheOrderMapInItsKeyOrder)
{
    // Both the product and its topping get an inline data: picture, because the stored order has
    // to drop the two of them separately.
    core::Product cake = tracked("cake", "Cake", 10);
    cake.image = QStringLiteral("data:image/png;base64,AAAA");
    core::Product syrup(QStringLiteral("syr"), QStringLiteral("Syrup"), testmoney::kip(2000),
            QStringLiteral("Topping"), QStringLiteral("data:image/png;base64,BBBB"));
    core::CartItem line = lineOf(cake, 2, 30000);
    line.toppings = {syrup};

    data::SaleRequest r = request({line});
    // The THB discount is given as 10 baht and as its worth of 6500 kip, which is 650 kip to the
    // baht. These fields are here to fill the request; the test checks that their keys are
    // present, not what they hold.
    r.payment.received = testmoney::kip(30000);
    r.payment.discountCcy = QStringLiteral("THB");
    r.payment.discountNative = base::Money::fromDouble(10, QStringLiteral("THB"));
    r.payment.discountKip = testmoney::kip(6500);
    r.shiftId = QStringLiteral("sh1");
    r.branchId = QStringLiteral("b1");
    r.sendToKitchen = true;
    r.cashierId = QStringLiteral("u7");
    // 3600000 ms is one hour. The clock is moved before booking because the order id is built from
    // the clock, and it then stands still, so the prefix check below can read the same value
    // again.
    clock.setNowMs(clock.nowMs() + 3600000); // the day's first sale at 08:00
    const data::BookedSale sale = data::SaleBooking(*shop).book(r, lak);

    const Json stored = orderPayload(sale.order.id);
    std::vector<std::string> keys;
    // Only the names are collected, in the order the map yields them; the values that matter are
    // checked one by one further down.
    for (auto it = stored.begin(); it != stored.end(); ++it)
        keys.push_back(it.key());
    const std::vector<std::string> expected = {"id", "queueNumber", "date", "dateMs", "items",
            "totalAmount", "discount", "finalAmount", "cashierName", "cashierId", "paymentMethod",
            "orderType", "memberId", "tableName", "pointsEarned", "pointsRedeemed", "status",
            "voidReason", "splitPayments", "deliveryAddress", "customerPhone", "deliveryFee",
            "deliveryStatus", "branchId", "deliveryLat", "deliveryLng", "promoDiscount",
            "promoFreeQty", "creditBalance", "amountReceived", "memberName", "paidCurrency",
            "paidForeignAmount", "exchangeRate", "discountCcy", "discountNative", "discountKip",
            "plate", "workerName", "workerCommission", "paymentStatus", "slipImage",
            "kitchenStatus", "shiftId"};
    EXPECT_EQ(keys, expected);

    EXPECT_TRUE(sale.order.id.startsWith(QStringLiteral("INV-%1-").arg(clock.nowMs())));
    EXPECT_EQ(stored["queueNumber"], 1);
    EXPECT_EQ(stored["kitchenStatus"], "waiting");
    EXPECT_EQ(stored["branchId"], "b1");
    // The stored copy has an empty string in place of each inline picture, while the key itself
    // stays. The order handed back to the caller must not be stripped with it, since the receipt
    // is made from that one.
    EXPECT_EQ(stored["items"][0]["product"]["image"], "");
    EXPECT_EQ(stored["items"][0]["toppings"][0]["image"], "");
    EXPECT_TRUE(sale.order.items[0].product.image.startsWith(QStringLiteral("data:")))
            << "the receipt still gets the picture";
    // Neither a table name nor an order type is set in this test, so this is the value a plain
    // counter sale ends up with.
    EXPECT_EQ(stored["orderType"], "Take-away");
    EXPECT_EQ(stored["status"], "completed");

    // The next sale takes the next number of the day.
    EXPECT_EQ(
            data::SaleBooking(*shop).book(request({lineOf(cake, 1, 15000)}), lak).order.queueNumber,
            2);
}

// One point is earned for each full 10000 kip of the cart total, taken before the discount: 25000
// gives 2, 9999 gives 0, and 50000 less a discount of 10000 still gives 5. The member's balance
// moves by earned minus redeemed in a single increment, and a net of zero writes nothing.
TEST_F(BookingTest, MemberPointsFollowTheCartTotal)
{
    struct Case
    {
        const char *name;
        double total;
        double discount;
        qint64 redeemed;
        qint64 earned;
        // The net change expected on the member. It is empty both when nothing is earned or
        // redeemed and when the two cancel out, as with 3 earned and 3 redeemed.
        std::optional<qint64> written; // none: no points write at all
    };
    const Case cases[] = {
            {"two full tens of thousands", 25000, 0, 0, 2, 2},
            {"below one point", 9999, 0, 0, 0, std::nullopt},
            {"earned equals redeemed", 30000, 0, 3, 3, std::nullopt},
            {"more redeemed than earned", 30000, 0, 5, 3, -2},
            {"before the discount", 50000, 10000, 0, 5, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from 10 points, so results do not add up across cases. The outbox
        // is emptied after the member is written, so the count below sees just the jobs of the
        // sale.
        putMember(QStringLiteral("m1"), 10, 0);
        clearOutbox();
        data::SaleRequest r = request({lineOf(tracked("soap", "Soap", 100), 1, c.total)});
        r.payment.member = member(QStringLiteral("m1"));
        r.payment.discount = testmoney::money(c.discount, "LAK");
        r.payment.pointsRedeemed = c.redeemed;
        const data::BookedSale sale = data::SaleBooking(*shop).book(r, lak);

        EXPECT_EQ(orderPayload(sale.order.id)["pointsEarned"], c.earned);
        // With 5 redeemed against 3 earned the stored balance is 10 - 2 = 8.
        EXPECT_EQ(memberField("m1", "points"), 10 + c.written.value_or(0));
        // This asks whether the optional holds a value, not whether the value is nonzero, so the
        // -2 case also expects one job. The job is an increment and not a whole document.
        EXPECT_EQ(opsOf("doc_inc").size(), c.written ? 1u : 0u);
        // The total handed back must agree with the stored balance: 3 earned + 10 - 5 redeemed =
        // 8.
        EXPECT_EQ(sale.pointsTotal, c.earned + 10 - c.redeemed);
    }
}

// A credit sale charges the member for what is left after the money paid now, and a cash sale
// records the money handed over and gives change. The amounts differ on purpose, so that a mix-up
// between price, payment and rest shows.
TEST_F(BookingTest, CreditAndCashAmounts)
{
    putMember(QStringLiteral("m1"), 0, 5000);
    data::SaleRequest credit = request({lineOf(tracked("tv", "TV", 3), 1, 100000)});
    credit.payment.method = QStringLiteral("Credit");
    // Part of the 100000 is paid at once, which leaves 100000 - 30000 = 70000 on credit.
    credit.payment.received = testmoney::kip(30000);
    credit.payment.member = member(QStringLiteral("m1"));
    const data::BookedSale onCredit = data::SaleBooking(*shop).book(credit, lak);

    const Json o = orderPayload(onCredit.order.id);
    EXPECT_EQ(o["creditBalance"], 70000.0);
    // The 30000 paid now does not appear here: a credit order stores 0 as the amount received, and
    // the part payment can be read from the total less creditBalance.
    EXPECT_EQ(o["amountReceived"], 0.0);
    const std::vector<Json> ledger = shop->documents().docs(QStringLiteral("members/m1/ledger"));
    // This is an ASSERT because the lines after it index the first entry, which must not be done
    // on an empty list.
    ASSERT_EQ(ledger.size(), 1u);
    EXPECT_EQ(ledger[0]["type"], "charge");
    EXPECT_EQ(ledger[0]["amount"], 70000.0);
    EXPECT_EQ(ledger[0]["orderId"], base::toStd(onCredit.order.id));
    EXPECT_EQ(ledger[0]["note"], q("ບິນຂາຍເຊື່ອ"));
    // The charge is added to what the member already owed: 5000 + 70000 = 75000. The ledger entry
    // holds the charge alone, the member document the running balance.
    EXPECT_EQ(memberField("m1", "balance"), 75000.0);

    data::SaleRequest cash = request({lineOf(tracked("fan", "Fan", 3), 1, 42000)});
    cash.payment.received = testmoney::kip(50000);
    const data::BookedSale inCash = data::SaleBooking(*shop).book(cash, lak);
    // Stored is the 50000 handed over, not the price of 42000; the 8000 between them is returned
    // as change.
    EXPECT_EQ(orderPayload(inCash.order.id)["amountReceived"], 50000.0);
    EXPECT_EQ(inCash.change, testmoney::kip(8000));
}

// Each line is money rounded once, half away from zero, where it is made (a price worked out
// with a fraction), and the sale adds the lines exactly as the payment counted them: the order
// stores the amounts that were shown and asked for.
TEST_F(BookingTest, AmountsAreWholeKipAsThePaymentCountedThem)
{
    putMember(QStringLiteral("m1"), 0, 0);
    struct Case
    {
        const char *name;
        QList<double> lines;
        double discount, fee, received;
        const char *method;
        double total, final, credit, change;
    };
    // Three lines of 3333.5 become 3334 each and add up to 10002, where rounding the sum of
    // 10000.5 would give 10001. In the credit case 1000.4 and 0.3 become 1000 and 0, so the total
    // is 1000 and not 1001, and 300 paid leaves 700 on credit.
    const Case cases[] = {
            {"each line's half rounds up", {3333.5, 3333.5, 3333.5}, 1000, 0, 9002, "Cash",
                    10002, 9002, 0, 0},
            {"change from the rounded due", {2499.4}, 0, 5000, 10000, "Cash", 2499, 7499, 0,
                    2501},
            {"credit of the rounded rest", {1000.4, 0.3}, 0, 0, 300, "Credit", 1000, 1000, 700,
                    0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<core::CartItem> lines;
        for (double t : c.lines)
            lines << lineOf(tracked("x", "X", 0), 1, t);
        data::SaleRequest r = request(lines);
        r.payment.discount = testmoney::money(c.discount, "LAK");
        r.payment.deliveryFee = testmoney::money(c.fee, "LAK");
        r.payment.received = testmoney::money(c.received, "LAK");
        r.payment.method = QString::fromLatin1(c.method);
        // Only the credit case names a member, as the unpaid rest has to be charged to someone.
        if (r.payment.method == u"Credit")
            r.payment.member = member(QStringLiteral("m1"));
        const data::BookedSale sale = data::SaleBooking(*shop).book(r, lak);
        const Json o = orderPayload(sale.order.id);
        EXPECT_EQ(o["totalAmount"], c.total);
        EXPECT_EQ(o["finalAmount"], c.final);
        // A cash order stores 0 here and not null, so the same comparison serves all the cases.
        EXPECT_EQ(o["creditBalance"], c.credit);
        EXPECT_EQ(sale.change, testmoney::money(c.change, "LAK"));
        // The amount due takes in the discount and the delivery fee: 2499 + 5000 = 7499 in the
        // second case, so 10000 received gives 2501 back.
        EXPECT_EQ(sale.due, testmoney::money(c.final, "LAK"));
    }
}

// A table name alone makes the order a dine-in one, and a queue number reserved earlier is used as
// it is in place of the next number of the day. For a delivery the fee is added to the final
// amount, 20000 + 5000 = 25000, and the delivery starts as Pending.
TEST_F(BookingTest, TableBillAndDelivery)
{
    data::SaleRequest table = request({lineOf(tracked("rice", "Rice", 50), 2, 40000)});
    table.tableName = QStringLiteral("T3");
    table.reservedQueueNo = 7;
    const Json t = orderPayload(data::SaleBooking(*shop).book(table, lak).order.id);
    EXPECT_EQ(t["orderType"], "Dine-in");
    EXPECT_EQ(t["tableName"], "T3");
    EXPECT_EQ(t["queueNumber"], 7);

    data::SaleRequest delivery = request({lineOf(tracked("rice", "Rice", 50), 1, 20000)});
    delivery.payment.orderType = QStringLiteral("Delivery");
    delivery.payment.deliveryFee = testmoney::kip(5000);
    const Json d = orderPayload(data::SaleBooking(*shop).book(delivery, lak).order.id);
    EXPECT_EQ(d["deliveryStatus"], "Pending");
    EXPECT_EQ(d["finalAmount"], 25000.0);
}

// A deposit paid one way and the rest paid another way make a split payment: 20000 in cash and
// 100000 - 20000 = 80000 by QR, which is stored under Transfer. Booking also closes the ticket,
// working from the stored document and not from the copy in the cart.
TEST_F(BookingTest, HeldBillWithACashDepositPaidByTransfer)
{
    core::HoldTicket hold;
    hold.id = QStringLiteral("HLD-1-abc");
    hold.no = 12;
    hold.deposit = testmoney::kip(20000);
    hold.depositMethod = QStringLiteral("Cash");
    hold.history = {core::HoldTicket::historyEntry(QStringLiteral("received"), 1, "Noy")};
    shop->documents().setDoc(QStringLiteral("holds"), hold.id, hold.toMap());
    // Another counter moved the job on after the bill was loaded into this cart.
    shop->documents().setDoc(QStringLiteral("holds"), hold.id,
            {{"job", "ready"},
                    {"history",
                            Json::array({hold.history[0],
                                    core::HoldTicket::historyEntry("ready", 2, "Keo")})}},
            data::PosRepository::Merge::Yes);

    core::CartItem caseLine = lineOf(tracked("phone", "Phone case", 9), 1, 100000);
    caseLine.product.image = QStringLiteral("data:image/png;base64,AAAA");
    data::SaleRequest r = request({caseLine});
    r.payment.method = QStringLiteral("QR");
    // This copy was made before the other counter's write, so it still has one history entry while
    // the stored ticket has two. A change of job or history does not refuse the sale, unlike the
    // changes in the next test.
    r.hold = hold;
    const data::BookedSale sale = data::SaleBooking(*shop).book(r, lak);

    const Json o = orderPayload(sale.order.id);
    EXPECT_EQ(o["paymentMethod"], "Split");
    EXPECT_EQ(o["splitPayments"], (Json{{"Cash", 20000.0}, {"Transfer", 80000.0}}));
    EXPECT_EQ(o["holdId"], "HLD-1-abc");
    EXPECT_EQ(o["holdNo"], 12);
    EXPECT_EQ(o["holdDeposit"], 20000.0);
    EXPECT_EQ(o["holdDepositMethod"], "Cash");

    const Json done = *shop->documents().doc(QStringLiteral("holds"), hold.id);
    EXPECT_EQ(done["status"], "done");
    EXPECT_EQ(done["orderId"], base::toStd(sale.order.id));
    // The ticket records the full price and not the 80000 that was left to pay.
    EXPECT_EQ(done["total"], 100000.0);
    EXPECT_EQ(done["job"], "ready");
    // The three are received, ready and picked. A history built from the copy in the cart would
    // have two entries and lose the ready step.
    ASSERT_EQ(done["history"].size(), 3u) << "the step set meanwhile is kept";
    EXPECT_EQ(done["history"][2]["job"], "picked");
    EXPECT_EQ(done["history"][2]["by"], "Noy");
    // The ticket keeps the lines as the order stores them, without the inline picture.
    ASSERT_EQ(done["items"].size(), 1u);
    EXPECT_EQ(done["items"][0]["product"]["image"], "");
    EXPECT_EQ(done["items"], o["items"]);

    // The same ticket paid once more from a second cart: refused, nothing stored.
    clearOutbox();
    // The snapshot is taken after the outbox is emptied, so it stands for the state just before
    // the second attempt.
    const QString before = snapshot();
    // The request still carries the ticket as it was when open, but the stored one is now done.
    // Booking has to compare the two before it writes, or the deposit would be counted towards two
    // orders.
    EXPECT_THROW(data::SaleBooking(*shop).book(r, lak), data::HoldChangedError);
    EXPECT_EQ(snapshot(), before);
    // The link to the first order must survive the refused attempt.
    EXPECT_EQ(shop->documents().doc(QStringLiteral("holds"), hold.id)->value("orderId", ""),
            base::toStd(sale.order.id));
}

// A sale is refused when the stored ticket is no longer open, has another deposit or is gone. The
// error carries a message for the cashier and, if there still is one, the stored ticket for
// reloading the cart.
TEST_F(BookingTest, HeldBillChangedElsewhereRefusesTheSale)
{
    struct Case
    {
        const char *name;
        Json change; // what another counter wrote after the bill was loaded here
        bool gone;
        const char *reason;
        const char *storedStatus; // of the ticket handed back for reloading; "" for none
    };
    // The cancelled case changes the deposit as well, yet the message expected is the one for
    // cancelling, so the status must be judged before the deposit. The number 31 is shown as
    // R-0031, padded to four digits.
    const Case cases[] = {
            {"cancelled and refunded", {{"status", "cancelled"}, {"deposit", 0}}, false,
                    "ບິນພັກ R-0031 ຖືກຍົກເລີກແລ້ວ", "cancelled"},
            {"paid on another counter", {{"status", "done"}}, false,
                    "ບິນພັກ R-0031 ຊຳລະແລ້ວຈາກເຄື່ອງອື່ນ", "done"},
            {"deposit raised", {{"deposit", 70000}}, false,
                    "ເງິນມັດຈຳຂອງບິນພັກ R-0031 ປ່ຽນແລ້ວ — ກວດຍອດແລ້ວຊຳລະໃໝ່", "open"},
            {"deleted", Json::object(), true, "ບິນພັກ R-0031 ຖືກລຶບແລ້ວ", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        core::HoldTicket hold;
        hold.id = QStringLiteral("HLD-31");
        hold.no = 31;
        hold.deposit = testmoney::kip(50000);
        hold.depositMethod = QStringLiteral("Cash");
        // The ticket is written afresh for each case, so that the change made by the case before
        // does not carry over.
        shop->documents().setDoc(QStringLiteral("holds"), hold.id, hold.toMap());
        shop->catalogue().saveProduct(tracked("tv", "TV", 3));
        if (c.gone)
            shop->documents().deleteDoc(QStringLiteral("holds"), hold.id);
        else
            shop->documents().setDoc(
                    QStringLiteral("holds"), hold.id, c.change, data::PosRepository::Merge::Yes);

        data::SaleRequest r = request({lineOf(tracked("tv", "TV", 3), 1, 200000)});
        // 200000 less the deposit of 50000. With the deposit raised to 70000 the customer would
        // owe 130000, so booking on the old figure would take 20000 too much.
        r.payment.received = testmoney::kip(150000);
        r.hold = hold;
        // Taken after the other counter's change, so that a difference later can come from the
        // refused sale alone.
        const QString before = snapshot();
        // A try block is used because the error's message and ticket are checked too. An exception
        // of another type is not caught here and fails the test.
        try {
            data::SaleBooking(*shop).book(r, lak);
            ADD_FAILURE() << "booked over a changed held bill";
        } catch (const data::HoldChangedError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.reason));
            // For the deleted ticket there is nothing to hand back. The null QString compares
            // equal to the empty one made from "", so one check covers all the cases.
            EXPECT_EQ(e.stored() ? e.stored()->status : QString(),
                    QString::fromUtf8(c.storedStatus));
        }
        EXPECT_EQ(snapshot(), before) << "no order, no stock, no hold written";
    }
}

// A unit found in stock by its IMEI is marked as sold and takes one from the product's stock. An
// IMEI that was never received gets a new unit document that is already sold, and leaves the stock
// alone, since it was never counted in.
TEST_F(BookingTest, SerialUnits)
{
    core::Product phone = tracked("ph", "Phone X", 4);
    phone.serialized = true;
    phone.cost = core::UnitCost(3000000);
    shop->catalogue().saveProduct(phone);
    core::DeviceUnit inStock;
    inStock.productId = QStringLiteral("ph");
    inStock.imei = QStringLiteral("111");
    shop->documents().setDoc(QStringLiteral("units"), QStringLiteral("u1"), inStock.toJson());
    clearOutbox();

    // Sold on 31 January with a warranty of 13 months.
    clock.setNowMs(QDateTime(QDate(2025, 1, 31), QTime(15, 0)).toMSecsSinceEpoch());
    core::CartItem known = lineOf(phone, 1, 4000000);
    known.imei = QStringLiteral("111");
    // 13 months from 31 January 2025 lands on 31 February 2026. That month has 28 days, so the
    // three left over give 3 March. QDate::addMonths would stop at 28 February instead. The end is
    // also set to midnight, without the sale's time of 15:00.
    known.warrantyMonths = 13;
    core::CartItem unknown = lineOf(phone, 1, 4000000);
    unknown.imei = QStringLiteral("222");
    data::SaleRequest r = request({known, unknown});
    // This test never stores m9, so the customer name on the unit comes from the member in the
    // request.
    r.payment.member = core::Member(QStringLiteral("m9"), QStringLiteral("Keo"), QString());
    const data::BookedSale sale = data::SaleBooking(*shop).book(r, lak);

    const Json sold = *shop->documents().doc(QStringLiteral("units"), QStringLiteral("u1"));
    EXPECT_EQ(sold["status"], "sold");
    EXPECT_EQ(sold["orderId"], base::toStd(sale.order.id));
    EXPECT_EQ(sold["customerName"], "Keo");
    // 31 February of the next year rolls over into March.
    EXPECT_EQ(sold["warrantyEndMs"],
            QDateTime(QDate(2026, 3, 3), QTime(0, 0)).toMSecsSinceEpoch());
    // Two phones are sold but the stock goes from 4 to 3, because just one of them was in it.
    EXPECT_EQ(shop->catalogue().productById(QStringLiteral("ph"), testmoney::lak)->stock, 3);

    const std::vector<Json> moves = movements();
    ASSERT_EQ(moves.size(), 1u) << "the unit never received moves no stock";
    EXPECT_EQ(moves[0]["productName"], "Phone X (IMEI 111)");
    EXPECT_EQ(moves[0]["quantityChange"], -1);
    EXPECT_EQ(moves[0]["previousStock"], 4);

    // The id of the added unit is not known here, so it is looked up by IMEI. Counting the matches
    // also catches a unit that is added twice.
    int added = 0;
    for (const Json &u : shop->documents().docs(QStringLiteral("units"))) {
        if (u["imei"] != "222")
            continue;
        ++added;
        EXPECT_EQ(u["status"], "sold");
        // The cost is taken from the product, as there was no receipt of this unit to take it
        // from.
        EXPECT_EQ(u["cost"], 3000000.0);
        // This line has no warranty months, and the end is stored as null and not as 0, which
        // would read as a date in 1970.
        EXPECT_EQ(u["warrantyEndMs"], nullptr);
    }
    EXPECT_EQ(added, 1);
}

// Selling a recipe product takes its ingredient from stock, one movement for each line. Each
// movement has to start where the one before ended: 10 to 9.5, then 9.5 to 9.0. If both started
// from the stock read at the beginning, the second would record 10 to 9.5 again.
TEST_F(BookingTest, RecipeStockChainsFromTheStoredStock)
{
    shop->catalogue().saveProduct(ingredient("milk", "Fresh milk", 10));
    // Two lattes of normal size use 0.5 together, that is 0.25 each.
    core::CartItem latte = lineOf(latteProduct(), 2, 50000, "Normal");
    core::CartItem large = lineOf(latteProduct(), 1, 30000, "L");
    data::SaleBooking(*shop).book(request({latte, large}), lak);

    const std::vector<Json> moves = movements();
    // Both movements belong to the milk; the lattes have no stock movement of their own.
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0]["productName"], "Fresh milk") << "the ingredient's own name";
    EXPECT_EQ(moves[0]["quantityChange"], -0.5);
    EXPECT_EQ(moves[0]["previousStock"], 10);
    EXPECT_EQ(moves[0]["newStock"], 9.5);
    EXPECT_EQ(moves[0]["reason"], q("ຂາຍອອກ (Sale): Latte"));
    EXPECT_EQ(moves[0]["userId"], "Noy");
    EXPECT_EQ(moves[1]["quantityChange"], -0.5) << "qtyL 0.5";
    EXPECT_EQ(moves[1]["previousStock"], 9.5) << "where the first movement ended";
    EXPECT_EQ(moves[1]["newStock"], 9.0);
    EXPECT_EQ(shop->stock().storedStock(QStringLiteral("milk"))->stock, 9.0);
}

// A failing write anywhere in the sale leaves the store as it was and reaches the caller.
TEST_F(BookingTest, AFailedWriteBooksNothing)
{
    struct Case
    {
        const char *name;
        // The middle part of a CREATE TRIGGER statement: the event, the table and an optional
        // condition, put between the trigger's name and its body.
        const char *trigger;
    };
    // One case for each kind of write in the sale. A case proves something only if the sale below
    // really makes that write, so a new kind of write needs both a trigger here and a part of the
    // request that causes it.
    const Case cases[] = {
            {"order", "BEFORE INSERT ON orders"},
            {"stock", "BEFORE UPDATE ON products"},
            {"movement", "BEFORE INSERT ON docs WHEN NEW.col = 'stock_movements'"},
            {"points", "BEFORE UPDATE ON docs WHEN NEW.col = 'members'"},
            {"held bill", "BEFORE UPDATE ON docs WHEN NEW.col = 'holds'"},
            {"ledger", "BEFORE INSERT ON docs WHEN NEW.col LIKE 'members/%'"},
            {"serial unit", "BEFORE UPDATE ON docs WHEN NEW.col = 'units'"},
            {"outbox", "BEFORE INSERT ON outbox WHEN NEW.op = 'doc_inc'"},
    };

    shop->catalogue().saveProduct(ingredient("milk", "Milk", 10));
    core::Product phone = tracked("ph", "Phone", 4);
    shop->catalogue().saveProduct(phone);
    // An UPDATE trigger fires just for a row that already exists, so the unit, the member and the
    // held bill are stored before the loop.
    core::DeviceUnit unit;
    unit.productId = QStringLiteral("ph");
    unit.imei = QStringLiteral("111");
    shop->documents().setDoc(QStringLiteral("units"), QStringLiteral("u1"), unit.toJson());
    putMember(QStringLiteral("m1"), 3, 0);
    core::HoldTicket hold;
    hold.id = QStringLiteral("HLD-2-x");
    hold.deposit = testmoney::kip(10000);
    shop->documents().setDoc(QStringLiteral("holds"), hold.id, hold.toMap());

    core::CartItem serial = lineOf(phone, 1, 500000);
    serial.imei = QStringLiteral("111");
    // One request that touches every table in the cases: the latte for the ingredient's stock, the
    // phone for its unit, credit for the ledger, the member for the points and the ticket for the
    // held bill.
    data::SaleRequest r = request({lineOf(latteProduct(), 2, 50000), serial});
    r.payment.method = QStringLiteral("Credit");
    r.payment.member = member(QStringLiteral("m1"));
    r.hold = hold;

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = snapshot();
        // The count of waiting jobs is brought up to date first and then compared with pending()
        // after the failure, so a count that ran ahead of the rolled back jobs would show.
        const qint64 pendingBefore = shop->refreshPending();
        // RAISE(ABORT) undoes the statement that fired the trigger and reports an error, but
        // leaves the transaction and its earlier writes in place. Undoing those is therefore up to
        // the booking, which is what this checks.
        exec(QStringLiteral("CREATE TRIGGER fail %1 BEGIN SELECT RAISE(ABORT, 'disk said no'); END")
                        .arg(QString::fromLatin1(c.trigger))
                        .toUtf8()
                        .constData());
        EXPECT_ANY_THROW(data::SaleBooking(*shop).book(r, lak));
        // The trigger is created outside the booking's transaction, so the rollback does not
        // remove it. It has to go before the next case, which uses the same name.
        exec("DROP TRIGGER fail");
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(shop->pending(), pendingBefore);
    }
    // Without a failure the same sale books every part of it.
    const data::BookedSale sale = data::SaleBooking(*shop).book(r, lak);
    // Booking the same request at the end shows that the triggers caused the failures and not the
    // request, and that the held bill was still open after them.
    EXPECT_TRUE(shop->orders().orderExists(sale.order.id));
    EXPECT_EQ(
            shop->documents().doc(QStringLiteral("units"), QStringLiteral("u1")).value()["status"],
            "sold");
    EXPECT_EQ(shop->documents().doc(QStringLiteral("holds"), hold.id).value()["status"], "done");
}

// Every row a whole sale leaves in the store, table by table: a line per row with its first
// columns and a digest of all of them, so that a change to how the booking writes can be held
// to storing the same rows and queueing the same jobs. Two sales with a member, a tracked
// product and a recipe's ingredient, each paying a held bill: the first bill's put was
// pushed, the second one's still waits in the queue (the completion folds into it).
TEST_F(BookingTest, AWholeSaleStoresTheseRowsAndJobs)
{
    shop->catalogue().saveProduct(tracked("water", "Water", 1000));
    shop->catalogue().saveProduct(ingredient("milk", "Milk", 1000));
    shop->catalogue().saveProduct(latteProduct());
    putMember(QStringLiteral("m1"), 0, 0);
    // Stores a held bill and sells against it. The number tells the two tickets apart and also
    // picks the sale whose ticket is to count as already pushed.
    const auto sell = [&](qint64 no) {
        core::HoldTicket hold;
        hold.no = no;
        hold.id = QStringLiteral("HLD-%1").arg(no);
        hold.deposit = testmoney::kip(10000);
        hold.depositMethod = QStringLiteral("Cash");
        shop->documents().setDoc(QStringLiteral("holds"), hold.id, hold.toMap());
        // Emptied after the first ticket is stored, which drops its job and those of the products
        // and the member. The second ticket's put stays queued when its sale is booked.
        if (no == 1)
            clearOutbox();
        core::CartItem water = lineOf(tracked("water", "Water", 1000), 2, 10000);
        data::SaleRequest r = request({water, lineOf(latteProduct(), 1, 25000)});
        r.payment.method = QStringLiteral("Cash");
        r.payment.received = testmoney::kip(50000);
        r.payment.member = member(QStringLiteral("m1"));
        r.hold = hold;
        data::SaleBooking(*shop).book(r, lak);
        // Moves the clock by one second, which gives the second order its own id: 1735689600000 is
        // followed by 1735689601000.
        clock.advance(1000);
    };
    sell(1);
    sell(2);

    QStringList rows;
    QStringList wholes;
    // The tables are read from the schema, so a new table is covered without a change here. An
    // empty table adds no line.
    base::Statement tables(store().database().handle(),
            "SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name");
    while (tables.step()) {
        const QString table = tables.text(0);
        QStringList columns;
        base::Statement info(
                store().database().handle(), "SELECT name FROM pragma_table_info(?) ORDER BY cid");
        info.bind(1, table);
        // quote() writes each value as an SQL literal, so NULL, the number 1 and the text '1' stay
        // distinct in the line and in the digest.
        while (info.step())
            columns << QStringLiteral("quote(\"%1\")").arg(info.text(0));
        // Rows in the order they were written, but where nothing reads that order: the
        // device's own values, read by key alone, and a table without rowids.
        const bool byKey = table == u"meta"
                || scalar("SELECT sql FROM sqlite_schema WHERE name = ?", table)
                           .contains(QLatin1String("WITHOUT ROWID"));
        // "1, 2" names the first two columns of the result, which are quoted text. A table without
        // rowids has no rowid column to sort by, so asking for it would be an error.
        base::Statement all(store().database().handle(),
                QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY %3")
                        .arg(columns.join(QStringLiteral(", ")), table,
                                byKey ? QStringLiteral("1, 2") : QStringLiteral("rowid"))
                        .toUtf8()
                        .constData());
        while (all.step()) {
            QStringList values;
            for (int i = 0; i < columns.size(); ++i)
                values << all.text(i);
            const QString whole = values.join(QLatin1Char(','));
            QStringList head;
            // A table may have fewer than three columns, and a long value is cut at 40 characters,
            // which is why some outbox keys below end in the middle without a closing quote. The
            // digest is still made from the full values.
            for (int i = 0; i < std::min<int>(3, values.size()); ++i)
                head << values[i].left(40);
            const QString line = table + QLatin1Char(' ') + head.join(QLatin1Char(','))
                    + QLatin1Char(' ')
                    + QString::fromLatin1(
                            QCryptographicHash::hash(whole.toUtf8(), QCryptographicHash::Sha256)
                                    .toHex()
                                    .left(12));
            rows << line;
            wholes << line + QStringLiteral("\n    ") + whole;
        }
    }
    // Outbox number 15 is absent: it was the second ticket's waiting put, and the completion took
    // its place as number 22. The suffixes after # follow the clock and count on by one within a
    // sale, and local_seq keeps the last of them. In order_queue_hours, 482136 is 1735689600000 /
    // 3600000, with both sales in that hour. Raising schema_version changes a line here too.
    const QStringList expected = {
            QStringLiteral("docs 's1','members','m1' b081d5505032"),
            QStringLiteral("docs 's1','holds','HLD-1' 64bc61afaddb"),
            QStringLiteral("docs 's1','stock_movements','POS-1735689600000-0fpdfd' 786990053a9c"),
            QStringLiteral("docs 's1','stock_movements','POS-1735689600000-tq1e0l' b3bcae7e4fb5"),
            QStringLiteral("docs 's1','holds','HLD-2' 501bab54467d"),
            QStringLiteral("docs 's1','stock_movements','POS-1735689601000-12b70o' fcbad46e57c9"),
            QStringLiteral("docs 's1','stock_movements','POS-1735689601000-kazqtr' 3e9acccfe590"),
            QStringLiteral("meta 'device_id','1x1e6dunjoasyw381qbc' ce02c1876e4c"),
            QStringLiteral("meta 'last_sale_ms','1735689601000' d313d804317b"),
            QStringLiteral("meta 'local_seq','1735689601002' 491f9906ee3c"),
            QStringLiteral("meta 'queue_handed_out:s1','1735664400000:2' 8648eb059b0a"),
            QStringLiteral("meta 'schema_version','10' e9fd0189c9bc"),
            QStringLiteral("order_items 'INV-1735689600000-1x1e',0,'water' 705b75d008de"),
            QStringLiteral("order_items 'INV-1735689600000-1x1e',1,'latte' 822cf72c92e3"),
            QStringLiteral("order_items 'INV-1735689601000-1x1e',0,'water' 53a76d57b386"),
            QStringLiteral("order_items 'INV-1735689601000-1x1e',1,'latte' acbdede180e7"),
            QStringLiteral("order_queue_hours 's1',482136,2 214e8aad87d4"),
            QStringLiteral("orders 'INV-1735689600000-1x1e','s1',1 d3ddf266ea20"),
            QStringLiteral("orders 'INV-1735689601000-1x1e','s1',2 c65167af7ea6"),
            QStringLiteral("outbox 8,'order_create','INV-1735689600000-1x1e' a3ed7a0479a8"),
            QStringLiteral("outbox 9,'stock_delta','s1/water#1735689600002' d8e254225dab"),
            QStringLiteral(
                    "outbox 10,'doc_put','s1/stock_movements/POS-1735689600000-0f b32018dbb174"),
            QStringLiteral("outbox 11,'stock_delta','s1/milk#1735689600003' e51ee8168f70"),
            QStringLiteral(
                    "outbox 12,'doc_put','s1/stock_movements/POS-1735689600000-tq 04deca273afa"),
            QStringLiteral("outbox 13,'doc_inc','s1/members/m1#1735689600004' 4b65d6c5c20e"),
            QStringLiteral("outbox 14,'doc_put','s1/holds/HLD-1' 3f0fd9df0ee3"),
            QStringLiteral("outbox 16,'order_create','INV-1735689601000-1x1e' 6acae2b268e2"),
            QStringLiteral("outbox 17,'stock_delta','s1/water#1735689601000' e67fe9238b60"),
            QStringLiteral(
                    "outbox 18,'doc_put','s1/stock_movements/POS-1735689601000-12 08aeee117558"),
            QStringLiteral("outbox 19,'stock_delta','s1/milk#1735689601001' 8e96df8bb15f"),
            QStringLiteral(
                    "outbox 20,'doc_put','s1/stock_movements/POS-1735689601000-ka f257c040749b"),
            QStringLiteral("outbox 21,'doc_inc','s1/members/m1#1735689601002' b41a32390ab9"),
            QStringLiteral("outbox 22,'doc_put','s1/holds/HLD-2' 79cd74f73302"),
            QStringLiteral("products 'water','s1','Water' 151115c1f14b"),
            QStringLiteral("products 'milk','s1','Milk' 38e2c428a0df"),
            QStringLiteral("products 'latte','s1','Latte' 270e77e03f24"),
            QStringLiteral("sqlite_sequence 'outbox',22 d775528e2357"),
            QStringLiteral("store_counts 'unsynced_orders',2 1d50fbdd0fbf"),
    };
    EXPECT_EQ(rows, expected);
    // A digest shows that a row differs but not where, so on a mismatch the full values are
    // printed under each short line.
    if (rows != expected)
        std::cerr << wholes.join(QLatin1Char('\n')).toStdString() << '\n';
}

} // namespace
