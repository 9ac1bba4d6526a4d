// The member book on a real store: points by increments that never go below 0, payments with
// their ledger entry in one transaction capped at the stored balance, deleting refused while a
// debt is open, and two devices' changes adding up through the stand-in server.

#include "data/membership/member_book.h"

#include "core/docstore/firebase_firestore.h"
#include "core/money/shop_currency.h"
#include "data/repo_fixture.h"
#include "data/reports/dashboard_source.h"
#include "data/shift/shift_totals.h"
#include "data/two_devices_fixture.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

namespace {

using base::Json;
using data::MemberBook;

class MemberBookTest : public repotest::RepoTest
{
protected:
    void SetUp() override
    {
        RepoTest::SetUp();
        made.emplace(*shop, clock, core::ShopCurrency::kip);
    }
    QString member(qint64 points, std::optional<double> balance = std::nullopt)
    {
        const QString id = *book().add(QStringLiteral("Ann"), QStringLiteral("020 5555"), false);
        if (points)
            shop->documents().incField(
                    MemberBook::kMembers, id, QStringLiteral("points"), Json(points));
        if (balance)
            shop->documents().incField(
                    MemberBook::kMembers, id, QStringLiteral("balance"), Json(*balance));
        return id;
    }
    std::vector<Json> ledger(const QString &id)
    {
        return shop->documents().docs(MemberBook::ledgerOf(id));
    }

    std::optional<MemberBook> made;
    MemberBook &book() { return *made; }
};

TEST_F(MemberBookTest, AddingNeedsANameAndAPhoneAndAllowsDuplicates)
{
    EXPECT_FALSE(book().add(QStringLiteral("Ann"), QStringLiteral("   "), false));
    EXPECT_FALSE(book().add(QStringLiteral("  "), QStringLiteral("020"), false));
    EXPECT_TRUE(book().members().empty());
    const QString a = *book().add(QStringLiteral(" Ann "), QStringLiteral(" 020 "), true);
    const QString b = *book().add(QStringLiteral("Ann"), QStringLiteral("020"), false);
    EXPECT_NE(a, b);
    const Json stored = *shop->documents().doc(MemberBook::kMembers, a);
    EXPECT_EQ(stored["name"], "Ann");
    EXPECT_EQ(stored["phone"], "020");
    EXPECT_EQ(stored["points"], 0);
    EXPECT_EQ(stored["freeSpins"], 0);
    EXPECT_EQ(stored["isWholesale"], true);
    EXPECT_EQ(stored["rewardHistory"], Json::array());
    EXPECT_EQ(stored["shopId"], "s1");
    EXPECT_FALSE(stored.contains("balance"));
    // A document without a name is no member.
    shop->documents().setDoc(MemberBook::kMembers, QStringLiteral("x"), Json{{"phone", "1"}});
    EXPECT_EQ(book().members().size(), 2u);
}

TEST_F(MemberBookTest, OutstandingDebtAddsTheBalancesAsTheMembersShowThem)
{
    // Stored fractions: each member owes 501 as read, so the shop is owed 1,002, not the
    // 1,001 the raw sum rounds to.
    const QString ann = member(0, 500.6);
    const QString bo = member(0, 500.6);
    const base::Money listed = book().member(ann)->balance + book().member(bo)->balance;
    EXPECT_EQ(listed, testmoney::kip(1002));
    core::FirebaseFirestore firestore; // the dashboard's documents (none are read here)
    const data::DashboardSource source(*shop, firestore, clock, QStringLiteral("s1"));
    EXPECT_EQ(source.outstanding(core::ShopCurrency::kip), listed);
}

TEST_F(MemberBookTest, PointsChangeByIncrementsAndNeverBelowZero)
{
    const QString id = member(30);
    EXPECT_EQ(book().adjustPoints(id, -50), 0);
    EXPECT_EQ(book().member(id)->points, 0);
    EXPECT_EQ(book().adjustPoints(id, 130), 130);
    // Points earned elsewhere after the dialog opened are kept: the change is added.
    shop->documents().incField(MemberBook::kMembers, id, QStringLiteral("points"), Json(10));
    EXPECT_EQ(book().adjustPoints(id, 5), 145);
    EXPECT_THROW(book().adjustPoints(QStringLiteral("gone"), 5), base::Error);
}

TEST_F(MemberBookTest, PaymentsAreCappedAtTheStoredBalanceAndKeepOtherCharges)
{
    const QString id = member(0, 100000);
    auto paid = book().collect(id, testmoney::kip(500000), QStringLiteral("Transfer"));
    ASSERT_TRUE(paid);
    EXPECT_EQ(paid->amount, testmoney::kip(100000));
    EXPECT_TRUE(book().member(id)->balance.isZero());
    auto entries = ledger(id);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["type"], "payment");
    EXPECT_EQ(entries[0]["method"], "Transfer");
    EXPECT_EQ(entries[0]["note"], "ຮັບຊຳລະໜີ້");
    EXPECT_EQ(entries[0]["dateMs"], clock.nowMs());
    EXPECT_FALSE(book().collect(id, testmoney::kip(1000), QStringLiteral("Cash")))
            << "nothing owed";

    // A stored fraction of a kip reads as the whole kip it rounds to, and paying that settles
    // the debt: what was taken, recorded and compared is one number.
    const QString frac = member(0, 500.6);
    EXPECT_EQ(book().member(frac)->balance, testmoney::kip(501));
    EXPECT_EQ(book().collect(frac, testmoney::kip(501), QStringLiteral("Cash"))->amount,
            testmoney::kip(501));
    EXPECT_TRUE(book().member(frac)->balance.isZero());
    EXPECT_DOUBLE_EQ(ledger(frac).front()["amount"].get<double>(), 501);

    // A credit sale recorded while the dialog was open stays owed.
    const QString busy = member(0, 100000);
    shop->documents().incField(MemberBook::kMembers, busy, QStringLiteral("balance"), Json(25000));
    book().collect(busy, testmoney::kip(40000), QStringLiteral("Cash"));
    EXPECT_EQ(book().member(busy)->balance, testmoney::kip(85000));
}

// Cash taken for a debt while a shift is open is that shift's drawer cash; a transfer, or cash
// taken with no shift open, is not.
TEST_F(MemberBookTest, CashDebtPaymentsCountInTheOpenShift)
{
    const QString id = member(0, 300000);
    const auto debtCash = [&] {
        return data::shiftTotalsFromStore(*shop, QStringLiteral("S1"), 0, core::ShopCurrency::kip);
    };
    ASSERT_TRUE(book().collect(id, testmoney::kip(20000), QStringLiteral("Cash"))) << "no shift open";
    shop->documents().setDoc(QStringLiteral("shifts"), QStringLiteral("S1"), Json{{"isOpen", true}, {"openedMs", 0}});
    ASSERT_TRUE(book().collect(id, testmoney::kip(100000), QStringLiteral("Cash")));
    ASSERT_TRUE(book().collect(id, testmoney::kip(50000), QStringLiteral("Transfer")));
    ASSERT_TRUE(book().collect(id, testmoney::kip(30000), QStringLiteral("Cash")));
    const data::ShiftTotals t = debtCash();
    EXPECT_EQ(t.debtCash, testmoney::kip(130000));
    EXPECT_EQ(t.expectedCash(testmoney::kip(500000)), testmoney::kip(630000));
    EXPECT_TRUE(t.cashSales.isZero()) << "a debt payment is no sale";
    int inShift = 0;
    for (const Json &e : ledger(id))
        inShift += e.value("shiftId", std::string()) == "S1";
    EXPECT_EQ(inShift, 2);
    EXPECT_EQ(book().member(id)->balance, testmoney::kip(100000));
}

TEST_F(MemberBookTest, AMissingMemberOrAnOpenDebtWritesNothing)
{
    const QString id = member(0, 20000);
    try {
        book().remove(id);
        FAIL() << "a member who owes is kept";
    } catch (const base::Error &e) {
        EXPECT_EQ(e.message(), MemberBook::kStillOwes);
    }
    EXPECT_TRUE(book().member(id));
    book().collect(id, testmoney::kip(20000), QStringLiteral("Cash"));
    book().remove(id);
    EXPECT_FALSE(book().member(id));
    try {
        book().collect(id, testmoney::kip(1000), QStringLiteral("Cash"));
        FAIL() << "the member is gone";
    } catch (const base::Error &e) {
        EXPECT_EQ(e.message(), MemberBook::kNotFound);
    }
    EXPECT_EQ(ledger(id).size(), 1u) << "only the earlier payment";
}

class MemberBookTwoDevices : public testsupport::TwoDevicesTest
{
protected:
    MemberBookTwoDevices()
        : TwoDevicesTest(29, 20000)
    { }
    void SetUp() override { openDevices(a, "a", b, "b"); }
    std::optional<core::Member> at(testsupport::ServerDevice &d, const QString &id)
    {
        return MemberBook(*d.shop, clock, core::ShopCurrency::kip).member(id);
    }

    testsupport::ServerDevice a;
    testsupport::ServerDevice b;
};

TEST_F(MemberBookTwoDevices, PointsAndPaymentsFromBothDevicesAddUp)
{
    MemberBook onA(*a.shop, clock, core::ShopCurrency::kip);
    MemberBook onB(*b.shop, clock, core::ShopCurrency::kip);
    const QString id = *onA.add(QStringLiteral("Ann"), QStringLiteral("020"), false);
    a.shop->documents().incField(MemberBook::kMembers, id, QStringLiteral("points"), Json(30));
    a.shop->documents().incField(MemberBook::kMembers, id, QStringLiteral("balance"), Json(100000));
    ASSERT_TRUE(pumpUntil([&] {
        auto m = at(b, id);
        return m && m->points == 30 && m->balance == testmoney::kip(100000);
    }));

    onA.adjustPoints(id, 50);
    b.shop->documents().incField(
            MemberBook::kMembers, id, QStringLiteral("points"), Json(10)); // a sale's points
    onA.collect(id, testmoney::kip(40000), QStringLiteral("Cash"));
    b.shop->documents().incField(
            MemberBook::kMembers, id, QStringLiteral("balance"), Json(25000)); // a credit sale
    ASSERT_TRUE(pumpUntil([&] {
        auto x = at(a, id);
        auto y = at(b, id);
        return x && y && x->points == 90 && y->points == 90 && x->balance == testmoney::kip(85000)
                && y->balance == testmoney::kip(85000);
    })) << "a: " << at(a, id)->points << " / " << at(a, id)->balance.toDouble() << ", b: "
        << at(b, id)->points << " / " << at(b, id)->balance.toDouble();

    // Points spent down to 10 on one device: a turn on the other is refused from what it stores.
    b.shop->documents().incField(MemberBook::kMembers, id, QStringLiteral("points"), Json(-80));
    ASSERT_TRUE(pumpUntil([&] { return at(a, id)->points == 10; }));
    EXPECT_FALSE(onA.chargeWheel(id));
    EXPECT_FALSE(onA.chargeSlot(id));
    EXPECT_EQ(at(a, id)->points, 10);

    // Deleted on one device before the other takes a payment: the error, no entry.
    onB.collect(id, testmoney::kip(85000), QStringLiteral("Cash"));
    onB.remove(id);
    ASSERT_TRUE(pumpUntil([&] { return !at(a, id); }));
    EXPECT_THROW(onA.collect(id, testmoney::kip(1000), QStringLiteral("Cash")), base::Error);
    EXPECT_EQ(a.shop->documents().docs(MemberBook::ledgerOf(id)).size(), 2u)
            << "the two earlier payments only";
}

// One debt, one shift, two counters taking cash for it: the shift's expected cash holds both.
TEST_F(MemberBookTwoDevices, CashTakenOnTwoCountersIsInTheShift)
{
    const QString id = *MemberBook(*a.shop, clock, core::ShopCurrency::kip).add(QStringLiteral("Ann"), QStringLiteral("020"), false);
    a.shop->documents().incField(MemberBook::kMembers, id, QStringLiteral("balance"), Json(100000));
    a.shop->documents().setDoc(QStringLiteral("shifts"), QStringLiteral("S1"), Json{{"isOpen", true}});
    ASSERT_TRUE(pumpUntil([&] {
        auto m = at(b, id);
        return m && m->balance == testmoney::kip(100000)
                && b.shop->documents().doc(QStringLiteral("shifts"), QStringLiteral("S1"));
    }));
    MemberBook(*a.shop, clock, core::ShopCurrency::kip).collect(id, testmoney::kip(40000), QStringLiteral("Cash"));
    MemberBook(*b.shop, clock, core::ShopCurrency::kip).collect(id, testmoney::kip(30000), QStringLiteral("Cash"));
    const auto expected = [&](testsupport::ServerDevice &d) {
        return data::shiftTotalsFromStore(*d.shop, QStringLiteral("S1"), 0, core::ShopCurrency::kip)
                .expectedCash(testmoney::kip(0));
    };
    ASSERT_TRUE(pumpUntil([&] {
        return expected(a) == testmoney::kip(70000) && expected(b) == testmoney::kip(70000)
                && at(a, id)->balance == testmoney::kip(30000) && at(b, id)->balance == testmoney::kip(30000);
    })) << expected(a).toDouble() << " / " << expected(b).toDouble();
}

// Two counters collect 60,000 each for a debt of 100,000 before either has the other's
// payment. Both took the cash, so both payments stay: they merge as increments, the balance
// goes to 20,000 below 0 on both devices, shown as overpaid, and both drawers expect their
// cash. Nothing more can be collected from an overpaid member.
TEST_F(MemberBookTwoDevices, PaymentsPastTheDebtOnTwoCountersMergeAndShowTheOverpayment)
{
    const QString id = *MemberBook(*a.shop, clock, core::ShopCurrency::kip).add(QStringLiteral("Ann"), QStringLiteral("020"), false);
    a.shop->documents().incField(MemberBook::kMembers, id, QStringLiteral("balance"), Json(100000));
    a.shop->documents().setDoc(QStringLiteral("shifts"), QStringLiteral("S1"), Json{{"isOpen", true}});
    ASSERT_TRUE(pumpUntil([&] {
        auto m = at(b, id);
        return m && m->balance == testmoney::kip(100000)
                && b.shop->documents().doc(QStringLiteral("shifts"), QStringLiteral("S1"));
    }));
    // Neither device has the other's payment when it takes its own.
    const auto onA = MemberBook(*a.shop, clock, core::ShopCurrency::kip).collect(id, testmoney::kip(60000), QStringLiteral("Cash"));
    const auto onB = MemberBook(*b.shop, clock, core::ShopCurrency::kip).collect(id, testmoney::kip(60000), QStringLiteral("Cash"));
    ASSERT_TRUE(onA && onB);
    EXPECT_EQ(onA->amount, testmoney::kip(60000));
    EXPECT_EQ(onB->amount, testmoney::kip(60000));
    const auto expected = [&](testsupport::ServerDevice &d) {
        return data::shiftTotalsFromStore(*d.shop, QStringLiteral("S1"), 0, core::ShopCurrency::kip)
                .expectedCash(testmoney::kip(0));
    };
    ASSERT_TRUE(pumpUntil([&] {
        for (testsupport::ServerDevice *d : {&a, &b}) {
            const auto m = at(*d, id);
            if (!m || m->balance != testmoney::kip(-20000) || expected(*d) != testmoney::kip(120000)
                    || d->shop->documents().docs(MemberBook::ledgerOf(id)).size() != 2u || d->shop->pending() != 0)
                return false;
        }
        return true;
    })) << at(a, id)->balance.toDouble() << " / " << at(b, id)->balance.toDouble() << ", cash "
        << expected(a).toDouble() << " / " << expected(b).toDouble();
    EXPECT_EQ(at(a, id)->overpaid(), testmoney::kip(20000));
    EXPECT_EQ(at(b, id)->overpaid(), testmoney::kip(20000));
    EXPECT_FALSE(MemberBook(*a.shop, clock, core::ShopCurrency::kip).collect(id, testmoney::kip(1000), QStringLiteral("Cash")));
    EXPECT_EQ(expected(a), testmoney::kip(120000)) << "nothing more taken";
}

// Prizes won for one member on two counters at once: each history line is a field of its
// own, so both stay (a list written back whole kept only the later device's).
TEST_F(MemberBookTwoDevices, PrizesWonOnTwoCountersAtOnceBothStay)
{
    const QString id = *MemberBook(*a.shop, clock, core::ShopCurrency::kip).add(QStringLiteral("Ann"), QStringLiteral("020"), false);
    ASSERT_TRUE(pumpUntil([&] { return at(b, id).has_value(); }));
    MemberBook(*a.shop, clock, core::ShopCurrency::kip).recordPrize(id, QStringLiteral("07/03 14:05: 🎡 A"), 10, false);
    MemberBook(*b.shop, clock, core::ShopCurrency::kip).recordPrize(id, QStringLiteral("07/03 14:05: 🎰 B"), 20, true);
    ASSERT_TRUE(pumpUntil([&] {
        const auto x = at(a, id);
        const auto y = at(b, id);
        return x && y && x->rewardHistory.size() == 2 && y->rewardHistory.size() == 2 && x->points == 30
                && y->points == 30 && a.shop->pending() == 0 && b.shop->pending() == 0;
    })) << at(a, id)->rewardHistory.join(u'|').toStdString() << " / "
        << at(b, id)->rewardHistory.join(u'|').toStdString();
    EXPECT_EQ(at(a, id)->rewardHistory, at(b, id)->rewardHistory);
    EXPECT_TRUE(at(a, id)->rewardHistory.contains(QStringLiteral("07/03 14:05: 🎡 A")));
    EXPECT_EQ(at(b, id)->freeSpins, 1);
}

} // namespace

namespace {

class MemberBookGames : public MemberBookTest
{ };

TEST_F(MemberBookGames, TurnsArePaidFromTheStoredMember)
{
    const QString id = member(100);
    shop->documents().incField(MemberBook::kMembers, id, QStringLiteral("freeSpins"), Json(2));
    EXPECT_EQ(book().chargeWheel(id), core::wheel::Charge::FreeSpin);
    EXPECT_EQ(book().chargeWheel(id), core::wheel::Charge::FreeSpin);
    EXPECT_EQ(book().chargeWheel(id), core::wheel::Charge::Points);
    EXPECT_EQ(book().member(id)->points, 80);
    EXPECT_EQ(book().member(id)->freeSpins, 0);

    // Spent elsewhere down to 10: refused here whatever a copy says, nothing written.
    shop->documents().incField(MemberBook::kMembers, id, QStringLiteral("points"), Json(-70));
    EXPECT_FALSE(book().chargeWheel(id));
    EXPECT_FALSE(book().chargeSlot(id));
    EXPECT_EQ(book().member(id)->points, 10);

    shop->documents().incField(MemberBook::kMembers, id, QStringLiteral("points"), Json(40));
    EXPECT_TRUE(book().chargeSlot(id));
    EXPECT_EQ(book().member(id)->points, 0);
    book().recordPrize(id, QStringLiteral("07/03 14:05: 🎰 x (+100 ແຕ້ມ)"), 100, false);
    book().recordPrize(id, QStringLiteral("07/03 14:06: ໝຸນຟຣີ"), 0, true);
    const core::Member after = *book().member(id);
    EXPECT_EQ(after.points, 100);
    EXPECT_EQ(after.freeSpins, 1);
    EXPECT_EQ(after.rewardHistory,
            (QStringList{QStringLiteral("07/03 14:05: 🎰 x (+100 ແຕ້ມ)"), QStringLiteral("07/03 14:06: ໝຸນຟຣີ")}));
    EXPECT_THROW(book().chargeWheel(QStringLiteral("gone")), base::Error);
}

} // namespace
