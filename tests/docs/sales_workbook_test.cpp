/*
 * Exports sales workbooks from a store in a temporary directory, reads the saved bytes back and
 * compares names, cells and styles with figures worked out by hand. The fixture stores orders
 * through a Firestore front whose backend can be told to fail, and runs the export on a clock that
 * moves only when told to. The last two tests also send the same stored orders through the shift
 * totals, the daily rollup and the dashboard, so a change to rounding or payment rules in one of
 * them shows up here as a disagreement. One test feeds the workbook builder directly, without a
 * store.
 */
#include "docs/excel_service.h"
#include "support/money_values.h"
#include "docs/sales_workbook.h"

#include "base/clock.h"
#include "base/error.h"
#include "base/random.h"
#include "core/docstore/firebase_firestore.h"
#include "core/money/shop_finance.h"
#include "core/reports/daily_rollup.h"
#include "core/reports/dashboard_detail.h"
#include "core/reports/dashboard_body.h"
#include "core/sale/order.h"
#include "data/docstore/repo_fs_backend.h"
#include "data/expenses/expense_book.h"
#include "data/images/file_share.h"
#include "data/store/back_dated_sale.h"
#include "data/orders/sale_booking.h"
#include "data/shift/shift_totals.h"
#include "data/store/pos_repository.h"
#include "support/async_test.h"
#include "support/system_services.h"
#include "support/temp_dir_test.h"
#include "workbook_check.h"

#include <gtest/gtest.h>

namespace {

// The clock a record without a readable time is read on.
const base::ManualClock workbookReadClock;

} // namespace

using base::Json;
using docs::ExcelPalette;
using docs_test::ReadBack;

namespace {

// Builds the moment in the machine's local time zone, so that hour 10 reads back as "10:00" in the
// bill's time column wherever the zone of the test run and of the export is the same.
qint64 salesMs(int day, int hour = 10)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, 0)).toMSecsSinceEpoch();
}

// The total is for the whole line and the cost is for one unit: two Lattes at a total of 60,000
// are 30,000 each, while a cost of 500 is multiplied by the quantity.
Json salesLine(const char *id, const char *name, qint64 qty, double total, double cost = 0)
{
    return {{"product", {{"id", id}, {"name", name}, {"cost", cost}}}, {"quantity", qty}, {"totalPrice", total}};
}

// Leaves out the status, totalAmount, creditBalance and splitPayments. An order without a status
// counts as a sale, so tests add these keys only when they are the point.
Json salesOrder(qint64 dateMs, double amount, const char *method = "Cash", Json items = Json::array())
{
    return {{"dateMs", dateMs}, {"finalAmount", amount}, {"paymentMethod", method}, {"cashierName", "Noy"},
            {"orderType", "dine_in"}, {"items", std::move(items)}};
}

// The amount is in whole kip. Expenses spell their methods in lower case ("cash", "transfer"),
// unlike the orders' "Cash" and "Transfer".
core::Expense salesExpense(int day, const char *category, qint64 amount, const char *method = "cash")
{
    core::Expense e;
    e.date = core::DateTime::fromMs(salesMs(day, 9));
    e.category = QString::fromUtf8(category);
    e.title = QStringLiteral("t");
    e.amount = base::Money::ofUnits(amount, QStringLiteral("LAK"));
    e.paymentMethod = QString::fromUtf8(method);
    e.recordedBy = QStringLiteral("Noy");
    return e;
}

// Orders fail to list `failures` times, then read as stored.
class FlakyOrdersBackend : public data::RepoFsBackend
{
public:
    using RepoFsBackend::RepoFsBackend;
    // Only a path ending in "orders" is refused, so other collections stay readable. The countdown
    // happens before the throw, which lets a retry of the same page get one step closer to
    // success.
    std::vector<core::FsDoc> list(const QStringList &path, const std::vector<core::FsFilter> &filters,
                                  const std::optional<core::FsPlan> &plan) override
    {
        if (path.last() == u"orders" && failures > 0) {
            --failures;
            ++refused;
            throw base::Error(QStringLiteral("ອ່ານບໍ່ໄດ້"), QStringLiteral("flaky"));
        }
        return RepoFsBackend::list(path, filters, plan);
    }
    int failures = 0;
    // Counts refusals over the whole test and is not reset between exports.
    int refused = 0;
};

// Member order matters here: the clock and the random source come before the repository that is
// opened with their addresses, and the share window before the file share that points at it, so
// each outlives its user.
class SalesWorkbookExport : public testsupport::TempDirTest
{
protected:
    core::ShopFinance finance; // kip
    core::FirebaseFirestore firestore;
    // The repository has to be open before the backend can wrap it, and the backend has to be
    // attached before a test stores its first order. With the page pause at zero, only retries are
    // left waiting on the clock.
    void SetUp() override
    {
        TempDirTest::SetUp();
        repo = testsupport::run(data::PosRepository::open({&clock, &random}, path(QStringLiteral("pos.db"))));
        backend = std::make_shared<FlakyOrdersBackend>(*repo, finance);
        firestore.useBackend(backend);
        excel.setPagePauseMs(0);
    }
    // Undoes the setup in reverse. The Firestore front lets go of the backend first, then the
    // backend goes, and the repository it was built on goes last.
    void TearDown() override
    {
        firestore.useBackend(nullptr);
        backend.reset();
        repo.reset();
    }
    // Writes by the same collection path that the export reads for shop s1. The document id
    // becomes the bill number in column A.
    void store(const QString &id, const Json &order)
    {
        testsupport::run(firestore
                             .collection(QStringLiteral("shops/s1/orders"))
                             .doc(id)
                             .set(order));
    }
    // Covers all of March 2026 with profit shown. Expenses, products and partners start empty, so
    // a test gets the expense sheet or the profit shares only after filling them in.
    docs::SalesWorkbookInput input(const char *shop = "Cafe 9")
    {
        docs::SalesWorkbookInput in;
        in.start = QDate(2026, 3, 1);
        in.end = QDate(2026, 3, 31);
        in.shopName = QString::fromUtf8(shop);
        in.showProfit = true;
        in.categoryLabel = [](const QString &key) { return key == u"rent" ? QStringLiteral("ຄ່າເຊົ່າ") : QStringLiteral("ອື່ນໆ"); };
        return in;
    }
    // Starts the export without waiting, steps the clock 40 times by 900 ms (36 seconds in all),
    // then collects the result. An export that fails throws from here. Page counts are appended to
    // `progress`, so a second export in one test adds to the first one's unless the test clears
    // it.
    ReadBack exportBook(docs::SalesWorkbookInput in)
    {
        auto task = excel.exportAllOrders(QStringLiteral("s1"), std::move(in), [this](int n) { progress.push_back(n); });
        // Retries wait on the clock: move it along until the export is done.
        for (int i = 0; i < 40; ++i) {
            testsupport::spin();
            clock.advance(900);
        }
        testsupport::run(std::move(task));
        return ReadBack(ui.savedBytes());
    }

    // Starts on 15 March at 10:00, inside the exported month, so a sale booked "now" lands in the
    // workbook too.
    base::ManualClock clock{salesMs(15)};
    base::SeededRandom random{3};
    std::unique_ptr<data::PosRepository> repo;
    std::shared_ptr<FlakyOrdersBackend> backend;
    docs_test::WorkbookShareUi ui{dirPath()};
    data::FileShare share{&ui, dirPath()};
    docs::ExcelService excel{share, clock, firestore, testsupport::programModules()};
    std::vector<int> progress;
    const QString bills = QStringLiteral("ບິນຂາຍ");
    const QString summary = QStringLiteral("ສະຫຼຸບ");
    const QString best = QStringLiteral("ເມນູຂາຍດີ");
    const QString costs = QStringLiteral("ລາຍຈ່າຍ");
    const QString moves = QStringLiteral("ເຄື່ອນໄຫວສະຕັອກ");
};

} // namespace

TEST_F(SalesWorkbookExport, NoOrdersButExpensesOnThreeDays)
{
    docs::SalesWorkbookInput in = input("ຮ້ານກາເຟ");
    // Given out of date order on purpose. The two of 3 March must keep their given order, 100
    // before 50, when the sheet sorts by day.
    in.expenses = {salesExpense(5, "rent", 300), salesExpense(3, "other", 100, "transfer"),
                   salesExpense(3, "rent", 50), salesExpense(7, "x", 20)};
    const ReadBack wb = exportBook(in);
    // The Lao shop name leaves nothing in the file name, yet the underscore before it stays.
    EXPECT_EQ(ui.askedName, QStringLiteral("Rovedu_20260301-20260331_.xlsx"));
    EXPECT_EQ(wb.sheetNames(), (QStringList{bills, summary, best, costs}));
    EXPECT_TRUE(progress.empty());
    EXPECT_EQ(wb.text(bills, "J1"), QStringLiteral("ຍອດສຸທທິ"));
    // With no bills, the total row follows the header directly, in row 2.
    EXPECT_EQ(wb.text(bills, "G2"), QStringLiteral("ລວມທັງໝົດ"));
    EXPECT_EQ(wb.integer(bills, "J2"), 0);
    EXPECT_EQ(wb.look(bills, "J2").fill, ExcelPalette::lightOrange);
    EXPECT_EQ(wb.integer(summary, "B4"), 0);
    // 300 + 100 + 50 + 20 = 470. With no sales to set against it the net figure is -470, which is
    // shown in red.
    EXPECT_EQ(wb.integer(summary, "B7"), 470);
    EXPECT_EQ(wb.integer(summary, "B8"), -470);
    EXPECT_EQ(wb.look(summary, "B8").font, ExcelPalette::red);
    // Breakdown by descending sum.
    EXPECT_EQ(wb.text(summary, "A14"), QStringLiteral("ແຍກລາຍຈ່າຍຕາມໝວດ"));
    EXPECT_EQ(wb.text(summary, "A15"), QStringLiteral("• ຄ່າເຊົ່າ"));
    EXPECT_EQ(wb.integer(summary, "B15"), 350);
    // The categories "other" and "x" share one label, but this stays 100 and not 120: the sums are
    // kept by category key, not by the label shown.
    EXPECT_EQ(wb.integer(summary, "B16"), 100);
    // Only the header row: the best-seller sheet is written even when nothing was sold.
    EXPECT_EQ(wb.book.sheet(best)->rows.size(), 1u);
    // Expenses oldest first, a subtotal after each day, an empty row, the grand total.
    const struct
    {
        const char *f;
        const char *g;
        const char *fText;
        qint64 amount;
    } rows[] = {{"F2", "G2", "Noy", 100},           {"F3", "G3", "Noy", 50},
                {"F4", "G4", "ລວມ 03/03/2026", 150}, {"F5", "G5", "Noy", 300},
                {"F6", "G6", "ລວມ 05/03/2026", 300}, {"F7", "G7", "Noy", 20},
                {"F8", "G8", "ລວມ 07/03/2026", 20},  {"F10", "G10", "ລວມທັງໝົດ", 470}};
    // The daily subtotals are 100 + 50 = 150, then 300, then 20, and they add up to the 470 in row
    // 10.
    for (const auto &r : rows) {
        EXPECT_EQ(wb.text(costs, r.f), QString::fromUtf8(r.fText)) << r.f;
        EXPECT_EQ(wb.integer(costs, r.g), r.amount) << r.g;
    }
    // The spacer before the grand total is a row that is not written at all, not a row of blank
    // cells.
    EXPECT_EQ(wb.book.sheet(costs)->row(9), nullptr);
    EXPECT_EQ(wb.text(costs, "E2"), QStringLiteral("ໂອນ"));
    EXPECT_EQ(wb.text(costs, "E3"), QStringLiteral("ເງິນສດ"));
    EXPECT_EQ(wb.look(costs, "G4").fill, ExcelPalette::lightOrange);
    EXPECT_EQ(wb.look(costs, "G10").fill, ExcelPalette::orange);
    EXPECT_EQ(wb.look(costs, "G2").font, ExcelPalette::red);
    EXPECT_NEAR(wb.width(costs, 2), 24, 1);
}

TEST_F(SalesWorkbookExport, BillsPaymentsBestSellersAndStock)
{
    store(QStringLiteral("o1"), [&] {
        Json o = salesOrder(salesMs(2), 100000, "Credit",
                            Json::array({salesLine("p1", "Latte", 2, 60000, 1), salesLine("p2", "", 1, 40000, 500)}));
        // Of the 100,000, 30,000 is still owed, so the summary counts 70,000 as cash and 30,000 as
        // credit.
        o["creditBalance"] = 30000;
        return o;
    }());
    // A split order without stored parts counts wholly as cash: 70,000 from o1 and 20,000 from
    // here make the 90,000 expected in B10.
    store(QStringLiteral("o2"), salesOrder(salesMs(4), 20000, "Split", Json::array({salesLine("p1", "Latte", 1, 20000)})));
    store(QStringLiteral("o3"), salesOrder(salesMs(5), 5000, "QR"));
    // These three are fetched, and so count towards the progress figure, but they get no bill row
    // and add nothing to a total.
    for (const char *status : {"voided", "pending", "awaiting"}) {
        Json o = salesOrder(salesMs(6), 999);
        o["status"] = status;
        store(QString::fromUtf8(status), o);
    }
    store(QStringLiteral("late"), salesOrder(salesMs(1) + 31LL * 86'400'000, 7)); // after the period
    // The stock movements below carry no time of their own and are dated by this clock, so they
    // fall on 4 March, the day of o2.
    clock.setNowMs(salesMs(4, 12));
    // The movement calls p1 "Milk" while the sold line calls it "Latte", and the sheet shows the
    // sold name. A product without sales, such as p3, takes its name from the movement.
    repo->forShop(QStringLiteral("s1"))
            .stock()
            .logStockMove({5, QStringLiteral("Noy"), QStringLiteral("p1"), QStringLiteral("Milk"),
                    3, QStringLiteral("edit"), QStringLiteral("in")});
    repo->forShop(QStringLiteral("s1"))
            .stock()
            .logStockMove({5, QStringLiteral("Noy"), QStringLiteral("p3"), QStringLiteral("Cups"),
                    2, QStringLiteral("edit"), QStringLiteral("adjust")});

    docs::SalesWorkbookInput in = input();
    core::Product latte;
    latte.id = QStringLiteral("p1");
    latte.cost = core::UnitCost(999);
    latte.trackStock = true;
    latte.stock = 42;
    core::Product latteAgain = latte;
    latteAgain.cost = core::UnitCost(10000); // a later product of the id gives the cost
    // Both entries have the id p1. The later one wins, so 10,000 replaces both the first entry's
    // 999 and the cost of 1 stored on the sold line.
    in.products = {latte, latteAgain};
    in.partners = {{QStringLiteral("Ann"), 12.5}, {QStringLiteral("Bo"), 25}};
    const ReadBack wb = exportBook(in);
    EXPECT_EQ(ui.askedName, QStringLiteral("Rovedu_20260301-20260331_Cafe9.xlsx"));
    EXPECT_EQ(docs::SalesWorkbook::shareText(QStringLiteral("Cafe 9"), 3), QStringLiteral("ບັນຊີລະອຽດ Cafe 9 (3 ບິນ)"));
    // Three sales and three uncounted orders make 6. The April order is outside the period and is
    // not among them.
    EXPECT_EQ(progress, std::vector<int>{6});
    // There is no expense sheet because the input has no expenses, while the stock sheet appears
    // because there are movements to list.
    EXPECT_EQ(wb.sheetNames(), (QStringList{bills, summary, best, moves}));

    EXPECT_EQ(wb.text(bills, "A2"), QStringLiteral("o1"));
    EXPECT_EQ(wb.text(bills, "B2"), QStringLiteral("02/03/2026"));
    EXPECT_EQ(wb.text(bills, "C2"), QStringLiteral("10:00"));
    // The nameless line still takes its place in the list, which leaves two spaces before its
    // "x1".
    EXPECT_EQ(wb.text(bills, "G2"), QStringLiteral("Latte x2,  x1"));
    EXPECT_EQ(wb.integer(bills, "H2"), 100000); // totalAmount defaults to finalAmount
    EXPECT_EQ(wb.look(bills, "A2").fill, QString());
    EXPECT_EQ(wb.look(bills, "A3").fill, ExcelPalette::zebra);
    EXPECT_EQ(wb.look(bills, "J3").numFmt, 3);
    EXPECT_EQ(wb.look(bills, "J3").align, QStringLiteral("right"));
    EXPECT_EQ(wb.text(bills, "A4"), QStringLiteral("o3"));
    EXPECT_EQ(wb.text(bills, "G5"), QStringLiteral("ລວມທັງໝົດ"));
    // 100,000 + 20,000 + 5,000. The bills run by date, and the total sits right under the last
    // counted one.
    EXPECT_EQ(wb.integer(bills, "J5"), 125000);
    EXPECT_NEAR(wb.width(bills, 0), 20, 1);
    EXPECT_NEAR(wb.width(bills, 6), 36, 1);
    EXPECT_NEAR(wb.width(bills, 9), 13, 1);

    // COGS: Latte at the catalogue's 10,000 (3 sold), the nameless line at its own 500.
    const struct
    {
        const char *ref;
        qint64 value;
    } figures[] = {{"B4", 125000}, {"B5", 30500}, {"B6", 94500}, {"B7", 0},     {"B8", 94500},
                   {"B9", 3},      {"B10", 90000}, {"B11", 5000}, {"B12", 30000}};
    // The goods cost 3 × 10,000 + 1 × 500 = 30,500, which leaves 94,500 of the 125,000. The
    // payments, 90,000 cash, 5,000 by QR and 30,000 on credit, add up to the sales again.
    for (const auto &f : figures)
        EXPECT_EQ(wb.integer(summary, f.ref), f.value) << f.ref;
    EXPECT_EQ(wb.look(summary, "B4").font, ExcelPalette::green);
    EXPECT_EQ(wb.look(summary, "A4").fill, ExcelPalette::lightOrange);
    EXPECT_EQ(wb.text(summary, "A14"), QStringLiteral("ແບ່ງກຳໄລຫຸ້ນສ່ວນ"));
    EXPECT_EQ(wb.text(summary, "A15"), QStringLiteral("• Ann (12.5%)"));
    EXPECT_EQ(wb.text(summary, "A16"), QStringLiteral("• Bo (25%)"));
    // 25% of the 94,500 net profit.
    EXPECT_EQ(wb.integer(summary, "B16"), 23625);

    EXPECT_EQ(wb.text(best, "B2"), QStringLiteral("Latte"));
    EXPECT_EQ(wb.integer(best, "C2"), 3);
    // Latte's 60,000 from o1 and 20,000 from o2, joined by product id.
    EXPECT_EQ(wb.integer(best, "D2"), 80000);
    EXPECT_EQ(wb.text(best, "B3"), QString()); // the nameless product
    EXPECT_EQ(wb.integer(best, "A3"), 2);

    // Stock rows by name then day: Cups (id p3, named by its movement), Latte on two days.
    EXPECT_EQ(wb.text(moves, "B2"), QStringLiteral("Cups"));
    EXPECT_EQ(wb.integer(moves, "E2"), 2);
    // A day without incoming stock leaves the cell out and does not write a zero.
    EXPECT_EQ(wb.cell(moves, "C2"), nullptr);
    EXPECT_EQ(wb.integer(moves, "F2"), 0); // not in the catalogue
    EXPECT_EQ(wb.text(moves, "B3"), QStringLiteral("Latte"));
    EXPECT_EQ(wb.text(moves, "A3"), QStringLiteral("02/03/2026"));
    EXPECT_EQ(wb.integer(moves, "D3"), 2);
    EXPECT_EQ(wb.integer(moves, "F3"), 42);
    EXPECT_TRUE(wb.look(moves, "F3").bold);
    EXPECT_EQ(wb.text(moves, "A4"), QStringLiteral("04/03/2026"));
    // One row per product and day: the 3 that came in and the 1 sold on 4 March share row 4.
    EXPECT_EQ(wb.integer(moves, "C4"), 3);
    EXPECT_EQ(wb.integer(moves, "D4"), 1);
    EXPECT_EQ(wb.cell(moves, "F4"), nullptr); // the current stock on the product's first row only
    EXPECT_EQ(wb.look(moves, "C4").align, QStringLiteral("right"));
    EXPECT_EQ(wb.text(moves, "F1"), QStringLiteral("ຄງເຫລືອ(ປັຈຈຸບັນ)"));
}

TEST(SalesWorkbook, OrderOfTheWrongKindCountsNowhere)
{
    docs::SalesWorkbook book({}, 0);
    Json broken = salesOrder(salesMs(7), 1);
    // Text where a number belongs makes the whole order unreadable, so it is refused and not
    // counted as zero.
    broken["finalAmount"] = "lots";
    EXPECT_FALSE(book.addOrder(broken, QStringLiteral("o9")));
    Json badLine = salesOrder(salesMs(7), 1, "Cash", Json::array({salesLine("p1", "Tea", 1, 1)}));
    // One line with an unreadable quantity refuses the whole order, although its own amount of 1
    // is fine.
    badLine["items"][0]["quantity"] = "two";
    EXPECT_FALSE(book.addOrder(badLine, QStringLiteral("o8")));
    // Entries that are not objects are handled differently from a broken line: they do not stop
    // the order, which still counts with its 5 kip.
    EXPECT_TRUE(book.addOrder(salesOrder(salesMs(7), 5, "Cash", Json::array({1, "x"})), QStringLiteral("o7")));
    EXPECT_EQ(book.billCount(), 1);
    EXPECT_EQ(book.salesTotal(), base::Money::ofUnits(5, QStringLiteral("LAK")));
}

TEST_F(SalesWorkbookExport, ProfitHiddenWithoutTheRightAndLossesRed)
{
    // One unit sold for 1,000 costs 5,000, a loss of 4,000, and half of that is Ann's -2,000.
    store(QStringLiteral("o1"), salesOrder(salesMs(2), 1000, "Cash", Json::array({salesLine("p1", "Tea", 1, 1000, 5000)})));
    docs::SalesWorkbookInput in = input();
    in.partners = {{QStringLiteral("Ann"), 50}};
    in.showProfit = false;
    const ReadBack hidden = exportBook(in);
    // Hidden figures must be missing cells, because a zero would read as a real result. The
    // labels, the partner's percentage and the sales figure stay.
    for (const char *ref : {"B5", "B6", "B8", "B15"})
        EXPECT_EQ(hidden.cell(summary, ref), nullptr) << ref;
    EXPECT_EQ(hidden.text(summary, "A5"), QStringLiteral("ຕົ້ນທຶນສິນຄ້າ (COGS)"));
    EXPECT_EQ(hidden.text(summary, "A15"), QStringLiteral("• Ann (50%)"));
    EXPECT_EQ(hidden.integer(summary, "B4"), 1000);

    // The export took a copy of the input, so the same one can be changed and exported again over
    // the same stored order.
    in.showProfit = true;
    const ReadBack shown = exportBook(in);
    EXPECT_EQ(shown.integer(summary, "B15"), -2000);
    EXPECT_EQ(shown.look(summary, "B15").font, ExcelPalette::red);
    EXPECT_EQ(shown.look(summary, "B6").font, ExcelPalette::red);
}

TEST_F(SalesWorkbookExport, PagesRetriesAndFailures)
{
    // The dates rise by one millisecond and the ids are padded to three digits, so date order and
    // id order agree.
    for (int i = 0; i < 150; ++i)
        store(QStringLiteral("o%1").arg(i, 3, 10, QLatin1Char('0')), salesOrder(salesMs(3) + i, 10));
    backend->failures = 3; // the fourth try of the first page succeeds
    const ReadBack wb = exportBook(input());
    EXPECT_EQ(backend->refused, 3);
    EXPECT_EQ(progress, std::vector<int>{150}); // the empty second page reports nothing
    // One header row and 150 bills put the total in row 152: 150 × 10 = 1,500.
    EXPECT_EQ(wb.integer(bills, "J152"), 1500);

    progress.clear();
    // One more failure than the case above, which uses up all four tries of the first page and
    // ends the export.
    backend->failures = 4;
    // The first export left a file name here. Only after clearing it does an empty name prove that
    // no save was asked for.
    ui.askedName.clear();
    EXPECT_THROW(exportBook(input()), base::Error);
    EXPECT_TRUE(ui.askedName.isEmpty());

    // A workbook the writer refuses fails instead of ending as if exported.
    EXPECT_THROW(exportBook(input(QString(40'000, u'a').toUtf8().constData())), base::Error);
    // The four failures were used up by the previous export, so this one gets its orders and fails
    // later, still before a file name is asked for.
    EXPECT_TRUE(ui.askedName.isEmpty());
}

// One split sale booked at the counter with change, and five bills an older device stored
// with fractions: the booked change, the shift's drawer, the daily rollup, the dashboard and
// the workbook all count the same rounded amounts, the change coming out of cash.
TEST_F(SalesWorkbookExport, EveryReportCountsTheBillsAsTheDashboardShowsThem)
{
    const QString lak = QStringLiteral("LAK");
    data::PosRepository &shop = repo->forShop(QStringLiteral("s1"));
    const core::Product tea(QStringLiteral("p1"), QStringLiteral("Tea"), testmoney::kip(95000), QStringLiteral("Drink"), QString());
    data::SaleRequest request;
    request.lines = {core::CartItem(
            tea, QStringLiteral("M"), QString(), {}, 1, base::Money::fromDouble(95000, lak))};
    request.cashierName = QStringLiteral("Noy");
    request.payment.method = QStringLiteral("Split");
    request.payment.received = base::Money::ofUnits(50000, lak);
    // The two parts make 100,000 for a bill of 95,000. The 5,000 over is given back in cash, so
    // the drawer keeps 45,000 and the transfer stays at 50,000.
    request.payment.split = core::SplitAmounts{base::Money::ofUnits(50000, lak), base::Money::ofUnits(50000, lak)};
    const data::BookedSale sale = data::SaleBooking(shop).book(request, lak);
    EXPECT_EQ(sale.change, base::Money::ofUnits(5000, lak));
    for (int i = 0; i < 5; ++i) {
        // Each bill reads 9,005, and five of them make 45,025. Adding first and rounding
        // afterwards would give 45,027, which is the mismatch this test would catch.
        Json old = salesOrder(salesMs(3), 9005.4, "QR");
        old["totalAmount"] = 9005.4;
        old["status"] = "completed";
        store(QStringLiteral("old-%1").arg(i), old);
    }

    const data::ShiftTotals drawer = data::shiftTotalsFromStore(shop, {}, 0, lak);
    EXPECT_EQ(drawer.cashSales, base::Money::ofUnits(45000, lak));
    core::rollup::DayFigures day;
    core::DetailFigures detail;
    // Both reports get the same stored documents, the booked sale and the five older ones, so a
    // difference can come only from how they read them.
    for (const Json &stored : shop.orders().orderDocs({})) {
        core::rollup::addOrder(day, stored, {}, {}, lak);
        core::dashboard::addToDetail(detail, stored, core::Order::fromJson(stored, lak, workbookReadClock), {}, {});
    }
    // Slot 0 holds the sales, 3 the cash and 4 the transfers. QR payments count as transfers,
    // which is why the 45,025 appears there too.
    EXPECT_EQ(day[0], 95000 + 45025);
    EXPECT_EQ(day[3], 45000);
    EXPECT_EQ(day[4], 50000 + 45025);
    EXPECT_EQ(detail.sales, base::Money::ofUnits(95000 + 45025, lak));
    EXPECT_EQ(detail.cash, base::Money::ofUnits(45000, lak));
    EXPECT_EQ(detail.transfer, base::Money::ofUnits(50000 + 45025, lak));

    const ReadBack wb = exportBook(input());
    qint64 rows = 0;
    for (const char *ref : {"J2", "J3", "J4", "J5", "J6", "J7"}) {
        // The value is optional. The assertion stops the test before an empty one is dereferenced,
        // which would be undefined behaviour.
        const std::optional<qint64> bill = wb.integer(bills, ref);
        ASSERT_TRUE(bill) << ref << ": each bill as it shows, in whole kip";
        rows += *bill;
    }
    EXPECT_EQ(rows, 95000 + 45025);
    EXPECT_EQ(wb.integer(bills, "J8"), 95000 + 45025) << "the total of the bills";
    EXPECT_EQ(wb.integer(summary, "B4"), 95000 + 45025);
    EXPECT_EQ(wb.integer(summary, "B10"), 45000);
    EXPECT_EQ(wb.integer(summary, "B11"), 50000 + 45025);
}

// Stored fractional amounts, a split paid over its amount, a credit bill, a void, a back-dated
// sale, a sale paid in baht for baht-priced goods and expenses stored with fractions: the
// shift, the daily rollup, the dashboard and the workbook add the same rounded amounts and
// agree to the kip.
TEST_F(SalesWorkbookExport, ReportsWorkbookAndShiftAgreeToTheKip)
{
    const QString lak = QStringLiteral("LAK");
    const auto kip = [&lak](qint64 units) { return base::Money::ofUnits(units, lak); };
    // A whole stored line, as an older device kept it: its total and cost with fractions.
    const auto salesLine = [&lak](const char *id, const char *name, qint64 qty, double total, double cost) {
        core::Product p(QString::fromUtf8(id), QString::fromUtf8(name), testmoney::kip(0), QStringLiteral("Drink"), QString());
        Json line = core::CartItem(
                p, QStringLiteral("Normal"), QString(), {}, qty, base::Money::fromDouble(0, lak))
                            .toJson();
        // The fractions go in after toJson, as plain JSON numbers, so that they reach the store
        // unrounded.
        line["totalPrice"] = total;
        line["product"]["cost"] = cost;
        return line;
    };
    const auto salesOrder = [](qint64 dateMs, double amount, const char *method, Json items = Json::array()) {
        // The leading :: is needed to reach the file's helper. The bare name would mean the lambda
        // that is being declared here.
        Json order = ::salesOrder(dateMs, amount, method, std::move(items));
        order["totalAmount"] = amount;
        order["discount"] = 0;
        return order;
    };
    data::PosRepository &shop = repo->forShop(QStringLiteral("s1"));

    // 10,000.5 reads 10,001; three at 3,333.3 cost 10,000 (9,999.9 rounded once).
    store(QStringLiteral("a-frac"), salesOrder(salesMs(2), 10000.5, "Cash",
            Json::array({salesLine("p1", "Tea", 3, 10000.5, 3333.3)})));
    // 20,000.4 reads 20,000; 15,000.6 cash and 5,000.2 transfer read 15,001 and 5,000: the
    // one kip over is change, out of the cash part.
    Json split = salesOrder(salesMs(3), 20000.4, "Split");
    split["splitPayments"] = {{"Cash", 15000.6}, {"Transfer", 5000.2}};
    store(QStringLiteral("b-split"), split);
    // 30,000.5 reads 30,001, 10,000.4 of it left open: 20,001 paid in cash.
    Json credit = salesOrder(salesMs(4), 30000.5, "Credit");
    credit["creditBalance"] = 10000.4;
    store(QStringLiteral("c-credit"), credit);
    // Large, and with a cost of its own, so that counting it anywhere would upset the sales, the
    // cash or the cost figures.
    Json voided = salesOrder(salesMs(4), 77777.7, "Cash", Json::array({salesLine("p1", "Tea", 1, 77777.7, 500)}));
    voided["status"] = "voided";
    store(QStringLiteral("d-void"), voided);
    // 65,000.7 kip of baht-priced goods paid with 100 baht.
    Json baht = salesOrder(salesMs(6), 65000.7, "Cash", Json::array({salesLine("p9", "Beer", 1, 65000.7, 40000.2)}));
    // The product's currency puts the goods in the dashboard's baht block, while the order's
    // paidCurrency puts the cash in the shift's baht drawer. Both are set because different
    // reports read them.
    baht["items"][0]["product"]["priceCurrency"] = "THB";
    baht["items"][0]["product"]["priceM"] = 65000;
    baht["items"][0]["product"]["priceForeign"] = 100;
    baht["paidCurrency"] = "THB";
    baht["paidForeignAmount"] = 100;
    store(QStringLiteral("e-baht"), baht);
    // Two cakes for 25,000 paid by transfer. No cost is given, so this sale adds nothing to the
    // expected cost of goods.
    data::BackDatedSale late;
    const core::Product cake(QStringLiteral("p2"), QStringLiteral("Cake"), testmoney::kip(12500), QStringLiteral("Food"), QString());
    late.items = {
            core::CartItem(cake, QString(), QString(), {}, 2, base::Money::fromDouble(25000, lak))};
    late.when = QDateTime(QDate(2026, 3, 5), QTime(14, 0));
    late.paymentMethod = QStringLiteral("Transfer");
    late.staffName = QStringLiteral("Noy");
    shop.backdated().saveBackdatedSale(late);

    // Expenses an older device stored with fractions: 12,500.75 cash reads 12,501, 4,999.5 by
    // transfer 5,000, and a baht one of 10.005 baht, 6,500.4 kip, reads 6,500.
    shop.documents().setDoc(QStringLiteral("expenses"), QStringLiteral("x1"),
            Json{{"title", "ice"}, {"amount", 12500.75}, {"dateMs", salesMs(3)}});
    shop.documents().setDoc(QStringLiteral("expenses"), QStringLiteral("x2"),
            Json{{"title", "gas"}, {"amount", 4999.5}, {"dateMs", salesMs(4)}, {"paymentMethod", "transfer"}});
    shop.documents().setDoc(QStringLiteral("expenses"), QStringLiteral("x3"),
            Json{{"title", "thai"}, {"amount", 6500.4}, {"dateMs", salesMs(5)}, {"ccy", "THB"},
                    {"amountNative", 10.005}});
    QList<core::Expense> expenses;
    for (const core::ExpenseRow &row : data::ExpenseBook(shop, workbookReadClock).rows(lak))
        expenses << row.expense;
    ASSERT_EQ(expenses.size(), 3);
    const base::Money spent = kip(12501 + 5000 + 6500);

    // These add up to 150,003, and so do cash 110,003, transfer 30,000 and credit 10,000. Keep
    // that balance when changing an order above.
    const base::Money sales = kip(10001 + 20000 + 30001 + 65001 + 25000);
    const base::Money cash = kip(10001 + 15000 + 20001 + 65001);
    const base::Money transfer = kip(5000 + 25000);
    const base::Money cogs = kip(10000 + 40000);

    const data::ShiftTotals drawer = data::shiftTotalsFromStore(shop, {}, 0, lak);
    EXPECT_EQ(drawer.totalSales, sales);
    EXPECT_EQ(drawer.cashSales, cash - kip(65001)) << "the baht sale's cash is in the baht drawer";
    EXPECT_EQ(drawer.foreignCash.value(QStringLiteral("THB")), base::Money::ofUnits(100, QStringLiteral("THB")));
    EXPECT_EQ(drawer.totalExpenses, spent);
    EXPECT_EQ(drawer.cashExpenses, kip(12501 + 6500));
    // The totals computed from a list in memory must round like those read from the store.
    EXPECT_EQ(data::shiftTotalsFromMemory({}, expenses, 0, lak).totalExpenses, spent);

    core::rollup::DayFigures period;
    core::DetailFigures detail;
    for (const Json &stored : shop.orders().orderDocs({})) {
        // The rollup gets every order, the voided one included, and leaves that one out by itself,
        // as the count of 5 below shows. addToDetail gets only orders that the caller has checked.
        core::rollup::addOrder(period, stored, {}, {}, lak);
        // The dashboard's loader hands it only the counted sales.
        if (core::rollup::isCountedStatus(QString::fromStdString(stored.value("status", ""))))
            core::dashboard::addToDetail(detail, stored, core::Order::fromJson(stored, lak, workbookReadClock), {}, {});
    }
    EXPECT_EQ(period[0], sales.toDouble());
    EXPECT_EQ(period[1], 5);
    EXPECT_EQ(period[2], cogs.toDouble());
    EXPECT_EQ(period[3], cash.toDouble());
    EXPECT_EQ(period[4], transfer.toDouble());
    EXPECT_EQ(detail.sales, sales);
    EXPECT_EQ(detail.bills, 5);
    EXPECT_EQ(detail.cogs, cogs);
    EXPECT_EQ(detail.cash, cash);
    EXPECT_EQ(detail.transfer, transfer);
    EXPECT_EQ(detail.credit, kip(10000));
    EXPECT_EQ(detail.ccy.thbSalesKip, period[6]);
    EXPECT_GT(period[6], 0) << "the baht goods are split out";
    const core::dashboard::BodyFigures body
            = core::dashboard::bodyFigures({}, expenses, {}, std::nullopt, detail, lak);
    EXPECT_EQ(body.expenseTotal, spent);
    // 150,003 - 50,000 - 24,001 = 76,002, the same figure the workbook must show in B8.
    EXPECT_EQ(body.profit, sales - cogs - spent);
    const auto blocks = core::dashboard::ccyBlocks(detail.ccy, sales, cogs, body.expenseTotal, expenses);
    ASSERT_TRUE(blocks);
    EXPECT_EQ(blocks->kip.expense, kip(12501 + 5000));
    // 10.005 baht is 1,000.5 satang and rounds up to 1,001. The baht expense is left out of the
    // kip block, whose 17,501 comes from the other two.
    EXPECT_EQ(blocks->baht.expense, core::BahtAmount::ofSatang(1001));

    docs::SalesWorkbookInput in = input();
    in.expenses = expenses;
    const ReadBack wb = exportBook(in);
    qint64 rows = 0;
    // Five rows for six stored orders: the voided one gets no row, so the total stands in row 7.
    for (const char *ref : {"J2", "J3", "J4", "J5", "J6"}) {
        const std::optional<qint64> bill = wb.integer(bills, ref);
        ASSERT_TRUE(bill) << ref << ": each bill as it shows, in whole kip";
        rows += *bill;
    }
    EXPECT_EQ(rows, sales.units());
    EXPECT_EQ(wb.integer(bills, "J7"), sales.units()) << "the total of the bills";
    EXPECT_EQ(wb.integer(summary, "B4"), sales.units());
    EXPECT_EQ(wb.integer(summary, "B5"), cogs.units());
    EXPECT_EQ(wb.integer(summary, "B9"), 5);
    EXPECT_EQ(wb.integer(summary, "B10"), cash.units());
    EXPECT_EQ(wb.integer(summary, "B11"), transfer.units());
    EXPECT_EQ(wb.integer(summary, "B12"), 10000);
    EXPECT_EQ(wb.integer(summary, "B7"), spent.units());
    EXPECT_EQ(wb.integer(summary, "B8"), (sales - cogs - spent).units());
}
