/*
 * Builds workbooks in memory with a WorkbookWriter, encodes them to bytes and reads those bytes
 * back through the reader functions, so writer and reader are checked against each other. Setters
 * fill sheets by index, and encode() turns the whole into a file with the help of the modules
 * passed to it. Refusals come in two ways: a bad index throws from the setter, while content the
 * file cannot hold makes encode() return empty bytes and leave a reason in lastError().
 */
#include "core/sheet/workbook_reader.h"
#include "core/sheet/workbook_writer.h"

#include "support/system_services.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using core::CellStyle;
using core::CellValue;

TEST(WorkbookWriter, SheetsCellsAndStylesReadBack)
{
    // A new writer already holds one sheet, Sheet1, at index 0; the later tests write to index 0
    // without asking for a sheet first.
    core::WorkbookWriter w;
    EXPECT_EQ(w.sheetNames(), QStringList{QStringLiteral("Sheet1")});
    const int s = w.sheet(QStringLiteral("ສິນຄ້າ"));
    // Asking for a name that exists gives back its index and adds no second sheet.
    EXPECT_EQ(w.sheet(QStringLiteral("ສິນຄ້າ")), s);
    CellStyle header;
    header.bold = true;
    header.fontArgb = QStringLiteral("FFFFFFFF");
    header.fillArgb = QStringLiteral("FFF57C00");
    CellStyle money;
    money.numFormat = 3;
    money.align = CellStyle::Align::Right;
    money.fontSize = 14;
    money.italic = true;
    w.setText(s, 0, 0, QStringLiteral("ຊື່ສິນຄ້າ"), header);
    w.setText(s, 1, 0, QStringLiteral("=1+2")); // a text, never a formula
    // Arguments run sheet, column, row, both counted from 0. The reader counts rows from 1, so
    // column 0, row 1 here is row(2)->at(0) below.
    w.setInteger(s, 0, 1, 15000, money);
    w.setNumber(s, 1, 1, 2.5);
    w.setInteger(s, 0, 1, 16000); // no style: keeps the money style
    w.setColumnWidth(s, 0, 26);
    w.setColumnWidth(s, 1, 16);
    w.deleteSheet(QStringLiteral("Sheet1"));
    w.sheet(QStringLiteral("ຄູ່ມື"));
    EXPECT_FALSE(w.hasSheet(QStringLiteral("Sheet1")));

    const QByteArray bytes = w.encode(testsupport::programModules());
    // Stops here on a failed encode, since the reads below need real bytes.
    ASSERT_FALSE(bytes.isEmpty()) << w.lastError().toStdString();
    const core::Workbook book = core::readWorkbook(bytes);
    ASSERT_EQ(book.sheets.size(), 2u);
    EXPECT_EQ(book.sheets[0].name, QStringLiteral("ສິນຄ້າ"));
    EXPECT_EQ(book.sheets[1].name, QStringLiteral("ຄູ່ມື"));
    const core::Sheet &sh = book.sheets[0];
    EXPECT_EQ(sh.row(1)->at(0)->text, QStringLiteral("ຊື່ສິນຄ້າ"));
    EXPECT_EQ(sh.row(1)->at(1)->kind, CellValue::Kind::Text);
    EXPECT_EQ(sh.row(1)->at(1)->text, QStringLiteral("=1+2"));
    const CellValue *price = sh.row(2)->at(0);
    EXPECT_EQ(price->kind, CellValue::Kind::Integer);
    EXPECT_EQ(price->integer, 16000);
    EXPECT_EQ(sh.row(2)->at(1)->kind, CellValue::Kind::Number);
    EXPECT_EQ(sh.row(2)->at(1)->number, 2.5);

    const core::SheetStyles styles = core::readWorkbookStyles(bytes);
    // A cell holds an index into cellXfs, and that entry in turn holds the indexes of its font and
    // fill.
    auto xfOf = [&](const CellValue *v) { return styles.cellXfs.at(size_t(v->styleIndex)); };
    const auto headXf = xfOf(sh.row(1)->at(0));
    EXPECT_TRUE(styles.fonts.at(size_t(headXf.fontId)).bold);
    EXPECT_EQ(styles.fonts.at(size_t(headXf.fontId)).argb, QStringLiteral("FFFFFFFF"));
    EXPECT_EQ(styles.fills.at(size_t(headXf.fillId)), QStringLiteral("FFF57C00"));
    const auto moneyXf = xfOf(price);
    EXPECT_EQ(moneyXf.numFmtId, 3);
    EXPECT_EQ(moneyXf.horizontal, QStringLiteral("right"));
    EXPECT_TRUE(styles.fonts.at(size_t(moneyXf.fontId)).italic);
    EXPECT_EQ(styles.fonts.at(size_t(moneyXf.fontId)).size, 14);

    const auto widths = core::readColumnWidths(bytes, QStringLiteral("ສິນຄ້າ"));
    ASSERT_EQ(widths.size(), 2u);
    EXPECT_EQ(widths[0].first, 0);
    EXPECT_NEAR(widths[0].width, 26, 1); // the file stores the width with the padding added
    EXPECT_NEAR(widths[1].width, 16, 1);
}

TEST(WorkbookWriter, RefusedWorkbookEncodesToNothing)
{
    core::WorkbookWriter tooLong;
    tooLong.setText(0, 0, 0, QString(40'000, u'a'));
    // The setter took the 40,000 characters without complaint; the refusal comes at encode().
    EXPECT_TRUE(tooLong.encode(testsupport::programModules()).isEmpty());
    EXPECT_FALSE(tooLong.lastError().isEmpty());

    core::WorkbookWriter badName;
    badName.sheet(QStringLiteral("a/b"));
    EXPECT_TRUE(badName.encode(testsupport::programModules()).isEmpty());

    core::WorkbookWriter w;
    // Index 5 has no sheet, and columns end at 16,383. Both throw at once, before any encode.
    EXPECT_THROW(w.setText(5, 0, 0, QStringLiteral("x")), std::out_of_range);
    EXPECT_THROW(w.setText(0, 16'384, 0, QStringLiteral("x")), std::out_of_range);
}

// Without the module beside it the writer encodes nothing and says which file is missing, in
// the words the callers show; the same writer encodes once the module is there.
TEST(WorkbookWriter, MissingModuleEncodesToNothingNamingTheFile)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    core::WorkbookWriter w;
    w.setInteger(0, 0, 0, 7);
    EXPECT_TRUE(w.encode(base::Modules(empty.path())).isEmpty());
    EXPECT_TRUE(w.lastError().contains(QStringLiteral("vexlo_xlsx"))) << w.lastError().toStdString();

    // The failed encode neither lost the cell nor spoiled the writer, and a success clears the
    // earlier error.
    const QByteArray bytes = w.encode(testsupport::programModules());
    EXPECT_FALSE(bytes.isEmpty());
    EXPECT_TRUE(w.lastError().isEmpty());
}
