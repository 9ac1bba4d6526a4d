// Rent receipts and their sales on a real store: collecting, voiding, and the writes that stay
// together.

#include "data/rent/rent_book.h"

#include "base/error.h"
#include "core/rent/rent_board.h"
#include "data/orders/booking_fixture.h"
#include "data/store/pos_repository.h"
#include "data/two_devices_fixture.h"

namespace {

using bookingtest::BookingTest;
using repotest::Json;

// Drives the rent book on the booking fixture's store, with a tenant whose rent falls due by the
// day. Collecting writes a receipt and, for a rate above 0, one sale per period; voiding marks the
// receipt and its sales together. What is due is worked out from the tenant, the stored receipts
// and the closing days, so the tests load again after each write instead of trusting the returned
// value. Where a write must fail, snapshots of the store taken before and after are compared.
class RentBookTest : public BookingTest
{
protected:
    // Starts on 2024-12-30 while the fixture's clock stands at 2025-01-01, so three days are due:
    // 30 and 31 December and 1 January. The period is left at its default, which counts in days.
    core::Tenant stallTenant(qint64 rate)
    {
        core::Tenant t;
        t.id = QStringLiteral("tnA");
        t.stall = QStringLiteral("A1");
        t.name = QStringLiteral("ແກ້ວ");
        t.rate = rate;
        t.start = QStringLiteral("2024-12-30");
        return t;
    }
    // 2025-01-01 in Vientiane, as the fixture's clock.
    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(clock.nowMs()); }
};

// Takes the three due days through collecting and voiding, and ends with the same list of due days
// it began with.
TEST_F(RentBookTest, CollectStoresReceiptAndSaleThenVoidUndoesBoth)
{
    data::RentBook book(*shop);
    const core::Tenant t = stallTenant(10000);
    book.saveTenant(t);
    const data::RentLoad before = book.load();
    ASSERT_EQ(before.tenants.size(), 1u);
    // The due days are asked for with the payments and closing days just loaded; with no receipt
    // yet, the days before today put the stall in arrears.
    const QStringList due = core::duePeriods(t, before.payments, now(), before.closed);
    EXPECT_EQ(core::rentBucketOf(t, due, now()), core::RentBucket::Arrears);

    const core::RentPayment p = book.collect(
            t, due, QStringLiteral("Transfer"), QStringLiteral("Noy"), QStringLiteral("sh1"), lak);
    // Three days at 10,000 each on a single receipt.
    EXPECT_EQ(p.amount, 30000);
    const data::RentLoad after = book.load();
    ASSERT_EQ(after.payments.size(), 1u);
    // The receipt read back must equal the one returned, so no field may be lost on the way
    // through the store.
    EXPECT_EQ(after.payments[0], p);
    EXPECT_EQ(core::RentOverview::of(after.tenants, after.payments, now(), after.closed).collectedToday, 30000);
    EXPECT_TRUE(core::duePeriods(t, after.payments, now(), after.closed).isEmpty());

    // One sale per period, the first under the receipt's own sale id.
    ASSERT_EQ(p.sales().size(), 3);
    EXPECT_EQ(p.sales().front(), p.saleId);
    EXPECT_EQ(p.saleId, QStringLiteral("RNT-") + p.id);
    // Sales and periods run in parallel: the sale at an index is for the period at that index.
    for (qsizetype i = 0; i < p.sales().size(); ++i) {
        const Json o = orderPayload(p.sales().at(i));
        EXPECT_EQ(o["orderType"], "Service");
        EXPECT_EQ(o["status"], "completed");
        EXPECT_EQ(o["shiftId"], "sh1");
        EXPECT_EQ(o["paymentMethod"], "Transfer");
        EXPECT_EQ(o["rentPaymentId"], base::toStd(p.id));
        EXPECT_EQ(o["tenantId"], "tnA");
        EXPECT_EQ(o["rentPeriod"], base::toStd(p.periods.at(i)));
        // A sale carries the rent of its own period, not the receipt's 30,000.
        EXPECT_EQ(o["finalAmount"], 10000.0);
        ASSERT_EQ(o["items"].size(), 1u);
        EXPECT_EQ(o["items"][0]["quantity"], 1);
    }

    EXPECT_TRUE(book.voidPayment(p.id, QStringLiteral("Boss")));
    // The second call reports that it did nothing, and the name stored below must still be the
    // first one's.
    EXPECT_FALSE(book.voidPayment(p.id, QStringLiteral("Other"))) << "voided once";
    const Json stored = *shop->documents().doc(QStringLiteral("rent_payments"), p.id);
    EXPECT_EQ(stored["voided"], true);
    EXPECT_EQ(stored["voidBy"], "Boss");
    // Voiding reaches all of the receipt's sales, not just the one kept in saleId.
    for (const QString &sale : p.sales()) {
        const Json voided = orderPayload(sale);
        EXPECT_EQ(voided["status"], "voided");
        EXPECT_EQ(voided["voidReason"], base::toStd(QStringLiteral("ຍົກເລີກໃບຮັບຄ່າເຊົ່າ ") + p.receiptNo()));
    }
    const data::RentLoad undone = book.load();
    EXPECT_EQ(core::RentOverview::of(undone.tenants, undone.payments, now(), undone.closed).collectedToday, 0);
    // A voided receipt no longer covers its days, so exactly the three days from before come back
    // as due.
    EXPECT_EQ(core::duePeriods(t, undone.payments, now(), undone.closed), due);
}

// A stall let for nothing still gets a receipt, but no order is written and the sale id stays
// empty. Voiding must work without a sale to void.
TEST_F(RentBookTest, ZeroRateStoresReceiptWithoutSale)
{
    data::RentBook book(*shop);
    const core::RentPayment p = book.collect(stallTenant(0), {QStringLiteral("2025-01-01")},
            QStringLiteral("Cash"), {}, std::nullopt, lak);
    EXPECT_EQ(p.amount, 0);
    EXPECT_TRUE(p.saleId.isEmpty());
    EXPECT_TRUE(shop->documents().doc(QStringLiteral("rent_payments"), p.id).has_value());
    EXPECT_EQ(scalar("SELECT count(*) FROM orders"), QStringLiteral("0"));
    EXPECT_TRUE(book.voidPayment(p.id, QStringLiteral("Boss")));
}

// Makes the order write fail in the middle of collecting and of voiding. Each touches a receipt
// and an order, so both must be undone as one when the second table refuses.
TEST_F(RentBookTest, FailingWritesLeaveNothingHalfDone)
{
    data::RentBook book(*shop);
    const core::Tenant t = stallTenant(10000);
    // The trigger aborts each insert into orders inside the database, so the failure comes from
    // the real write path.
    exec("CREATE TRIGGER fail BEFORE INSERT ON orders BEGIN SELECT RAISE(ABORT, 'disk said no'); END");
    // Taken with the trigger already in place, so only what collecting wrote could make the two
    // snapshots differ.
    const QString empty = snapshot();
    EXPECT_ANY_THROW(book.collect(
            t, {QStringLiteral("2025-01-01")}, QStringLiteral("Cash"), {}, std::nullopt, lak));
    EXPECT_EQ(snapshot(), empty) << "no receipt without its sale";
    // Dropped so that the next collection can succeed, and so that the name is free for the second
    // trigger.
    exec("DROP TRIGGER fail");

    const core::RentPayment p = book.collect(
            t, {QStringLiteral("2025-01-01")}, QStringLiteral("Cash"), {}, std::nullopt, lak);
    // Voiding updates an existing order rather than inserting one, hence the other kind of
    // trigger.
    exec("CREATE TRIGGER fail BEFORE UPDATE ON orders BEGIN SELECT RAISE(ABORT, 'disk said no'); END");
    const QString paid = snapshot();
    EXPECT_ANY_THROW(book.voidPayment(p.id, QStringLiteral("Boss")));
    EXPECT_EQ(snapshot(), paid) << "no voided receipt over a live sale";
}

// Stalls are saved out of order and must load with the numbers in their names compared as numbers:
// A2 comes before A10, where plain text order would put A10 first.
TEST_F(RentBookTest, LoadSortsAndSavesClosingDays)
{
    data::RentBook book(*shop);
    for (const char *stall : {"B1", "A10", "3", "A2", "B"}) {
        core::Tenant t = stallTenant(1000);
        // Each tenant needs an id of its own, since the helper gives them all the same one.
        t.id = QStringLiteral("tn") + QString::fromLatin1(stall);
        t.stall = QString::fromLatin1(stall);
        book.saveTenant(t);
    }
    // Written past the rent book, as a record with no stall; loading has to leave it out of the
    // list.
    shop->documents().setDoc(QStringLiteral("tenants"), QStringLiteral("bad"), {{"stall", ""}});
    core::RentClosed closed;
    closed.weekdays = {7};
    closed.dates = {QStringLiteral("2025-01-02")};
    book.saveClosed(closed);
    // The second save has no dates. Were it merged with the stored record, 2025-01-02 would come
    // back.
    closed.dates.clear();
    book.saveClosed(closed);
    const data::RentLoad l = book.load();
    QStringList order;
    for (const core::Tenant &t : l.tenants)
        order << t.stall;
    EXPECT_EQ(order.join(u' '), QStringLiteral("3 A2 A10 B B1"));
    EXPECT_EQ(l.closed, closed) << "a removed date stays removed";
}

// A second tap, or a sheet opened before the period was collected: the stored receipts decide.
// Voiding the receipt makes the period collectable again, under a receipt of its own.
TEST_F(RentBookTest, APeriodIsCollectedOnceUntilItsReceiptIsVoided)
{
    data::RentBook book(*shop);
    const core::Tenant t = stallTenant(300000);
    const QStringList jan{QStringLiteral("2025-01")};
    // Rent by the month names its periods "2025-01", without a day.
    core::Tenant monthly = t;
    monthly.period = core::RentPeriod::Month;
    const core::RentPayment first = book.collect(monthly, jan, QStringLiteral("Cash"), {}, std::nullopt, lak);
    const QString before = snapshot();
    try {
        // February is free and comes first, but January is already collected. The whole request is
        // refused, and the message names only the period that stood in the way.
        book.collect(monthly, {QStringLiteral("2025-02"), QStringLiteral("2025-01")}, QStringLiteral("Cash"), {},
                std::nullopt, lak);
        FAIL() << "2025-01 charged twice";
    } catch (const base::Error &e) {
        EXPECT_EQ(e.message(), data::RentBook::alreadyCollected() + QStringLiteral("2025-01"));
    }
    // February must not have been charged before January was found to be taken.
    EXPECT_EQ(snapshot(), before);

    ASSERT_TRUE(book.voidPayment(first.id, QStringLiteral("Boss")));
    const core::RentPayment again = book.collect(monthly, jan, QStringLiteral("Cash"), {}, std::nullopt, lak);
    // The voided receipt stays on record beside the new one, so the new one cannot reuse its id;
    // that is why two payments are loaded.
    EXPECT_NE(again.id, first.id);
    EXPECT_EQ(book.load().payments.size(), 2u);
    EXPECT_EQ(orderPayload(again.saleId)["status"], "completed");
    EXPECT_EQ(orderPayload(first.saleId)["status"], "voided");
}

// Runs two devices against one server, each with its own store, to see what becomes of rent
// collected on both before they sync. The helpers read a single device, so a test collects on
// each, pumps until both agree with nothing left to push, and then compares.
class RentBookTwoDevices : public testsupport::TwoDevicesTest
{
protected:
    RentBookTwoDevices()
        : TwoDevicesTest(31, 20000)
    { }
    void SetUp() override { openDevices(a, "a", b, "b"); }

    // Voided receipts are included, so a count of receipts does not fall after a void.
    static std::vector<core::RentPayment> receipts(testsupport::ServerDevice &d)
    {
        return data::RentBook(*d.shop).load().payments;
    }
    // The rent sales the device holds, and what they add up to.
    static std::pair<int, double> rentSales(testsupport::ServerDevice &d)
    {
        int count = 0;
        double sum = 0;
        // An order without a tenant or status reads as empty text: the first is skipped, the
        // second counts as live.
        for (const Json &o : d.shop->orders().orderDocs(local_core::OrderFilter()))
            if (o.value("tenantId", std::string()) == "tnA" && o.value("status", std::string()) != "voided") {
                ++count;
                sum += o.value("finalAmount", 0.0);
            }
        return {count, sum};
    }

    testsupport::ServerDevice a;
    testsupport::ServerDevice b;
};

// Both counters collect January before either has seen the other's receipt: the receipts are
// one record, so the month is charged once on both once they have synced.
TEST_F(RentBookTwoDevices, OnePeriodCollectedOnTwoDevicesIsChargedOnce)
{
    core::Tenant t;
    t.id = QStringLiteral("tnA");
    t.stall = QStringLiteral("A1");
    t.rate = 300000;
    t.period = core::RentPeriod::Month;
    t.start = QStringLiteral("2024-12-01");
    const QStringList jan{QStringLiteral("2025-01")};
    // No sync is pumped between the two collections, so neither store can know of the other's
    // receipt.
    const core::RentPayment onA = data::RentBook(*a.shop).collect(
            t, jan, QStringLiteral("Cash"), QStringLiteral("Ann"), std::nullopt, QStringLiteral("LAK"));
    const core::RentPayment onB = data::RentBook(*b.shop).collect(
            t, jan, QStringLiteral("Cash"), QStringLiteral("Bee"), std::nullopt, QStringLiteral("LAK"));
    // The ids agree before the devices have exchanged anything and although the cashiers differ,
    // which is what lets the server hold them as one record.
    EXPECT_EQ(onA.id, onB.id);
    // Which cashier's receipt is kept is left open; it only has to be the same one on both
    // devices, with nothing waiting to be pushed.
    ASSERT_TRUE(pumpUntil([&] {
        const auto ra = receipts(a);
        const auto rb = receipts(b);
        return ra.size() == 1 && rb.size() == 1 && ra[0].by == rb[0].by && a.shop->pending() == 0
                && b.shop->pending() == 0;
    })) << receipts(a).size() << " / " << receipts(b).size();
    for (testsupport::ServerDevice *d : {&a, &b}) {
        const auto [count, sum] = rentSales(*d);
        EXPECT_EQ(count, 1);
        EXPECT_EQ(sum, 300000.0);
    }
    // Once synced, the shared receipt blocks a further collection like one made locally.
    EXPECT_THROW(data::RentBook(*a.shop).collect(t, jan, QStringLiteral("Cash"), {}, std::nullopt,
                         QStringLiteral("LAK")),
            base::Error);
}

// One counter collects January to March while the other, not having seen it, collects
// February: both receipts stay, but February is one sale, so the tenant is charged 900,000
// on both devices, today's figure says the same, and voiding the February receipt leaves the
// sale the other receipt still holds.
TEST_F(RentBookTwoDevices, ReceiptsOverlappingOnOtherFirstPeriodsChargeAPeriodOnce)
{
    core::Tenant t;
    t.id = QStringLiteral("tnA");
    t.stall = QStringLiteral("A1");
    t.rate = 300000;
    t.period = core::RentPeriod::Month;
    t.start = QStringLiteral("2024-12-01");
    // One receipt for three months gives three sales, 900,000 in all.
    const core::RentPayment quarter = data::RentBook(*a.shop).collect(t,
            {QStringLiteral("2025-01"), QStringLiteral("2025-02"), QStringLiteral("2025-03")}, QStringLiteral("Cash"),
            QStringLiteral("Ann"), std::nullopt, QStringLiteral("LAK"));
    const core::RentPayment feb = data::RentBook(*b.shop).collect(
            t, {QStringLiteral("2025-02")}, QStringLiteral("Cash"), QStringLiteral("Bee"), std::nullopt, QStringLiteral("LAK"));
    EXPECT_NE(quarter.id, feb.id);
    // February is second in the quarter, so index 1 is its sale. The receipts differ, but both
    // point at the same sale id.
    EXPECT_EQ(quarter.sales().at(1), feb.saleId) << "February's sale follows from the period";
    // Two receipts with four periods between them must settle at three sales on each device.
    ASSERT_TRUE(pumpUntil([&] {
        return receipts(a).size() == 2 && receipts(b).size() == 2 && rentSales(a).first == 3
                && rentSales(b).first == 3 && a.shop->pending() == 0 && b.shop->pending() == 0;
    })) << receipts(a).size() << " / " << receipts(b).size() << ", sales " << rentSales(a).first << " / "
        << rentSales(b).first;
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(clock.nowMs());
    for (testsupport::ServerDevice *d : {&a, &b}) {
        EXPECT_EQ(rentSales(*d).second, 900000.0);
        const data::RentLoad l = data::RentBook(*d->shop).load();
        // Adding up the receipts would give 900,000 + 300,000 = 1,200,000; today's figure has to
        // count February once.
        EXPECT_EQ(core::RentOverview::of({t}, l.payments, now, l.closed).collectedToday, 900000);
    }

    ASSERT_TRUE(data::RentBook(*b.shop).voidPayment(feb.id, QStringLiteral("Boss")));
    // Waits for the void itself to reach the other device; the sales figures alone could not show
    // it, as they are not meant to change.
    ASSERT_TRUE(pumpUntil([&] {
        const auto ra = receipts(a);
        return std::any_of(ra.begin(), ra.end(), [&](const core::RentPayment &p) { return p.id == feb.id && p.voided; })
                && a.shop->pending() == 0 && b.shop->pending() == 0;
    }));
    for (testsupport::ServerDevice *d : {&a, &b})
        EXPECT_EQ(rentSales(*d), std::make_pair(3, 900000.0)) << "the quarter still holds February";
    // With the last receipt holding them voided, all three sales go, February's included.
    ASSERT_TRUE(data::RentBook(*a.shop).voidPayment(quarter.id, QStringLiteral("Boss")));
    ASSERT_TRUE(pumpUntil([&] { return rentSales(a).first == 0 && rentSales(b).first == 0; }));
}

} // namespace
