// Bill edits and voids: what they give back to stock, points and credit, once, and what the
// counter's lists and their copies show afterwards.

#include "data/orders/order_corrections.h"

#include "base/prefs.h"
#include "core/money/shop_currency.h"
#include "data/orders/booking_fixture.h"
#include "support/money_values.h"

namespace {

using namespace repotest;
using bookingtest::BookingTest;

// Sells through the real booking code first, so that a correction has true stock movements, points
// and ledger entries to reverse.
class CorrectionsTest : public BookingTest
{
protected:
    data::BookedSale sell(data::SaleRequest r) { return data::SaleBooking(*shop).book(r, lak); }
    // Reads the order back from the store, not from a copy in hand. The id must exist, since the
    // optional is dereferenced without a check.
    core::Order stored(const QString &id)
    {
        return core::Order::fromJson(*shop->orders().orderDoc(id), lak, clock);
    }

    base::MemoryPrefs prefs;
};

TEST_F(CorrectionsTest, VoidGivesBackWhatTheSaleTookOnce)
{
    shop->catalogue().saveProduct(tracked("water", "Water", 100));
    shop->catalogue().saveProduct(ingredient("milk", "Milk", 10));
    putMember(QStringLiteral("m1"), 20, 0);
    core::CartItem pack = lineOf(tracked("water", "Water", 100), 2, 60000);
    // Two packs of 12 take 24 pieces, so the stock goes from 100 to 76 and the void has to return
    // 24, not 2.
    pack.unitQty = 12;
    data::SaleRequest r = request({pack, lineOf(latteProduct(), 2, 50000, "Normal")});
    r.payment.member = member(QStringLiteral("m1"));
    r.payment.method = QStringLiteral("Credit");
    // Of the 110,000 bill 10,000 is paid at once, which leaves the 100,000 that appears as the
    // member's balance.
    r.payment.received = testmoney::kip(10000);
    const core::Order sold = sell(r).order;
    EXPECT_EQ(shop->catalogue().productById(QStringLiteral("water"), testmoney::lak)->stock, 76);
    EXPECT_EQ(memberField("m1", "points"), 31); // 110,000 earns 11
    EXPECT_EQ(memberField("m1", "balance"), 100000.0);
    // Drops the jobs of the set-up and the sale, so the operations and movements counted below
    // belong to the void alone.
    clearOutbox();

    data::CounterLists lists;
    lists.sales = {sold};
    data::OrderCorrections fix(*shop, QStringLiteral("Keo"), &prefs);
    EXPECT_TRUE(fix.applyVoid(sold, QStringLiteral("wrong table"), lak, &lists));

    EXPECT_EQ(shop->catalogue().productById(QStringLiteral("water"), testmoney::lak)->stock, 100);
    EXPECT_EQ(opsOf("stock_delta").size(), 2u) << "one change per product";
    const std::vector<Json> moves = movements();
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0]["quantityChange"], 24);
    EXPECT_EQ(moves[0]["previousStock"], 76);
    EXPECT_EQ(moves[0]["reason"], q("ຍົກເລີກບິນ (Void): wrong table"));
    EXPECT_EQ(moves[0]["userId"], "Keo");
    // Each latte takes 0.25 of milk, so two cups give back 0.5 and the milk returns to 10.
    EXPECT_EQ(moves[1]["quantityChange"], 0.5);
    // A movement that comes from a recipe names the drink after the reason, because the moved
    // product itself is the milk.
    EXPECT_EQ(moves[1]["reason"], q("ຍົກເລີກບິນ (Void): wrong table: Latte"));
    EXPECT_EQ(shop->stock().storedStock(QStringLiteral("milk"))->stock, 10.0);

    EXPECT_EQ(memberField("m1", "points"), 20);
    EXPECT_EQ(memberField("m1", "balance"), 0.0);
    const std::vector<Json> ledger = shop->documents().docs(QStringLiteral("members/m1/ledger"));
    ASSERT_EQ(ledger.size(), 2u);
    // The ledger holds the charge of the sale and the payment that cancels it. The loop picks the
    // payment by type, so the test does not depend on the order in which documents are returned.
    for (const Json &entry : ledger) {
        if (entry["type"] != "payment")
            continue;
        EXPECT_EQ(entry["amount"], 100000.0);
        EXPECT_EQ(entry["note"], q("ຍົກເລີກບິນ (Void): wrong table"));
    }

    EXPECT_EQ(stored(sold.id).status, QStringLiteral("voided"));
    EXPECT_EQ(lists.sales[0].status, QStringLiteral("voided"));
    EXPECT_EQ(lists.sales[0].voidReason, QStringLiteral("wrong table"));
    // The changed sales list is also written to preferences, so the copy kept there shows the void
    // as well.
    EXPECT_NE(prefs.getString(QStringLiteral("sales")).indexOf(QStringLiteral("wrong table")), -1);

    // The same bill once more, as the dashboard now lists it: nothing changes.
    const QString before = snapshot();
    EXPECT_FALSE(fix.applyVoid(stored(sold.id), QStringLiteral("again"), lak));
    // This variant takes only the id and looks the order up itself; it has to refuse a second void
    // just as applyVoid does.
    EXPECT_FALSE(fix.voidStored(sold.id, QStringLiteral("again"), lak));
    EXPECT_EQ(snapshot(), before);
}

// The orders are built by hand and never booked, so only the points arithmetic is at work. For a
// known member the result is 10 - (earned - redeemed): 10 - (5 - 0) = 5, and 10 - (4 - 4) = 10.
TEST_F(CorrectionsTest, VoidPointsAndUnknownMembers)
{
    struct Case
    {
        const char *name;
        qint64 earned;
        qint64 redeemed;
        bool memberKnown;
        qint64 pointsAfter;
    };
    const Case cases[] = {
            {"earned taken back", 5, 0, true, 5},
            {"earned equals redeemed", 4, 4, true, 10},
            {"member not in the shop", 5, 0, false, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the member back to 10 points, so that one case does not carry over into the next.
        putMember(QStringLiteral("m1"), 10, 0);
        core::Order order;
        order.id = QStringLiteral("INV-%1").arg(c.name);
        order.memberId = c.memberKnown ? QStringLiteral("m1") : QStringLiteral("gone");
        order.pointsEarned = c.earned;
        order.pointsRedeemed = c.redeemed;
        clearOutbox();
        EXPECT_TRUE(data::OrderCorrections(*shop, QStringLiteral("Noy"))
                            .applyVoid(order, QStringLiteral("x"), lak));
        EXPECT_EQ(memberField("m1", "points"), c.pointsAfter);
        // A net change of zero or an unknown member must queue no increment at all, not an
        // increment by 0.
        EXPECT_EQ(opsOf("doc_inc").size(), c.pointsAfter == 10 ? 0u : 1u);
        // An increment on a missing member must not bring a member document into being.
        EXPECT_FALSE(shop->documents()
                             .doc(QStringLiteral("members"), QStringLiteral("gone"))
                             .has_value());
    }
}

TEST_F(CorrectionsTest, VoidReturnsTheSerialUnitAndTheVariant)
{
    core::Product phone = tracked("ph", "Phone", 2);
    shop->catalogue().saveProduct(phone);
    core::DeviceUnit unit;
    unit.productId = QStringLiteral("ph");
    unit.imei = QStringLiteral("111");
    // The serial unit is a document of its own beside the product's count, and the sale line finds
    // it by IMEI 111.
    shop->documents().setDoc(QStringLiteral("units"), QStringLiteral("u1"), unit.toJson());
    core::Product shirt(QStringLiteral("sh"), QStringLiteral("Shirt"), testmoney::kip(90000),
            QStringLiteral("Clothes"), QString());
    shirt.variants = {
            core::ProductVariant(QStringLiteral("M"), QStringLiteral("Red"), 5, {}, {}, {})};
    shop->catalogue().saveProduct(shirt);

    core::CartItem serial = lineOf(phone, 1, 4000000);
    serial.imei = QStringLiteral("111");
    core::CartItem variant = lineOf(shirt, 2, 180000);
    variant.variantLabel = shirt.variants[0].label();
    core::CartItem missing = lineOf(shirt, 1, 90000);
    // No variant of the shirt has this label. Sale and void must both pass over the line without
    // moving stock of another variant or of the shirt itself.
    missing.variantLabel = QStringLiteral("XXL");
    const core::Order sold = sell(request({serial, variant, missing})).order;
    // 5 - 2 = 3: only the line labelled like the first variant took from it, the XXL line did not.
    EXPECT_EQ(shop->catalogue().productById(QStringLiteral("sh"), testmoney::lak)->variants[0].stock, 3);
    clearOutbox();

    EXPECT_TRUE(data::OrderCorrections(*shop, QStringLiteral("Noy"))
                        .voidStored(sold.id, data::OrderCorrections::unpaidReason(), lak));
    const Json back = *shop->documents().doc(QStringLiteral("units"), QStringLiteral("u1"));
    EXPECT_EQ(back["status"], "in_stock");
    // The unit must lose its link to the voided bill as well as change status.
    EXPECT_EQ(back["orderId"], "");
    EXPECT_EQ(shop->catalogue().productById(QStringLiteral("ph"), testmoney::lak)->stock, 2);
    EXPECT_EQ(shop->catalogue().productById(QStringLiteral("sh"), testmoney::lak)->variants[0].stock, 5);
    const std::vector<Json> moves = movements();
    ASSERT_EQ(moves.size(), 2u) << "one for the unit, one for the variant, none for XXL";
    EXPECT_EQ(moves[0]["productName"], "Phone (IMEI 111)");
    EXPECT_EQ(moves[0]["quantityChange"], 1);
    // The movement spells out the variant in the product name, as the one above does with the
    // IMEI.
    EXPECT_EQ(moves[1]["productName"], "Shirt (M · Red)");
    EXPECT_EQ(moves[1]["previousStock"], 3);
    EXPECT_EQ(moves[1]["newStock"], 5);
    EXPECT_EQ(stored(sold.id).voidReason, data::OrderCorrections::unpaidReason());
}

TEST_F(CorrectionsTest, EditMovesTheStoreAndTheLists)
{
    shop->catalogue().saveProduct(tracked("water", "Water", 100));
    shop->catalogue().saveProduct(ingredient("milk", "Milk", 10));
    putMember(QStringLiteral("m1"), 0, 0);
    core::Product water = tracked("water", "Water", 100);
    data::SaleRequest r = request({lineOf(water, 3, 30000), lineOf(latteProduct(), 1, 25000)});
    r.payment.member = member(QStringLiteral("m1"));
    r.payment.pointsRedeemed = 0;
    const core::Order old = sell(r).order; // 55,000 earns 5
    EXPECT_EQ(memberField("m1", "points"), 5);

    // The water line doubles, the latte stays as it was.
    QList<core::CartItem> lines = old.items;
    lines[0].setQuantity(6);
    // The total is handed over rather than worked out from the lines: 60,000 for six waters plus
    // 25,000 for the latte.
    const core::Order edited = old.copyWith({.items = lines, .totalAmount = testmoney::kip(85000)});
    data::CounterLists lists;
    lists.products = {*shop->catalogue().productById(QStringLiteral("water"), testmoney::lak)};
    lists.sales = {old};
    lists.members = {member(QStringLiteral("m1"))};
    clearOutbox();
    // The return value is the points the edited bill earns, not the difference: 85,000 at one
    // point per 10,000 gives 8, with the rest dropped.
    const qint64 earned = data::OrderCorrections(*shop, QStringLiteral("Noy"), &prefs)
                                  .applyEdit(old, edited, &lists);

    EXPECT_EQ(earned, 8);
    EXPECT_EQ(shop->catalogue().productById(QStringLiteral("water"), testmoney::lak)->stock, 94);
    EXPECT_EQ(shop->stock().storedStock(QStringLiteral("milk"))->stock, 9.75)
            << "back and out again";
    const std::vector<Json> moves = movements();
    // The old lines are given back in full before the edited ones are taken, so even the unchanged
    // latte yields two movements. The order of the four entries is part of what is checked.
    ASSERT_EQ(moves.size(), 4u);
    EXPECT_EQ(moves[0]["reason"], q("ແກ້ໄຂບິນ (ຄືນ)"));
    EXPECT_EQ(moves[0]["quantityChange"], 3);
    EXPECT_EQ(moves[1]["reason"], q("ແກ້ໄຂບິນ (ຄືນ): Latte"));
    EXPECT_EQ(moves[2]["reason"], q("ແກ້ໄຂບິນ (ຕັດ)"));
    EXPECT_EQ(moves[2]["quantityChange"], -6);
    // The sale left 97 and the give-back made it 100 again, so the cut starts from 100 and ends at
    // 94.
    EXPECT_EQ(moves[2]["previousStock"], 100);
    EXPECT_EQ(moves[3]["quantityChange"], -0.25);

    EXPECT_EQ(memberField("m1", "points"), 8) << "-5 for the old bill, +8 for the edited one";
    EXPECT_EQ(stored(old.id).pointsEarned, 8);
    // The lists passed in must match the store after the edit, since the counter shows them
    // without reading again.
    EXPECT_EQ(lists.products[0].stock, 94);
    EXPECT_EQ(lists.members[0].points, 8);
    EXPECT_EQ(lists.sales[0].totalAmount.toDouble(), 85000.0);
    EXPECT_EQ(lists.sales[0].pointsEarned, 8);
    // Each list is stored under its own key as a JSON array, hence the opening bracket.
    for (const char *key : {"products", "sales", "members"})
        EXPECT_TRUE(prefs.getString(QString::fromLatin1(key)).startsWith(QLatin1Char('[')))
                << key;
}

TEST_F(CorrectionsTest, AFailedCorrectionChangesNothing)
{
    shop->catalogue().saveProduct(tracked("water", "Water", 100));
    putMember(QStringLiteral("m1"), 0, 0);
    data::SaleRequest r = request({lineOf(tracked("water", "Water", 100), 2, 20000)});
    r.payment.member = member(QStringLiteral("m1"));
    const core::Order sold = sell(r).order;
    data::CounterLists lists;
    lists.sales = {sold};

    // The bill earned points, so reversing it has to update the member document, and this trigger
    // makes that write fail. Stock and ledger changes made in the same correction must then be
    // rolled back too.
    exec("CREATE TRIGGER fail BEFORE UPDATE ON docs WHEN NEW.col = 'members'"
         " BEGIN SELECT RAISE(ABORT, 'disk said no'); END");
    const QString before = snapshot();
    data::OrderCorrections fix(*shop, QStringLiteral("Noy"), &prefs);
    EXPECT_ANY_THROW(fix.applyVoid(sold, QStringLiteral("x"), lak, &lists));
    EXPECT_ANY_THROW(
            fix.applyEdit(sold, sold.copyWith({.totalAmount = testmoney::kip(0)}), &lists));
    EXPECT_EQ(snapshot(), before);
    // Lists and preferences may follow only a correction that went through; changed earlier, they
    // would show a void the store does not have.
    EXPECT_EQ(lists.sales[0].status, QStringLiteral("completed"));
    EXPECT_FALSE(prefs.contains(QStringLiteral("sales")));
}

TEST_F(CorrectionsTest, AStaleCopyIsReversedOnlyOnce)
{
    shop->catalogue().saveProduct(tracked("water", "Water", 10));
    putMember(QStringLiteral("m1"), 0, 0);
    data::SaleRequest r = request({lineOf(tracked("water", "Water", 10), 2, 20000)});
    r.payment.member = member(QStringLiteral("m1"));
    r.payment.method = QStringLiteral("Credit");
    // This copy keeps the status it was sold with, so a check of its own fields would let the
    // second void pass. The decision has to rest on the stored order.
    const core::Order listed = sell(r).order; // the copy a list keeps showing
    ASSERT_EQ(shop->catalogue().productById(QStringLiteral("water"), testmoney::lak)->stock, 8);

    data::OrderCorrections fix(*shop, QStringLiteral("Noy"));
    EXPECT_TRUE(fix.applyVoid(listed, QStringLiteral("first"), lak));
    EXPECT_FALSE(fix.applyVoid(listed, QStringLiteral("from the stale list"), lak));
    EXPECT_EQ(shop->catalogue().productById(QStringLiteral("water"), testmoney::lak)->stock, 10);
    EXPECT_EQ(memberField("m1", "balance"), 0.0);
    // A second reversal would show up here as a third entry, and in the balance as money the
    // member never paid.
    EXPECT_EQ(shop->documents().docs(QStringLiteral("members/m1/ledger")).size(), 2u)
            << "one charge, one credit back";
    EXPECT_EQ(stored(listed.id).voidReason, QStringLiteral("first"));
}

// Booking an awaiting sale already takes its two waters, so 10 falls to 8. Payment leaves the
// stock at 8 and cancelling brings it back to 10. Whichever counter acts first decides the
// outcome, and the later one gets AlreadyHandled without moving stock.
TEST_F(CorrectionsTest, AwaitingSaleIsSettledOnlyWhileStillAwaiting)
{
    using Outcome = data::OrderCorrections::Outcome;
    enum class Step { None, Paid, Cancelled };
    enum class Act { Pay, Cancel };
    struct Case
    {
        const char *name;
        Step elsewhere; // what another counter did first
        Act act;
        Outcome outcome;
        const char *status;
        qint64 stock;
    };
    const Case cases[] = {
            {"paid", Step::None, Act::Pay, Outcome::Done, "completed", 8},
            {"cancelled", Step::None, Act::Cancel, Outcome::Done, "voided", 10},
            {"paid after a cancel elsewhere", Step::Cancelled, Act::Pay, Outcome::AlreadyHandled,
                    "voided", 10},
            {"cancelled after payment elsewhere", Step::Paid, Act::Cancel,
                    Outcome::AlreadyHandled, "completed", 8},
            {"cancelled twice", Step::Cancelled, Act::Cancel, Outcome::AlreadyHandled, "voided",
                    10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        shop->catalogue().saveProduct(tracked("water", "Water", 10));
        // Adds whatever is lacking to 10, so each case starts from the same count even when the
        // one before ended at 8.
        shop->stock().adjustStock(QStringLiteral("water"),
                10.0 - shop->catalogue().productById(QStringLiteral("water"), testmoney::lak)->stock);
        data::SaleRequest r = request({lineOf(tracked("water", "Water", 10), 2, 20000)});
        r.payment.method = QStringLiteral("QR");
        r.payment.awaiting = true;
        const QString id = sell(r).order.id;
        ASSERT_EQ(stored(id).status, QStringLiteral("awaiting"));

        // Uses a separate corrections object on the same store, so the second one can learn of the
        // change only from the stored order.
        data::OrderCorrections other(*shop, QStringLiteral("Keo"));
        if (c.elsewhere == Step::Paid)
            ASSERT_EQ(other.confirmAwaitingPaid(id), Outcome::Done);
        if (c.elsewhere == Step::Cancelled)
            ASSERT_EQ(other.cancelAwaiting(id, lak), Outcome::Done);

        data::OrderCorrections fix(*shop, QStringLiteral("Noy"));
        EXPECT_EQ(c.act == Act::Pay ? fix.confirmAwaitingPaid(id) : fix.cancelAwaiting(id, lak),
                c.outcome);
        EXPECT_EQ(stored(id).status, QString::fromLatin1(c.status));
        EXPECT_EQ(shop->catalogue().productById(QStringLiteral("water"), testmoney::lak)->stock, c.stock);
    }
    data::OrderCorrections fix(*shop, QStringLiteral("Noy"));
    // An id the store does not hold is told apart from a bill someone else has settled.
    EXPECT_EQ(fix.confirmAwaitingPaid(QStringLiteral("nope")), Outcome::Missing);
    EXPECT_EQ(fix.cancelAwaiting(QStringLiteral("nope"), lak), Outcome::Missing);
}

} // namespace
