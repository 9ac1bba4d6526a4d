// The sales dashboard over a real store, its rollup box and the document facade, offscreen:
// the listed bills and the headline, the branch filter, the profit right, the live refresh,
// the manual rollup; and its dialogs (profit shares, all products) and cards.

#include "ui/reports/dashboard_screen.h"

#include "core/docstore/firebase_firestore.h"
#include "core/money/shop_finance.h"
#include "core/staff/perms.h"
#include "core/tables/table_prefs.h"
#include "data/images/file_share.h"
#include "data/images/share_ui.h"
#include "data/orders/order_corrections.h"
#include "data/reports/bill_corrections.h"
#include "data/reports/dashboard_source.h"
#include "data/reports/order_stats.h"
#include "data/reports/stats_fixture.h"
#include "docs/excel_service.h"
#include "support/money_values.h"
#include "support/system_services.h"
#include "ui/kit/dialogs/action_dialog.h"
#include "ui/kit/widgets/line_clamp_label.h"
#include "ui/kit/pages/root_window.h"
#include "ui/reports/dashboard_cards.h"
#include "ui/reports/dashboard_product_sheet.h"
#include "ui/reports/profit_share_dialog.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

using base::Json;

// Runs the sales dashboard and its dialogs against a real store and checks figures, rows and
// dialogs by object name. SetUp() makes the root window and the data sources; tests seed bills
// with sale(), and open() hands the services to a new screen and waits for the period's detail.
// From there they read reportData() and the widgets, or change the store and move the manual clock
// to bring on the delayed reload. Error and progress dialogs are looked up under root. The last
// three tests build a dialog, a sheet and cards directly, without the fixture.
class DashboardScreenTest : public statstest::StatsTest
{
protected:
    void SetUp() override
    {
        StatsTest::SetUp();
        perms.setRole(u"Admin"_s);
        ui::RootWindow::Options o;
        o.home = [] { return new QWidget; };
        o.perms = &perms;
        root = std::make_unique<ui::RootWindow>(clock, std::move(o));
        root->resize(1000, 700);
        root->show();
        count = std::make_unique<data::OrderStats>(store());
        source = std::make_unique<data::DashboardSource>(*shop, firestore, clock, u"s1"_s);
    }
    // The screen goes before the window and before the services it was given. The spin then runs
    // what both left queued while the base fixture is still up, so StatsTest::TearDown() must stay
    // last.
    void TearDown() override
    {
        screen.reset();
        root.reset();
        testsupport::spin();
        StatsTest::TearDown();
    }
    // By default the screen gets no corrections, no receipt printer and no Excel service. The
    // assignment to screen builds the new one before the old is freed, so a test that opens twice
    // resets it first.
    void open(data::BillCorrections *corrections = nullptr,
            std::function<QCoro::Task<>(core::Order, ui::DashboardShopInfo)> print = {},
            docs::ExcelService *excel = nullptr)
    {
        ui::SalesDashboardModel::Services s{
                *stats, *count, *source, prefs, clock, perms, finance, excel, corrections};
        s.printReceipt = std::move(print);
        screen = std::make_unique<ui::SalesDashboardScreen>(s, QList<core::Product>{});
        screen->resize(1000, 700);
        screen->show();
        settle();
    }
    // Until the detail of the current period is in.
    void settle()
    {
        // detailKey() catching up with loadKey() is the sign that the loaded detail belongs to the
        // period now asked for and is not left over from an earlier one.
        testsupport::spinUntil([this] {
            return screen->model().loader().detailKey() == screen->model().loader().loadKey();
        });
        testsupport::spin();
    }
    int rows() const { return int(screen->findChildren<QPushButton *>(u"billRow"_s).size()); }

    // Milliseconds at a minute of 1 January 2025, local time: today(301) is 05:01. A larger minute
    // makes a newer bill, and the row order expected by the tests rests on that.
    static qint64 today(int minute) { return localMs(2025, 1, 1, 0) + qint64(minute) * 60000; }

    core::Perms perms; // the rights of the person at the till
    core::ShopFinance finance; // the shop's base currency, kip
    std::unique_ptr<ui::RootWindow> root;
    std::unique_ptr<data::OrderStats> count;
    std::unique_ptr<data::DashboardSource> source;
    std::unique_ptr<ui::SalesDashboardScreen> screen;
};

TEST_F(DashboardScreenTest, ListsFiftyAndCountsAllWithBranches)
{
    for (int i = 0; i < 300; ++i) {
        Json extra = Json::object();
        // True for i = 0, 3, ... 297, so 100 of the 300 bills carry b1. At 1,000 kip a bill the
        // branch has 100,000 of the shop's 300,000.
        if (i % 3 == 0)
            extra["branchId"] = "b1";
        sale(u"INV-%1"_s.arg(i), today(i), 1000, extra);
    }
    sale(u"INV-wait"_s, today(301), 5000, Json{{"status", "awaiting"}});
    // As the newest bill this becomes row 0. It takes up a row, struck through, but counts neither
    // among the 300 bills nor with its 7,000 in the sales.
    sale(u"BKD-1"_s, today(302), 7000, Json{{"status", "voided"}});
    open();
    // The newest 50 hold the awaiting bill, which is not listed: the list reads on to show 50.
    EXPECT_EQ(rows(), 50);
    const auto listed = screen->findChildren<QPushButton *>(u"billRow"_s);
    EXPECT_TRUE(listed[0]->property("voided").toBool());
    EXPECT_NE(listed[0]->findChild<QLabel *>(u"backdatedChip"_s), nullptr);
    EXPECT_TRUE(listed[0]->findChild<QLabel *>(u"billTitle"_s)->font().strikeOut());
    for (QPushButton *r : listed)
        EXPECT_NE(r->property("orderId").toString(), u"INV-wait"_s);
    EXPECT_EQ(screen->reportData().bills, 300);
    EXPECT_EQ(screen->reportData().sales, testmoney::kip(300000));
    const QString note = screen->findChild<QLabel *>(u"dashListNote"_s)->text();
    EXPECT_TRUE(note.startsWith(u"ໂຊ 50 ບິນລ່າສຸດ"_s)) << note.toStdString();
    EXPECT_TRUE(note.contains(u"ນັບຄົບທັງ 300 ບິນ"_s));
    EXPECT_EQ(screen->findChild<QComboBox *>(u"dashBranch"_s), nullptr); // no branches

    // The filter has to appear while the screen is open. One stored branch gives two entries, the
    // first standing for all branches.
    shop->documents().setDoc(u"branches"_s, u"b1"_s, Json{{"name", "Main"}});
    testsupport::spin();
    auto *branch = screen->findChild<QComboBox *>(u"dashBranch"_s);
    ASSERT_NE(branch, nullptr);
    ASSERT_EQ(branch->count(), 2);
    EXPECT_EQ(branch->itemText(0), u"ທຸກສາຂາ"_s);
    screen->model().setBranchId(u"b1"_s);
    // That branch's detail, not the shop-wide live count or rollup.
    EXPECT_EQ(screen->reportData().bills, 100);
    EXPECT_EQ(screen->reportData().sales, testmoney::kip(100000));
    screen->model().setBranchId(std::nullopt);
    EXPECT_EQ(screen->reportData().bills, 300); // orders without a branch included
}

TEST_F(DashboardScreenTest, ProfitSectionsNeedTheRight)
{
    sale(u"INV-1"_s, today(10), 1000);
    open();
    EXPECT_EQ(screen->reportData().extraSections.size(), 1); // shares only: all kip
    EXPECT_NE(screen->findChild<QWidget *>(u"profitShareSection"_s), nullptr);
    perms.setRole(u"Cashier"_s);
    ASSERT_FALSE(perms.can(u"report.profit"_s));
    screen->model().setBranchId(std::nullopt); // a rebuild
    EXPECT_TRUE(screen->reportData().extraSections.isEmpty());
    EXPECT_EQ(screen->findChild<QWidget *>(u"profitShareSection"_s), nullptr);
    EXPECT_EQ(screen->findChild<QWidget *>(u"ccyProfitSection"_s), nullptr);
}

TEST_F(DashboardScreenTest, SeeAllZonesAndTheComparisonsExpenses)
{
    Json items = Json::array();
    for (const char *id : {"A", "B", "C", "D", "E"})
        items.push_back(line(id, 1, 100, 10));
    // Five lines of 100 make the total of 500. The table name carries a zone name as well as a
    // number, which matters once two zones contain the number 1.
    sale(u"INV-1"_s, today(10), 500, Json{{"items", items}, {"tableName", "Table VIP 1"}});
    core::TableZone hall;
    hall.id = u"z1"_s;
    hall.name = u"Hall"_s;
    hall.numbers = u"1-5"_s;
    core::writeTablePlan(prefs, {hall}, u"ໂຕະ"_s, QString());
    core::Expense yesterday;
    yesterday.title = u"Ice"_s;
    yesterday.amount = testmoney::kip(12500);
    // The day before today(), so the amount belongs to the comparison period and today's expenses
    // stay 0.
    yesterday.date = core::DateTime::fromMs(localMs(2024, 12, 31, 15));
    shop->documents().addDoc(u"expenses"_s, yesterday.toJson());
    open();
    testsupport::spinUntil([this] { return screen->reportData().prevSales.has_value(); });
    EXPECT_FALSE(screen->reportData().onSeeAll); // five products
    EXPECT_EQ(screen->reportData().zoneCard, nullptr); // one zone
    EXPECT_EQ(screen->reportData().expenses, testmoney::kip(0));
    ASSERT_TRUE(screen->reportData().prevExpenses.has_value());
    EXPECT_EQ(*screen->reportData().prevExpenses, testmoney::kip(12500));

    core::TableZone vip;
    vip.id = u"z2"_s;
    vip.name = u"VIP"_s;
    // The range overlaps Hall's 1-5, so Table VIP 1 fits both zones by its number. A single zone
    // row is expected, so the bill must not be counted under both.
    vip.numbers = u"1-3"_s;
    core::writeTablePlan(prefs, {hall, vip}, u"ໂຕະ"_s, QString());
    items.push_back(line("F", 1, 100, 10));
    // F is the sixth product, one past the five that gave no see-all action. This bill names no
    // table, so it adds no zone row.
    sale(u"INV-2"_s, today(20), 100, Json{{"items", Json::array({line("F", 1, 100, 10)})}});
    screen.reset();
    open();
    EXPECT_TRUE(screen->reportData().onSeeAll); // six
    EXPECT_NE(screen->findChild<QWidget *>(u"zoneSalesCard"_s), nullptr);
    EXPECT_EQ(screen->findChildren<QWidget *>(u"zoneRow"_s).size(), 1); // only VIP sold
}

TEST_F(DashboardScreenTest, ABurstOfSalesGivesOneReload)
{
    constexpr qint64 wait = ui::SalesDashboardModel::kRefreshMs;
    open();
    const int before = screen->model().statsLoads();
    for (int i = 0; i < 10; ++i) {
        sale(u"INV-%1"_s.arg(i), today(i), 1000);
        ASSERT_TRUE(testsupport::spinUntil([&] { return rows() == i + 1; }, 30000)) << "the list follows at once";
        // The 60 ms step must stay shorter than the wait, or a reload would fall inside the burst.
        clock.advance(60);
    }
    EXPECT_EQ(screen->model().statsLoads(), before);
    // Counted from the last sale: 60 ms passed in the loop, so wait - 61 more makes wait - 1 and
    // nothing may load yet. The next millisecond completes the wait. Earlier sales pushed the
    // reload back instead of adding their own, hence one load for ten sales.
    clock.advance(wait - 61);
    EXPECT_EQ(screen->model().statsLoads(), before) << "not before the wait after the last change";
    clock.advance(1);
    EXPECT_EQ(screen->model().statsLoads(), before + 1);
    clock.advance(10 * wait);
    EXPECT_EQ(screen->model().statsLoads(), before + 1);
    EXPECT_EQ(rows(), 10);

    // A closed board reloads nothing: a change it saw before closing, or one after.
    sale(u"INV-closing"_s, today(20), 1000);
    // The eleventh row proves that the open board saw this sale, so a reload is pending when
    // close() runs.
    ASSERT_TRUE(testsupport::spinUntil([&] { return rows() == 11; }, 30000));
    screen->model().close();
    sale(u"INV-late"_s, today(30), 1000);
    testsupport::spin();
    clock.advance(10 * wait);
    EXPECT_EQ(screen->model().statsLoads(), before + 1);
}

TEST_F(DashboardScreenTest, ManualRollupRebuildsTheBox)
{
    sale(u"INV-1"_s, today(10), 1000);
    open();
    EXPECT_TRUE(record(u"2025-1-1"_s).is_null() || record(u"2025-1-1"_s).is_object());
    // Taken before the rollup, because a finished rebuild is expected to make the model load its
    // figures again.
    const int before = screen->model().statsLoads();
    screen->runRollup();
    ASSERT_TRUE(testsupport::spinUntil([this] { return !screen->findChild<QWidget *>(u"dashProgressText"_s)
                                                         || root->findChild<QWidget *>(u"dashProgress"_s) == nullptr; }));
    testsupport::spinUntil([this, before] { return screen->model().statsLoads() > before; });
    EXPECT_GT(screen->model().statsLoads(), before);
    EXPECT_TRUE(mark().has_value());
    // today(24 * 60) is the next midnight; one millisecond less keeps the range inside the one
    // day.
    const data::RollupRange r = range(today(0), today(24 * 60) - 1);
    EXPECT_TRUE(r.usable());
    EXPECT_EQ(r.sales.toDouble(), 1000);
}

TEST_F(DashboardScreenTest, BillActionsFromTheRows)
{
    data::OrderCorrections orderFix(*shop, u"Keo"_s);
    data::BillCorrections fix(*shop, orderFix);
    sale(u"INV-1"_s, today(10), 1000);
    sale(u"INV-2"_s, today(20), 2000);
    open(&fix, [](core::Order, ui::DashboardShopInfo) -> QCoro::Task<> {
        // The co_return after the throw is not reached, but it makes the lambda a coroutine, so
        // the exception travels in the task to whoever awaits it. Without it the lambda would
        // throw straight at the call.
        throw std::runtime_error("printer gone");
        co_return;
    });
    // Orders run newest first, so back() is the bill of minute 10 and front() the one of minute
    // 20.
    const core::Order first = screen->model().orders().back();
    ASSERT_EQ(first.id, u"INV-1"_s);
    ui::BillArgs args = screen->billArgs(first);
    EXPECT_FALSE(args.readOnly);
    args.onVoid(u"wrong table"_s);
    // Read with no spin in between: the void has to be in the store by the time onVoid() returns.
    EXPECT_EQ(shop->orders().orderDoc(u"INV-1"_s)->value("status", ""), "voided");
    testsupport::spin();
    settle();
    const auto rowsNow = screen->findChildren<QPushButton *>(u"billRow"_s);
    ASSERT_EQ(rowsNow.size(), 2);
    EXPECT_TRUE(rowsNow[1]->property("voided").toBool());
    clock.advance(ui::SalesDashboardModel::kRefreshMs); // the figures reload after the change
    testsupport::spinUntil([this] { return screen->reportData().sales == testmoney::kip(2000); }, 30000);
    EXPECT_EQ(screen->reportData().sales, testmoney::kip(2000)); // the figures without it

    // A bill deleted meanwhile: the store's own error, nothing written.
    ui::BillArgs gone = screen->billArgs(screen->model().orders().front());
    // Deleted after its arguments were built, so the callback works on an order that the store no
    // longer has.
    shop->orders().deleteOrder(u"INV-2"_s);
    gone.onChangePayment(u"QR"_s, std::nullopt);
    testsupport::spin();
    auto *error = root->findChild<ui::ActionDialog *>();
    ASSERT_NE(error, nullptr);
    auto *detail = error->findChild<ui::LineClampLabel *>(u"actionDetail"_s);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->text(), u"ບໍ່ພົບບິນ INV-2"_s);
    error->done(false);
    // The closed dialog must be gone here: the wait after the reprint accepts an ActionDialog
    // found under root, and a leftover one would satisfy it at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A reprint that fails opens the printer-problem dialog.
    args.onPrint();
    ASSERT_TRUE(testsupport::spinUntil([this] { return root->findChild<ui::ActionDialog *>() != nullptr; }));
}

TEST_F(DashboardScreenTest, ClosingMidRollupClosesTheDialogAndShowsNothing)
{
    for (int i = 0; i < 60; ++i)
        sale(u"INV-%1"_s.arg(i), today(i), 1000);
    // Set before open(), which passes *stats to the screen. Without pauses the rollup could be
    // over before screen.reset() cuts it off.
    makeStats(10); // the download pauses between pages on the manual clock
    open();
    screen->runRollup();
    ASSERT_TRUE(testsupport::spinUntil([this] { return root->findChild<QWidget *>(u"dashProgress"_s) != nullptr; }));
    screen.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(root->findChild<QWidget *>(u"dashProgress"_s), nullptr);
    // 40 steps of 50 ms give what is left of the download 2,000 ms to run on, with a spin after
    // each step. If it went on to report its end or a failure after the screen is gone, a dialog
    // would turn up in the checks below.
    for (int i = 0; i < 40; ++i) {
        clock.advance(50);
        testsupport::spin();
    }
    EXPECT_EQ(root->findChild<ui::ActionDialog *>(), nullptr);
    EXPECT_EQ(root->findChild<QWidget *>(u"dashProgress"_s), nullptr);
}

// Takes the place of the save and share dialogs. It refuses the save step, then records the paths
// handed to shareFiles(), or throws there while fails is set, so one object serves both the good
// and the failing export.
class ExportShare final : public data::ShareUi
{
public:
    // No place to save: the workbook goes to the share step.
    QCoro::Task<std::optional<QString>> askSavePath(QString, QString) override
    {
        throw base::Error(u"ບັນທຶກບໍ່ໄດ້"_s);
        co_return std::nullopt;
    }
    QCoro::Task<> fileSaved(QString) override { co_return; }
    QCoro::Task<> shareFiles(QStringList paths, QString) override
    {
        if (fails)
            throw base::Error(u"ແບ່ງປັນບໍ່ໄດ້"_s);
        files << paths;
        co_return;
    }
    QCoro::Task<> shareText(QString) override { co_return; }
    bool fails = false;
    QStringList files;
};

TEST_F(DashboardScreenTest, ExportFollowsThePagesAndShowsItsFailure)
{
    for (int i = 0; i < 200; ++i)
        sale(u"INV-%1"_s.arg(i), today(i), 1000);
    ExportShare shareUi;
    data::FileShare share(&shareUi, QFileInfo(path(u"x"_s)).absolutePath());
    docs::ExcelService excel(share, clock, firestore, testsupport::programModules());
    // Without a pause between pages the export does not depend on the manual clock, which this
    // test does not move.
    excel.setPagePauseMs(0);
    open(nullptr, {}, &excel);
    QStringList texts;
    testsupport::run(screen->model().exportAllExcel({}, false, [&texts](const QString &t) { texts << t; }));
    // The texts carry a running total, not the size of a page: 150 bills, then 200 with the last
    // 50 added.
    EXPECT_EQ(texts, (QStringList{u"ກຳລັງສົ່ງອອກ... 150 ບິນ"_s, u"ກຳລັງສົ່ງອອກ... 200 ບິນ"_s}));
    EXPECT_EQ(shareUi.files.size(), 1);

    shareUi.fails = true;
    screen->runExport();
    ASSERT_TRUE(testsupport::spinUntil([this] { return root->findChild<ui::ActionDialog *>() != nullptr; }));
    bool titled = false;
    // Zero-width spaces (U+200B) are taken out before comparing, since they can stand in a label's
    // text as invisible break points.
    for (QLabel *l : root->findChild<ui::ActionDialog *>()->findChildren<QLabel *>())
        titled = titled || l->text().remove(QChar(0x200B)) == u"ສົ່ງອອກບໍ່ໄດ້"_s;
    EXPECT_TRUE(titled);
    // A closed progress dialog that still awaits its deferred delete would be found as a child, so
    // the deletes are run first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(root->findChild<QWidget *>(u"dashProgress"_s), nullptr); // closed
}

TEST(ProfitShareDialogScreen, RowsTotalsAndSave)
{
    ui::ProfitShareDialog empty({});
    auto removes = empty.findChildren<QPushButton *>(u"shareRemove"_s);
    // An empty list opens with two rows. Rows can be removed down to one, whose button is disabled
    // so that the dialog keeps a row.
    ASSERT_EQ(removes.size(), 2);
    EXPECT_TRUE(removes[0]->isEnabled());
    removes[0]->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    removes = empty.findChildren<QPushButton *>(u"shareRemove"_s);
    ASSERT_EQ(removes.size(), 1);
    EXPECT_FALSE(removes[0]->isEnabled());

    ui::ProfitShareDialog two({{u"A"_s, 60}, {u"B"_s, 40}, {u"C"_s, 0}, {u"D"_s, 12.5}});
    const auto percents = two.findChildren<QLineEdit *>(u"sharePercent"_s);
    ASSERT_EQ(percents.size(), 4);
    EXPECT_EQ(percents[0]->text(), u"60"_s);
    EXPECT_EQ(percents[2]->text(), QString());
    EXPECT_EQ(percents[3]->text(), u"12.5"_s);
    // 60 + 40 + 0 + 12.5 is 112.5; clearing D brings the total to 100. The later edits of C give
    // 1,100, which shows that the grouping comma is read, and 100.1, which is close but not
    // balanced.
    percents[3]->setText(QString());
    auto *total = two.findChild<QLabel *>(u"shareTotal"_s);
    EXPECT_EQ(total->text(), u"ລວມ 100%"_s);
    EXPECT_TRUE(total->property("balanced").toBool());
    percents[2]->setText(u"1,000"_s);
    EXPECT_EQ(total->text(), u"ລວມ 1,100%"_s);
    percents[2]->setText(u"0.1"_s);
    EXPECT_FALSE(total->property("balanced").toBool());

    bool finished = false;
    QObject::connect(&two, &ui::ModalDialog::finished, &two, [&finished](bool) { finished = true; });
    // Saved at a total of 100.1: the balance is shown to the user but does not block the save.
    two.findChild<QPushButton *>(u"shareSave"_s)->click();
    EXPECT_TRUE(finished);
    ASSERT_TRUE(two.result());
    ASSERT_EQ(two.result()->size(), 4); // D with no percent is kept, at 0
    EXPECT_EQ((*two.result())[2].percent, 0.1);
    EXPECT_EQ((*two.result())[3].percent, 0);
}

TEST(DashboardProductSheetScreen, SearchRanksAndTotals)
{
    using testmoney::kip;
    ui::DashboardProductSheet sheet(
            {{u"Iced Coffee"_s, 1250, kip(90000)}, {u"Cafe"_s, 3, kip(100)}, {u"coffee beans"_s, 5, kip(500)}},
            u"₭"_s);
    // 1,250 + 3 + 5 makes 1,258 pieces, and 90,000 + 100 + 500 makes 90,600.
    EXPECT_EQ(sheet.findChild<QLabel *>(u"productSheetSummary"_s)->text(), u"3 ລາຍການ · ຂາຍ 1,258 ຊິ້ນ · 90,600 ₭"_s);
    sheet.findChild<QLineEdit *>(u"productSheetSearch"_s)->setText(u"COFFEE"_s);
    const auto rows = sheet.findChildren<QWidget *>(u"productSheetRow"_s);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->findChild<QLabel *>(u"productSheetQty"_s)->text(), u"×1250"_s);
    // Coffee beans come third in the input but show rank 2 here, after Iced Coffee.
    EXPECT_EQ(rows[1]->findChild<QLabel *>(u"productSheetRank"_s)->text(), u"2"_s);
    sheet.findChild<QLineEdit *>(u"productSheetSearch"_s)->setText(u"tea"_s);
    EXPECT_NE(sheet.findChild<QLabel *>(u"productSheetEmpty"_s), nullptr);
    // The summary stays on the whole list, even when the search matches nothing.
    EXPECT_EQ(sheet.findChild<QLabel *>(u"productSheetSummary"_s)->text(), u"3 ລາຍການ · ຂາຍ 1,258 ຊິ້ນ · 90,600 ₭"_s);
}

TEST(DashboardCardsScreen, SharesAndCurrencyBlocks)
{
    std::unique_ptr<QWidget> shares(ui::profitShareSection(
            {{u"A"_s, 50}, {u"B"_s, 50}}, testmoney::kip(-500), u"₭"_s, {}, nullptr));
    const auto amounts = shares->findChildren<QLabel *>(u"shareAmount"_s);
    ASSERT_EQ(amounts.size(), 2);
    // Half of the 500 loss is -250. The two shares add up to 100, so no warning is built.
    EXPECT_EQ(amounts[0]->text(), u"-250 ₭"_s);
    EXPECT_TRUE(amounts[0]->property("loss").toBool());
    EXPECT_EQ(shares->findChild<QLabel *>(u"shareWarning"_s), nullptr);

    core::dashboard::CcyBlocks blocks;
    blocks.kip = {testmoney::kip(1000), testmoney::kip(200), testmoney::kip(0)};
    // 1,000 satang are 10 baht and 250 are 2.5. The cost left empty reads 0, without the minus
    // sign put before the other amounts.
    blocks.baht = {core::BahtAmount::ofSatang(1000), {}, core::BahtAmount::ofSatang(250)};
    ui::CcyProfitSection section(blocks);
    // 721 and 720 sit on either side of the switch: the blocks are side by side at the first width
    // and stacked at the second. The spin after a resize lets the layout follow.
    section.resize(721, 400);
    section.show();
    testsupport::spin();
    EXPECT_TRUE(section.sideBySide());
    section.resize(720, 400);
    testsupport::spin();
    EXPECT_FALSE(section.sideBySide());
    EXPECT_EQ(section.findChild<QWidget *>(u"ccyBlockKip"_s)->findChild<QLabel *>(u"ccyCost"_s)->text(), u"− 200 ກີບ"_s);
    EXPECT_EQ(section.findChild<QWidget *>(u"ccyBlockBaht"_s)->findChild<QLabel *>(u"ccyCost"_s)->text(), u"0 ບາດ"_s);
    EXPECT_EQ(section.findChild<QWidget *>(u"ccyBlockBaht"_s)->findChild<QLabel *>(u"ccyExpense"_s)->text(), u"− 2.5 ບາດ"_s);
}

} // namespace
