/*
 * Runs the shift and branch-switch flows against a test shop, with a fake cashier who answers from
 * preset values and notes which prompts appeared. The fixture builds a ShiftManager on that shop
 * and starts its watch; manage() then runs one flow and delivers the stored change back to the
 * watch, which is what makes a shift current. Tests set the answers first, run a flow, and then
 * compare the prompts, the stored documents, the log and the printed shifts. The branch tests add
 * a BranchSwitch that works on the same manager, so it is built after the manager and dropped
 * before it.
 */
#include "base/log.h"
#include "core/money/shop_finance.h"
#include "core/staff/perms.h"
#include "data/repo_fixture.h"
#include "support/money_values.h"
#include "ui/backoffice/branch_switch.h"
#include "ui/backoffice/shift_manager.h"

#include <QStringList>

using namespace repotest;
using testmoney::baht;
using testmoney::kip;

namespace {

// Answers the flows as a cashier would, and remembers what was shown.
class FakeShiftPrompts : public ui::ShiftPrompts, public ui::BranchPrompts
{
public:
    void showNoCloseRight() override { shown << "noRight"; }
    QCoro::Task<std::optional<ui::OpenShiftInput>> askOpenShift() override
    {
        shown << "open";
        // An empty openWith would stand for a dismissed dialog. The answer is ready at once, so
        // the flow never waits for a person.
        co_return openWith;
    }
    void showShiftAlreadyOpen() override { shown << "alreadyOpen"; }
    void showError(const QString &title, const QString &error) override
    {
        shown << title;
        lastError = error;
    }
    QCoro::Task<std::optional<ui::CloseShiftCount>> askCloseShift(ui::CloseShiftSummary s) override
    {
        shown << "close";
        // The summary is kept so that a test can check what the cashier was offered, even when the
        // answer is a dismissal.
        summary = s;
        co_return countWith;
    }
    void showBar(const QString &text, Bar bar, int ms) override
    {
        bars << text;
        // Only error bars leave their duration here, so an empty redBars means that no error was
        // shown.
        if (bar == Bar::Error)
            redBars << ms;
    }

    QCoro::Task<std::optional<QString>> askBranch(
            core::LocalSnap branches, std::optional<QString> current) override
    {
        shown << "branch";
        offered = branches;
        startedOn = current;
        co_return chooseBranch;
    }
    QCoro::Task<bool> askNoActiveBranch(bool offerManage) override
    {
        // The two spellings record whether the flow offered the way to branch management, which
        // depends on the user's rights.
        shown << (offerManage ? "noBranch+manage" : "noBranch");
        co_return manage;
    }
    void openBranchManagement() override { shown << "branchManagement"; }
    void showSwitched() override { shown << "switched"; }

    std::optional<ui::OpenShiftInput> openWith = ui::OpenShiftInput{kip(500000), {}, std::nullopt};
    // Empty until a test sets it, so by default the closing dialog is dismissed and the shift
    // stays open.
    std::optional<ui::CloseShiftCount> countWith;
    std::optional<ui::CloseShiftSummary> summary;
    std::optional<QString> chooseBranch;
    bool manage = false;
    core::LocalSnap offered;
    std::optional<QString> startedOn;
    QStringList shown;
    QStringList bars;
    QList<int> redBars;
    QString lastError;
};

// Holds everything the manager is given by reference or through callbacks. The callbacks capture
// the fixture, so a sale or a printFails set in the middle of a test is seen by the next flow.
class ShiftFlowsTest : public RepoTest
{
protected:
    void SetUp() override
    {
        RepoTest::SetUp();
        perms.setRole("Admin");
        // The sink captures this fixture, so TearDown has to take it out again before the fixture
        // goes.
        base::setLogSink([this](const QString &line) { log << line; });
        manager = std::make_unique<ui::ShiftManager>(
                ui::ShiftManager::Services{*shop, clock, perms, finance,
                        [] { return QStringLiteral("Noy"); }, [this] { return sales; },
                        [this] { return expenses; },
                        [this](core::Shift s) { return print(std::move(s)); }},
                prompts);
        // Without the watch a newly written shift would never become currentShift(), and the next
        // manageShift() would try to open again.
        manager->watch();
    }
    void TearDown() override
    {
        // The manager goes first, while the shop it was built on is still up.
        manager.reset();
        base::setLogSink({});
        RepoTest::TearDown();
    }
    QCoro::Task<> print(core::Shift s)
    {
        // Recorded before the possible throw, so a failed print still counts as an attempt.
        printed.push_back(s);
        if (printFails)
            throw std::runtime_error("printer unreachable");
        // This statement makes the function a coroutine. The exception above is therefore kept in
        // the task and reaches whoever awaits it, instead of escaping from the call itself.
        co_return;
    }
    // One call does either job: it opens a shift when none is current and closes the current one
    // otherwise.
    void manage()
    {
        testsupport::run(manager->manageShift());
        deliver(); // the watch hears of the write on the event loop
    }
    // Needs an open shift, as both the current shift and its id are used unchecked. Tests that
    // look at a closed shift save the id beforehand.
    Json shiftDoc() { return *shop->documents().doc("shifts", *manager->currentShift()->id); }
    // The amount received equals the total, so the sale is fully paid. Without a shift the shiftId
    // key is absent, and only the time can tie the sale to a shift.
    void sale(const char *id, qint64 ms, double amount, const char *shift = nullptr)
    {
        Json m = orderMap(id, {{"p1", 1, amount, 0, 1}}, amount);
        m["dateMs"] = ms;
        m["amountReceived"] = amount;
        if (shift)
            m["shiftId"] = shift;
        shop->orders().saveOrderMap(m);
    }

    core::Perms perms; // the rights of the person at the till
    core::ShopFinance finance; // the shop's base currency (kip)
    FakeShiftPrompts prompts;
    std::unique_ptr<ui::ShiftManager> manager;
    QList<core::Order> sales;
    QList<core::Expense> expenses;
    std::vector<core::Shift> printed;
    bool printFails = false;
    QStringList log;
};

TEST_F(ShiftFlowsTest, OpensWithItsFieldsInOrderAndRefusesASecond)
{
    prompts.openWith = ui::OpenShiftInput{kip(500000), {{"THB", baht(2000)}}, QStringLiteral("B1")};
    manage();
    ASSERT_TRUE(manager->isOpen()) << "the watch made the new shift current";
    const Json doc = shiftDoc();
    QStringList keys;
    for (const auto &[k, v] : doc.items())
        keys << QString::fromStdString(k);
    // The id is taken out because the comparison is about the stored fields. Joining the keys
    // makes their order part of the check, so moving a field in the written document breaks this
    // test.
    keys.removeAll("id");
    EXPECT_EQ(keys.join(','), "openTime,startCash,startForeign,endCash,expectedCash,totalSales,"
                              "totalExpenses,isOpen,openedBy,branchId");
    EXPECT_EQ(doc["openedBy"], "Noy");
    EXPECT_EQ(doc["branchId"], "B1");
    EXPECT_EQ(doc["openTime"], Json({{"__ts", clock.nowMs()}}));

    // Another device's open shift arrived: a second opening is refused.
    manager = std::make_unique<ui::ShiftManager>(
            ui::ShiftManager::Services{*shop, clock, perms, finance, {}, {}, {}, {}}, prompts);
    // This manager gets no watch(), so it believes nothing is open and asks for the opening. The
    // refusal must come from what the shop has stored, and the count of one document shows that no
    // second shift was written.
    prompts.shown.clear();
    manage();
    EXPECT_EQ(prompts.shown, QStringList({"open", "alreadyOpen"}));
    EXPECT_EQ(shop->documents().docs("shifts").size(), 1u);
}

TEST_F(ShiftFlowsTest, CashierOpensButMayNotClose)
{
    perms.setRole("Cashier");
    perms.setOverrides(Json{{"shift.close", false}});
    prompts.openWith = ui::OpenShiftInput{};
    manage();
    ASSERT_TRUE(manager->isOpen());
    // The two absent values are stored differently: no foreign cash leaves its key out, while a
    // missing branch is written as null.
    EXPECT_EQ(shiftDoc().count("startForeign"), 0u);
    EXPECT_TRUE(shiftDoc()["branchId"].is_null());
    prompts.shown.clear();
    manage();
    // The right is checked before the count is asked for, so no "close" appears in the list.
    EXPECT_EQ(prompts.shown, QStringList({"noRight"}));
    EXPECT_TRUE(manager->isOpen());
}

TEST_F(ShiftFlowsTest, ClosesWithTheCountedDrawer)
{
    manage(); // start cash 500,000
    // Read now, because after the closing there is no current shift to take the id from.
    const QString id = *manager->currentShift()->id;
    const qint64 openMs = clock.nowMs();
    // Moves the closing a minute past the opening, so the records at one and two seconds after the
    // opening lie inside the shift.
    clock.advance(60000);
    sale("INV-1", openMs + 1000, 700000);
    // The temporary byte array lives until the end of this statement, long enough for sale() to
    // copy the text into the document. INV-1 has no shiftId and is counted by its time; this one
    // names its shift.
    sale("INV-2", openMs + 2000, 500000, id.toUtf8().constData());
    shop->documents().setDoc("holds", "HLD-1", {{"deposit", 100000}, {"depositMs", openMs + 1000}});
    shop->documents().setDoc("expenses", "E1", {{"amount", 50000}, {"dateMs", openMs + 1000}});
    shop->documents().setDoc("expenses", "E2",
            {{"amount", 9000}, {"dateMs", openMs + 1000}, {"paymentMethod", "transfer"}});
    prompts.countWith = ui::CloseShiftCount{kip(1740000), {{"THB", baht(300)}}};
    prompts.shown.clear();
    manage();

    ASSERT_TRUE(prompts.summary);
    // 500,000 start + 1,200,000 sales + 100,000 deposit - 50,000 cash expense = 1,750,000. The
    // 9,000 paid by transfer never left the drawer, so it is missing here but is part of
    // totalExpenses, 59,000. The count of 1,740,000 is then 10,000 short.
    EXPECT_EQ(prompts.summary->expectedCash, kip(1750000));
    EXPECT_FALSE(manager->isOpen());
    const Json doc = *shop->documents().doc("shifts", id);
    EXPECT_EQ(doc["isOpen"], false);
    EXPECT_DOUBLE_EQ(doc["endCash"].get<double>(), 1740000);
    EXPECT_DOUBLE_EQ(doc["expectedCash"].get<double>(), 1750000);
    EXPECT_DOUBLE_EQ(doc["cashDifference"].get<double>(), -10000);
    EXPECT_DOUBLE_EQ(doc["depositCash"].get<double>(), 100000);
    EXPECT_DOUBLE_EQ(doc["totalExpenses"].get<double>(), 59000);
    EXPECT_DOUBLE_EQ(doc["cashExpenses"].get<double>(), 50000);
    EXPECT_EQ(doc["countedForeign"], Json({{"THB", 300.0}}));
    EXPECT_EQ(doc["closedBy"], "Noy");
    EXPECT_EQ(doc["closeTime"], Json({{"__ts", clock.nowMs()}}));
    // The lock document stays and its openShiftId becomes null, so no shift is marked as open.
    EXPECT_EQ((*shop->documents().doc("meta", "shift_lock"))["openShiftId"], nullptr);
    EXPECT_TRUE(prompts.bars.contains(QStringLiteral("ປິດກະສຳເລັດ (Online)!")));
    EXPECT_TRUE(prompts.redBars.isEmpty());
    ASSERT_EQ(printed.size(), 1u);
    // The printed shift already carries the closing values, so the report shows the difference and
    // who closed.
    EXPECT_EQ(printed[0].cashDifference, kip(-10000));
    EXPECT_EQ(printed[0].closedBy, "Noy");
    EXPECT_FALSE(printed[0].isOpen);
}

TEST_F(ShiftFlowsTest, NoDepositAndNoForeignCountWriteNoKeys)
{
    manage();
    const QString id = *manager->currentShift()->id;
    // With no sales the expected cash is the 500,000 from the start, so this count gives a
    // difference of 0, which is still written, unlike the deposit and the foreign count.
    prompts.countWith = ui::CloseShiftCount{kip(500000), {}};
    printFails = true;
    manage();
    const Json doc = *shop->documents().doc("shifts", id);
    EXPECT_EQ(doc.count("depositCash"), 0u);
    EXPECT_EQ(doc.count("countedForeign"), 0u);
    EXPECT_DOUBLE_EQ(doc["cashDifference"].get<double>(), 0);
    EXPECT_EQ(doc["isOpen"], false) << "a failed print leaves the shift closed";
    EXPECT_TRUE(log.filter("Z-Report print skipped: printer unreachable").size() == 1) << log.join('\n').toStdString();
}

TEST_F(ShiftFlowsTest, FailingReadFallsBackToMemory)
{
    manage();
    const QString id = *manager->currentShift()->id;
    const qint64 openMs = clock.nowMs();
    // A deposit that is text and not a number makes the read of the stored totals fail, which
    // sends the flow to the lists held in memory.
    shop->documents().setDoc("holds", "HLD-bad", {{"deposit", "much"}, {"depositMs", openMs + 1}});
    core::Order o;
    o.id = "INV-mem";
    o.date = core::DateTime::fromMs(openMs + 1000);
    o.paymentMethod = "Cash";
    o.finalAmount = testmoney::kip(30000);
    sales << o;
    const Json before = *shop->documents().doc("shifts", id);
    prompts.countWith.reset(); // dismissed
    manage();
    ASSERT_TRUE(prompts.summary) << "the count dialog still opens";
    EXPECT_EQ(prompts.summary->totals.cashSales, kip(30000));
    EXPECT_EQ(prompts.redBars, QList<int>{5000});
    EXPECT_EQ(log.filter("shift totals from cloud failed").size(), 1);
    EXPECT_EQ(*shop->documents().doc("shifts", id), before) << "dismissing writes nothing";
    // Neither the opening nor the dismissed closing leaves a lock document behind.
    EXPECT_FALSE(shop->documents().doc("meta", "shift_lock"));
    EXPECT_TRUE(manager->isOpen());
}

TEST_F(ShiftFlowsTest, FirstOpenShiftInStoreOrder)
{
    shop->documents().setDoc("shifts", "A", {{"isOpen", false}, {"openTime", {{"__ts", 1}}}});
    // Here isOpen is the text "true", not the boolean, and the shift must not be taken for an open
    // one.
    shop->documents().setDoc("shifts", "B", {{"isOpen", "true"}, {"openTime", {{"__ts", 2}}}});
    deliver();
    EXPECT_FALSE(manager->isOpen()) << "only the value true is open";
    shop->documents().setDoc(
            "shifts", "C", {{"isOpen", true}, {"openTime", {{"__ts", 3}}}, {"branchId", "B2"}});
    deliver();
    ASSERT_TRUE(manager->isOpen());
    EXPECT_EQ(manager->currentShift()->id, QStringLiteral("C"));
    EXPECT_EQ(manager->currentShift()->branchId, QStringLiteral("B2"));
}

// --- Branch switching ----------------------------------------------------------------------

class BranchSwitchTest : public ShiftFlowsTest
{
protected:
    void SetUp() override
    {
        // The base part comes first because the switch below takes the manager it creates.
        ShiftFlowsTest::SetUp();
        shop->documents().setDoc("branches", "B1", {{"name", "ຫຼັກ"}, {"isActive", true}});
        shop->documents().setDoc("branches", "B2", {{"name", "ຕະຫຼາດ"}, {"isActive", true}});
        shop->documents().setDoc("branches", "B3", {{"name", "ປິດ"}, {"isActive", false}});
        shop->documents().setDoc("branches", "B4", {{"name", "ບໍ່ຮູ້"}});
        switcher = std::make_unique<ui::BranchSwitch>(*shop, *manager, perms, prompts);
    }
    void TearDown() override
    {
        // The switch refers to the manager, which the base TearDown destroys next.
        switcher.reset();
        ShiftFlowsTest::TearDown();
    }
    // Clears the prompts of the opening, so the lists compared later hold just those of the
    // switch. The ASSERT leaves this helper, not the calling test.
    void openOn(std::optional<QString> branch)
    {
        prompts.openWith = ui::OpenShiftInput{kip(0), {}, branch};
        manage();
        ASSERT_TRUE(manager->isOpen());
        prompts.shown.clear();
    }
    void switchTo(std::optional<QString> branch)
    {
        prompts.chooseBranch = branch;
        testsupport::run(switcher->switchBranchMidShift());
    }
    Json branchStored() { return shiftDoc()["branchId"]; }

    std::unique_ptr<ui::BranchSwitch> switcher;
};

TEST_F(BranchSwitchTest, OffersActiveBranchesAndMovesTheShift)
{
    openOn(std::nullopt);
    switchTo(QStringLiteral("B2"));
    ASSERT_EQ(prompts.offered.size(), 3u) << "false isActive is not offered; a missing one reads as active";
    EXPECT_EQ(prompts.offered[0].id, "B1");
    EXPECT_EQ(prompts.offered[1].text("name"), "ຕະຫຼາດ");
    EXPECT_EQ(prompts.offered[2].id, "B4");
    EXPECT_EQ(prompts.startedOn, std::nullopt) << "a shift without a branch starts on nothing";
    EXPECT_EQ(manager->currentShift()->branchId, QStringLiteral("B2"));
    EXPECT_EQ(branchStored(), "B2");
    EXPECT_TRUE(prompts.shown.contains("switched"));
}

TEST_F(BranchSwitchTest, SameBranchOrNothingChosenWritesNothing)
{
    openOn(QStringLiteral("B1"));
    // Taken after the opening, so its write is already counted and any growth would come from the
    // switch.
    const qsizetype before = jobs().size();
    switchTo(QStringLiteral("B1"));
    EXPECT_EQ(prompts.startedOn, QStringLiteral("B1"));
    switchTo(std::nullopt);
    EXPECT_EQ(jobs().size(), before);
    EXPECT_FALSE(prompts.shown.contains("switched"));
    EXPECT_EQ(branchStored(), "B1");
}

TEST_F(BranchSwitchTest, NoActiveBranchOffersManagementOnlyWithTheRight)
{
    shop->documents().setDoc("branches", "B1", {{"name", "ຫຼັກ"}, {"isActive", false}});
    shop->documents().setDoc("branches", "B2", {{"name", "ຕະຫຼາດ"}, {"isActive", false}});
    shop->documents().setDoc(
            "branches", "B4", {{"name", "ບໍ່ຮູ້"}, {"isActive", false}}); // without it, it is active
    // All four branches are inactive now, while the shift still stands on B1. The switch stops at
    // the notice and askBranch() is never reached, so "branch" is missing from the prompts.
    openOn(QStringLiteral("B1"));
    prompts.manage = true;
    switchTo(std::nullopt);
    EXPECT_EQ(prompts.shown, QStringList({"noBranch+manage", "branchManagement"}));
    perms.setRole("Cashier");
    prompts.shown.clear();
    prompts.manage = false;
    switchTo(std::nullopt);
    EXPECT_EQ(prompts.shown, QStringList({"noBranch"}));
    EXPECT_EQ(branchStored(), "B1");
}

} // namespace
