/*
 * Builds the stock list and the stock ledger workbooks from products and ledger lines made in
 * memory, then reads the encoded bytes back to check order, counts, values, notes and styles. Some
 * tests go through the export service and so also see the file name asked for; others encode a
 * workbook directly and skip the sharing step. One test compares the workbook totals with those
 * the screens compute from the same products, which ties the rounding of the two together.
 */
#include "docs/excel_service.h"
#include "support/money_values.h"

#include "base/clock.h"
#include "base/error.h"
#include "core/docstore/firebase_firestore.h"
#include "core/stock/stock_list.h"
#include "data/images/file_share.h"
#include "support/async_test.h"
#include "support/system_services.h"
#include "support/temp_dir_test.h"
#include "workbook_check.h"

#include <gtest/gtest.h>

using core::CellValue;
using docs::ExcelPalette;
using docs::ExcelService;
using docs::LedgerLine;
using docs::LedgerMoveLine;
using docs_test::ReadBack;

namespace {

// 2026-03-10 12:00 in Vientiane (UTC+7).
const qint64 kStockNoon = QDateTime(QDate(2026, 3, 10), QTime(12, 0)).toMSecsSinceEpoch();

// The id is the name in lower case, and the price is always 2,000 kip. The stock number counts
// only when `track` is true: Bag is given 8 untracked and is listed with 0.
core::Product stockProduct(const char *name, bool track, qint64 stock, double cost = 1000, qint64 low = 5)
{
    core::Product p;
    p.id = QString::fromUtf8(name).toLower();
    p.name = QString::fromUtf8(name);
    p.category = QStringLiteral("Drink");
    p.trackStock = track;
    p.stock = stock;
    p.cost = core::UnitCost(cost);
    p.priceM = testmoney::kip(2000);
    p.lowStockThreshold = low;
    return p;
}

// The Firestore front gets no backend, since these exports take their rows as arguments. The clock
// stands still at noon on 10 March, which fixes both the date in the file name and what counts as
// expired.
class StockWorkbookExport : public testsupport::TempDirTest
{
protected:
    core::FirebaseFirestore firestore;
    base::ManualClock clock{kStockNoon};
    docs_test::WorkbookShareUi ui{dirPath()};
    data::FileShare share{&ui, dirPath()};
    ExcelService excel{share, clock, firestore, testsupport::programModules()};
};

} // namespace

TEST_F(StockWorkbookExport, RowsSortedCountedAndStatused)
{
    QList<core::Product> products;
    // A count equal to the threshold of 5 is already low, and 6 is normal. These two products pin
    // down both sides of that limit.
    products << stockProduct("Water", true, 5, 3000);  // at the threshold
    products << stockProduct("Tea", true, 6);          // one above
    core::Product milk = stockProduct("Milk", true, 0);
    milk.expiryDate = QStringLiteral("soon"); // unreadable: stock status stays
    products << milk;
    core::Product bread = stockProduct("Bread", true, 10);
    bread.expiryDate = QStringLiteral("2026-03-09"); // yesterday
    // A box of 12 at 50,000. This pack price, not the single price of 2,000, is what the sheet
    // shows in column G for Bread.
    bread.units = {core::ProductUnit(QStringLiteral("box"), testmoney::kip(50000), 12, QString())};
    products << bread;
    core::Product shirt = stockProduct("Shirt", false, 99, 500);
    // For an untracked product with variants the count is the sum over the variants, 3 + 4 = 7,
    // and the product's own 99 is ignored.
    shirt.variants = {core::ProductVariant(), core::ProductVariant()};
    shirt.variants[0].stock = 3;
    shirt.variants[1].stock = 4;
    products << shirt;
    products << stockProduct("Bag", false, 8);
    core::Product yogurt = stockProduct("Yogurt", false, 0);
    // A product that expires today is still only close to expiry, while Bread, dated yesterday,
    // has expired. The date status replaces the stock status, even for an untracked product with
    // none.
    yogurt.expiryDate = QStringLiteral("2026-03-10"); // today
    products << yogurt;

    testsupport::run(excel.exportStock(products, QStringLiteral("LAK")));
    EXPECT_EQ(ui.askedName, QStringLiteral("Stock_20260310.xlsx"));
    const ReadBack wb(ui.savedBytes());
    const QString s = QStringLiteral("ສະຕັອກ");
    ASSERT_EQ(wb.sheetNames(), QStringList{s});
    EXPECT_EQ(wb.text(s, "A1"), QStringLiteral("ຊື່ສິນຄ້າ"));
    EXPECT_EQ(wb.text(s, "I1"), QStringLiteral("ສະຖານະ"));
    const auto head = wb.look(s, "D1");
    EXPECT_TRUE(head.bold);
    EXPECT_EQ(head.font, ExcelPalette::white);
    EXPECT_EQ(head.fill, ExcelPalette::orange);
    EXPECT_EQ(head.align, QStringLiteral("center"));

    const struct
    {
        const char *row;
        const char *name;
        qint64 count;
        qint64 value;
        const char *status;
    } rows[] = {
        {"2", "Milk", 0, 0, "ໝົດສະຕັອກ"},     {"3", "Water", 5, 15000, "ໃກ້ໝົດ"},
        {"4", "Tea", 6, 6000, "ປົກກະຕິ"},      {"5", "Bread", 10, 10000, "ໝົດອາຍຸ"},
        {"6", "Bag", 0, 0, "-"},               {"7", "Shirt", 7, 3500, "ປົກກະຕິ"},
        {"8", "Yogurt", 0, 0, "ໃກ້ໝົດອາຍຸ"},
    };
    // Tracked products come first, from the lowest count to the highest (0, 5, 6, 10), then the
    // untracked ones by name. The value is count times unit cost, such as 5 × 3,000 = 15,000 for
    // Water and 7 × 500 = 3,500 for Shirt.
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        const QByteArray a = QByteArray("A") + r.row, d = QByteArray("D") + r.row, f = QByteArray("F") + r.row,
                         i = QByteArray("I") + r.row;
        EXPECT_EQ(wb.text(s, a.constData()), QString::fromUtf8(r.name));
        EXPECT_EQ(wb.integer(s, d.constData()), r.count);
        EXPECT_EQ(wb.integer(s, f.constData()), r.value);
        EXPECT_EQ(wb.text(s, i.constData()), QString::fromUtf8(r.status));
    }
    // A date that cannot be read is shown as it was typed, so the user can see and correct it.
    EXPECT_EQ(wb.text(s, "H2"), QStringLiteral("soon"));
    EXPECT_EQ(wb.integer(s, "G5"), 50000); // the first pack unit's price
    EXPECT_EQ(wb.integer(s, "G4"), 2000);
    // Zebra on the second, fourth ... product; D to G "#,##0".
    EXPECT_EQ(wb.look(s, "A2").fill, ExcelPalette::white);
    EXPECT_EQ(wb.look(s, "A3").fill, ExcelPalette::zebra);
    EXPECT_EQ(wb.look(s, "G3").fill, ExcelPalette::zebra);
    for (const char *ref : {"D2", "E3", "F4", "G5"})
        EXPECT_EQ(wb.look(s, ref).numFmt, 3) << ref;
    EXPECT_EQ(wb.look(s, "H2").numFmt, 0);
    // Total row.
    EXPECT_EQ(wb.text(s, "E9"), QStringLiteral("ລວມມູນຄ່າສະຕັອກ"));
    EXPECT_TRUE(wb.look(s, "E9").bold);
    // 15,000 + 6,000 + 10,000 + 3,500, with nothing from the three rows that count zero.
    EXPECT_EQ(wb.integer(s, "F9"), 34500);
    EXPECT_EQ(wb.look(s, "F9").fill, ExcelPalette::lightOrange);
    EXPECT_EQ(wb.look(s, "F9").numFmt, 3);
    EXPECT_NEAR(wb.width(s, 0), 26, 1);
    EXPECT_NEAR(wb.width(s, 2), 16, 1);
    EXPECT_NEAR(wb.width(s, 8), 14, 1);
    EXPECT_EQ(products.front().name, QStringLiteral("Water")); // the caller's list is not reordered
}

TEST_F(StockWorkbookExport, ValuesOverFractionalCostsAreTheScreensRoundedRowsAndTheirSum)
{
    // 3 at 75.5 is 226.5, 1 at 0.5 is 0.5, 3 at 10.25 is 30.75: shown 227, 1 and 31, which add
    // to 259, where the unrounded sum shows 258.
    QList<core::Product> products = {stockProduct("A", true, 3, 75.5), stockProduct("B", true, 1, 0.5),
            stockProduct("C", true, 3, 10.25)};
    // Takes the total from the function behind the stock screen, so the sheet is compared with
    // that and not only with a number written here.
    const base::Money screen = core::summarizeStock(products, clock, QStringLiteral("LAK")).value;
    EXPECT_EQ(screen, base::Money::ofUnits(259, QStringLiteral("LAK")));
    const ReadBack stock(ExcelService::encodeOrThrow(ExcelService::stockWorkbook(products, clock, QStringLiteral("LAK")), testsupport::programModules()));
    const QString s = QStringLiteral("ສະຕັອກ");
    // Adds all three rows because the sheet sorts by count and puts B first. A missing cell counts
    // as 0 and so fails the comparison.
    EXPECT_EQ(stock.integer(s, "F2").value_or(0) + stock.integer(s, "F3").value_or(0) + stock.integer(s, "F4").value_or(0), 259);
    EXPECT_EQ(stock.integer(s, "F5"), screen.units());

    // The ledger: its screen's total, its rows and the workbook's lines and total agree.
    core::StockLedgerResult ledger;
    for (const core::Product &p : products) {
        core::StockLedgerRow row;
        row.name = p.name;
        row.cost = p.cost;
        // With no receipts, sales or waste the closing count equals the opening one, so the ledger
        // values the same quantities as the stock list.
        row.opening = qint64(p.stock);
        ledger.rows << row;
    }
    EXPECT_EQ(ledger.totalValue(QStringLiteral("LAK")), screen);
    const QDateTime start(QDate(2026, 3, 1), QTime(0, 0));
    const QDateTime end(QDate(2026, 3, 31), QTime(23, 59, 59, 999));
    const ReadBack book(ExcelService::encodeOrThrow(ExcelService::stockLedgerWorkbook(
            start, end, docs::ledgerLinesOf(ledger.rows, QStringLiteral("LAK")), QStringLiteral("ຮ້ານດີ")),
            testsupport::programModules()));
    const QString sum = QStringLiteral("ສະຫຼຸບສະຕັອກ");
    EXPECT_EQ(book.integer(sum, "K6"), 227);
    // The ledger keeps the order it is given, unlike the stock list: A is in row 6, B in row 7, C
    // in row 8 and the total in row 9.
    EXPECT_EQ(book.integer(sum, "K7"), 1);
    EXPECT_EQ(book.integer(sum, "K9"), screen.units());
}

TEST_F(StockWorkbookExport, EmptyListAndAFailingEncode)
{
    const ReadBack wb(ExcelService::encodeOrThrow(ExcelService::stockWorkbook({}, clock, QStringLiteral("LAK")), testsupport::programModules()));
    const QString s = QStringLiteral("ສະຕັອກ");
    EXPECT_EQ(wb.sheetNames(), QStringList{s});
    // With no products the total row moves up to row 2, directly under the header, and shows 0.
    EXPECT_EQ(wb.text(s, "E2"), QStringLiteral("ລວມມູນຄ່າສະຕັອກ"));
    EXPECT_EQ(wb.integer(s, "F2"), 0);

    // A workbook the writer refuses is an error, never a silent end.
    QList<core::Product> bad{stockProduct("x", true, 1)};
    // A cell in an xlsx file holds at most 32,767 characters, so a name of 40,000 cannot be
    // written.
    bad[0].name = QString(40'000, u'a');
    EXPECT_THROW(testsupport::run(excel.exportStock(bad, QStringLiteral("LAK"))), base::Error);
    // The file name is asked for only after encoding has succeeded, so a refused workbook leaves
    // it empty.
    EXPECT_TRUE(ui.askedName.isEmpty());
}

namespace {

// The sign of the change gives the direction: above zero came in and gets a supplier, below zero
// went out. Zero stands for a count that changed nothing.
LedgerMoveLine ledgerMove(int day, qint64 change, const char *reason, const char *kind)
{
    LedgerMoveLine m;
    m.date = QDateTime(QDate(2026, 3, day), QTime(9, 30));
    m.reason = QString::fromUtf8(reason);
    m.kindLabel = QString::fromUtf8(kind);
    m.quantityChange = change;
    m.userId = QStringLiteral("u1");
    m.supplier = change > 0 ? QStringLiteral("Sup") : QString();
    return m;
}

std::vector<LedgerLine> ledgerLines()
{
    LedgerLine coffee;
    coffee.name = QStringLiteral("Coffee");
    coffee.category = QStringLiteral("Drink");
    coffee.unit = QStringLiteral("ຖົງ");
    coffee.cost = core::UnitCost(1500);
    coffee.opening = 10;
    coffee.receive = 2;
    coffee.sale = 4;
    coffee.diff = -1; // recorded 7, computed 8
    // The movements add up to the line's own totals: 2 received, and 3 + 1 = 4 sold. Keep them in
    // step, because the card's running balance and its closing row are both expected to end at 8.
    coffee.moves = {ledgerMove(2, 2, "ຮັບເຂົ້າ", "ຮັບເຂົ້າ"), ledgerMove(3, -3, "ຂາຍ", "ຂາຍອອກ"),
                    ledgerMove(4, -1, "ຂາຍ", "ຂາຍອອກ"), ledgerMove(5, 0, "ນັບ", "ປັບປຸງ")};
    // Has an opening count and nothing else, so it appears in the summary but gets no block on the
    // card sheet.
    LedgerLine salt;
    salt.name = QStringLiteral("Salt");
    salt.opening = 4;
    LedgerLine sugar;
    sugar.name = QStringLiteral("Sugar");
    sugar.isIngredient = true;
    // The estimate, the ingredient flag and the difference each add a part to this line's note,
    // which tests how the parts are joined.
    sugar.openingEstimated = true;
    sugar.opening = 5;
    sugar.waste = 3;
    sugar.diff = 2;
    sugar.moves = {ledgerMove(6, -3, "ເສຍຫາຍ", "ເສຍຫາຍ")};
    return {coffee, salt, sugar};
}

} // namespace

TEST_F(StockWorkbookExport, LedgerSummaryAndStockCards)
{
    const QDateTime start(QDate(2026, 3, 1), QTime(0, 0));
    const QDateTime end(QDate(2026, 3, 31), QTime(23, 59, 59, 999));
    testsupport::run(excel.exportStockLedger(start, end, ledgerLines(), QStringLiteral("ຮ້ານດີ")));
    EXPECT_EQ(ui.askedName, QStringLiteral("StockLedger_20260301-20260331.xlsx"));
    EXPECT_EQ(ExcelService::stockLedgerShareText(start, end, QStringLiteral("ຮ້ານດີ")),
              QStringLiteral("ບັນຊີຄຸມສະຕັອກ ຮ້ານດີ (01/03/2026 – 31/03/2026)"));
    const ReadBack wb(ui.savedBytes());
    const QString sum = QStringLiteral("ສະຫຼຸບສະຕັອກ");
    const QString card = QStringLiteral("ບັດສະຕັອກ");
    ASSERT_EQ(wb.sheetNames(), (QStringList{sum, card}));

    EXPECT_EQ(wb.text(sum, "A1"), QStringLiteral("ບັນຊີຄຸມສະຕັອກ · ຮ້ານດີ"));
    EXPECT_TRUE(wb.look(sum, "A1").bold);
    EXPECT_EQ(wb.look(sum, "A1").size, 14);
    EXPECT_EQ(wb.text(sum, "A2"), QStringLiteral("ຊ່ວງວັນທີ: 01/03/2026 – 31/03/2026"));
    EXPECT_TRUE(wb.look(sum, "A2").bold);
    EXPECT_TRUE(wb.look(sum, "A3").italic);
    EXPECT_EQ(wb.look(sum, "A3").size, 10);
    EXPECT_EQ(wb.text(sum, "L5"), QStringLiteral("ໝາຍເຫດ"));
    // Titles fill the top of the sheet and the column heads stand in row 5, so the first ledger
    // line is in row 6.
    EXPECT_EQ(wb.look(sum, "L5").fill, ExcelPalette::orange);

    // Coffee: computed closing 8 (not the recorded 7), a red difference note.
    EXPECT_EQ(wb.integer(sum, "I6"), 8);
    EXPECT_TRUE(wb.look(sum, "I6").bold);
    EXPECT_EQ(wb.look(sum, "D6").numFmt, 0);
    EXPECT_EQ(wb.look(sum, "D6").align, QStringLiteral("right"));
    // The value uses the computed closing count: 8 × 1,500 = 12,000. The recorded 7 would give
    // 10,500.
    EXPECT_EQ(wb.integer(sum, "K6"), 12000);
    EXPECT_EQ(wb.look(sum, "J6").numFmt, 3);
    EXPECT_EQ(wb.look(sum, "K6").align, QStringLiteral("right"));
    EXPECT_EQ(wb.text(sum, "L6"), QStringLiteral("⚠️ ຜົນຕ່າງ -1"));
    EXPECT_EQ(wb.look(sum, "L6").font, ExcelPalette::red);
    EXPECT_EQ(wb.look(sum, "A6").fill, ExcelPalette::white);
    // Salt: no recorded closing, no note; the second row has the zebra fill.
    EXPECT_EQ(wb.cell(sum, "L7"), nullptr);
    EXPECT_EQ(wb.look(sum, "A7").fill, ExcelPalette::zebra);
    // Sugar: three note parts.
    EXPECT_EQ(wb.text(sum, "L8"), QStringLiteral("⚠️ ຜົນຕ່າງ 2 · ຍົກມາປະມານ · ວັດຖຸດິບ"));
    // Totals.
    EXPECT_EQ(wb.text(sum, "A9"), QStringLiteral("ລວມທັງໝົດ"));
    // Opening counts 10 + 4 + 5 = 19, and closing counts 8 + 4 + 2 = 14. Salt and Sugar have no
    // cost set, so the value total is Coffee's alone.
    EXPECT_EQ(wb.integer(sum, "D9"), 19);
    EXPECT_EQ(wb.integer(sum, "I9"), 14);
    EXPECT_EQ(wb.integer(sum, "K9"), 12000);
    EXPECT_EQ(wb.look(sum, "D9").fill, ExcelPalette::lightOrange);
    EXPECT_TRUE(wb.look(sum, "K9").bold);
    EXPECT_EQ(wb.cell(sum, "L9"), nullptr);
    EXPECT_NEAR(wb.width(sum, 0), 28, 1);
    EXPECT_NEAR(wb.width(sum, 11), 22, 1);

    // Card: Coffee's block rows 2 to 7, one empty row, Sugar's block from row 9.
    EXPECT_EQ(wb.text(card, "C2"), QStringLiteral("ຍອດຍົກມາ"));
    // The running balance starts here at 10 and goes through 12, 9 and 8, then stays at 8 after
    // the count that changed nothing.
    EXPECT_EQ(wb.integer(card, "G2"), 10);
    EXPECT_EQ(wb.look(card, "B2").fill, ExcelPalette::lightOrange);
    EXPECT_EQ(wb.text(card, "A3"), QStringLiteral("02/03/26 09:30"));
    EXPECT_EQ(wb.text(card, "C3"), QStringLiteral("ຮັບເຂົ້າ"));
    EXPECT_EQ(wb.integer(card, "E3"), 2);
    EXPECT_EQ(wb.text(card, "I3"), QStringLiteral("Sup"));
    EXPECT_EQ(wb.cell(card, "E4"), nullptr); // −3: E empty, F 3
    EXPECT_EQ(wb.integer(card, "F4"), 3);
    EXPECT_EQ(wb.integer(card, "G5"), 8);
    EXPECT_EQ(wb.integer(card, "E6"), 0); // 0 shows in E
    EXPECT_EQ(wb.look(card, "E6").align, QStringLiteral("right"));
    EXPECT_EQ(wb.text(card, "C7"), QStringLiteral("ຍອດຍົກໄປ"));
    EXPECT_EQ(wb.text(card, "D7"), QStringLiteral("⚠️ ຜົນຕ່າງ -1"));
    EXPECT_EQ(wb.look(card, "D7").font, ExcelPalette::red);
    // The closing row adds up what went out, 3 + 1 = 4, and repeats the last balance next to it.
    EXPECT_EQ(wb.integer(card, "F7"), 4);
    EXPECT_EQ(wb.integer(card, "G7"), 8);
    EXPECT_EQ(wb.look(card, "G7").fill, ExcelPalette::zebra);
    EXPECT_EQ(wb.book.sheet(card)->row(8), nullptr);
    // Salt has no movements, so Sugar's block follows Coffee's after the single empty row.
    EXPECT_EQ(wb.text(card, "B9"), QStringLiteral("Sugar"));
    EXPECT_EQ(wb.text(card, "D9"), QStringLiteral("(ຄິດປະມານ)"));
    // 5 - 3 = 2 after the only movement, and the closing row below carries the same 2. The
    // difference of 2 is a note and is not added to the balance.
    EXPECT_EQ(wb.integer(card, "G10"), 2);
    EXPECT_EQ(wb.integer(card, "G11"), 2);
    EXPECT_NEAR(wb.width(card, 3), 30, 1);

    // Without movements the workbook is the summary alone.
    std::vector<LedgerLine> still = ledgerLines();
    // Only the movements go. The totals for receipts, sales and waste stay, which shows that the
    // card sheet depends on the movements alone.
    for (LedgerLine &l : still)
        l.moves.clear();
    const ReadBack one(ExcelService::encodeOrThrow(ExcelService::stockLedgerWorkbook(start, end, still, QString()), testsupport::programModules()));
    EXPECT_EQ(one.sheetNames(), QStringList{sum});
}
