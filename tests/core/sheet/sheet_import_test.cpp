/*
 * Tests the shared layer beneath the imports: picking the sheet with a usable header, collecting
 * its rows up to a limit, and turning cell text into headers, numbers and flags. Workbooks are
 * written, encoded and decoded again before rows are picked, so those tests also depend on the
 * writer and the Excel reader. The smaller conversions are called directly on tables of inputs and
 * results.
 */
#include "core/sheet/sheet_import.h"
#include "core/sheet/workbook_writer.h"

#include "support/system_services.h"

#include <gtest/gtest.h>

#include <algorithm>

using core::HeaderIndex;
using core::ImportRow;
using core::SheetTextRow;

namespace {

// The order of the words is their priority: the first one found in the header decides the column,
// wherever the others stand.
const QStringList kNameWords = {QStringLiteral("ຊື່ສິນຄ້າ"), QStringLiteral("name")};
const QStringList kPriceWords = {QStringLiteral("ລາຄາ"), QStringLiteral("ລາຄາຂາຍ"), QStringLiteral("price")};

// A small import mode: rows need a name; the price column is read when present.
core::SheetPick pickNamePrice(const core::Workbook &book)
{
    // The picker gets two callbacks: the first accepts or refuses a sheet by its header, and the
    // second turns one row of the accepted sheet into a result.
    return core::pickSheetRows(
        book,
        [](const HeaderIndex &h) -> std::optional<int> {
            const auto name = core::headerColumn(h, kNameWords);
            if (!name)
                return std::nullopt;
            // The result is the number of columns to read, one more than the last index needed.
            // With the name in A (0) and the price in B (1) it is 2; without a price column the
            // name alone decides.
            return std::max(*name, core::headerColumn(h, kPriceWords).value_or(0)) + 1;
        },
        [](const HeaderIndex &h, const SheetTextRow &r) -> std::optional<ImportRow> {
            ImportRow row;
            row.rowNo = r.rowNo;
            row.name = r.at(core::headerColumn(h, kNameWords));
            // Returning nothing drops the row, and it counts neither toward the limit nor as
            // unread.
            if (row.name.isEmpty())
                return std::nullopt;
            row.price = base::Money::fromDouble(
                    core::toNum(r.at(core::headerColumn(h, kPriceWords))), QStringLiteral("LAK"));
            return row;
        });
}

// An encoding failure is recorded with the writer's message, and the test then goes on to decode
// empty bytes.
core::Workbook roundTrip(const core::WorkbookWriter &w)
{
    const QByteArray bytes = w.encode(testsupport::programModules());
    EXPECT_FALSE(bytes.isEmpty()) << w.lastError().toStdString();
    return core::decodeExcel(bytes);
}

} // namespace

// Three sheets are offered and only the last has a name header in its first row, so both of the
// others must be passed over.
TEST(SheetImport, SheetChoiceAndHeaderWords)
{
    core::WorkbookWriter w;
    const int guide = w.sheet(QStringLiteral("ຄູ່ມື"));
    w.setText(guide, 0, 0, QStringLiteral("📥 ວິທີໃຊ້ແບບຟອມນີ້"));
    w.setText(guide, 0, 2, QStringLiteral("ຊື່ສິນຄ້າ")); // not in row 1: no header
    const int titled = w.sheet(QStringLiteral("Titled"));
    w.setText(titled, 0, 1, QStringLiteral("ຊື່ສິນຄ້າ")); // headers in row 2
    w.setText(titled, 0, 2, QStringLiteral("Tea"));
    const int wordOrder = w.sheet(QStringLiteral("Lao first"));
    w.setText(wordOrder, 0, 0, QStringLiteral("Name"));
    w.setText(wordOrder, 1, 0, QStringLiteral("ລາຄາ"));
    w.setText(wordOrder, 5, 0, QStringLiteral("Price"));
    w.setText(wordOrder, 0, 1, QStringLiteral("ຕົວຢ່າງ"));
    w.setInteger(wordOrder, 1, 1, 15000);
    w.setInteger(wordOrder, 5, 1, 9);
    w.deleteSheet(QStringLiteral("Sheet1"));
    const core::Workbook book = roundTrip(w);
    ASSERT_EQ(book.sheets.size(), 3u);
    EXPECT_EQ(book.sheets[0].name, QStringLiteral("ຄູ່ມື"));

    const core::SheetPick pick = pickNamePrice(book);
    // The index counts the sheets left after Sheet1 was deleted, so 2 is the third one added.
    EXPECT_EQ(pick.sheetIndex, 2);
    ASSERT_EQ(pick.rows.size(), 1u);
    EXPECT_EQ(pick.rows[0].rowNo, 2);
    EXPECT_EQ(pick.rows[0].price.units(), 15000); // "ລາຄາ" in B wins over "Price" in F

    HeaderIndex h;
    h.insert(core::normHeader(QStringLiteral("Price")), 1);
    h.insert(core::normHeader(QStringLiteral("price")), 5); // a later column of one key replaces
    EXPECT_EQ(core::headerColumn(h, kPriceWords), 5);
    EXPECT_EQ(core::headerColumn(h, {QStringLiteral("cost")}), std::nullopt);

    // Both sides go through normHeader, so these pairs only show that two spellings meet: case,
    // spaces, hyphens, underscores, dots and zero-width spaces make no difference. The check after
    // the loop pins the actual key, with the Latin letter in lower case.
    const struct
    {
        const char *header;
        const char *word;
    } norms[] = {{"Low-Stock", "lowstock"}, {"ລາຄາ S", "ລາຄາS"}, {"ລາຄາ_l", "ລາຄາ L"},
                 {"Track Stock", "TRACKSTOCK"}, {" bar.code\u200B\u00A0", "barcode"}};
    for (const auto &n : norms)
        EXPECT_EQ(core::normHeader(QString::fromUtf8(n.header)), core::normHeader(QString::fromUtf8(n.word))) << n.header;
    EXPECT_EQ(core::normHeader(QStringLiteral("ລາຄາ S")), QStringLiteral("ລາຄາs"));
}

// Writes 1,500 named rows, of which 1,000 are collected and 500 reported as unread.
TEST(SheetImport, CapOfCollectedRowsCountsTheUnread)
{
    core::WorkbookWriter w;
    const int s = w.sheet(QStringLiteral("Sheet1"));
    w.setText(s, 0, 0, QStringLiteral("name"));
    w.setText(s, 0, 1, QString()); // an empty row is passed over, it does not count
    for (int i = 0; i < 1500; ++i)
        w.setText(s, 0, i + 2, QStringLiteral("p%1").arg(i));
    const core::SheetPick pick = pickNamePrice(roundTrip(w));
    ASSERT_EQ(pick.rows.size(), 1000u);
    // The header is in row 1 and the blank row is row 2, so the first collected row is 3.
    EXPECT_EQ(pick.rows.front().rowNo, 3);
    EXPECT_EQ(pick.rows.back().name, QStringLiteral("p999"));
    EXPECT_EQ(pick.unreadRows, 500);

    core::WorkbookWriter none;
    none.setText(0, 0, 0, QStringLiteral("something else"));
    none.setText(0, 0, 1, QStringLiteral("x"));
    // An index of -1 means that no sheet had a usable header.
    EXPECT_EQ(pickNamePrice(roundTrip(none)).sheetIndex, -1);
}

// Covers the conversions from cell text to numbers and flags, and from a number back to its
// shortest text.
TEST(SheetImport, NumbersAndYesNo)
{
    const struct
    {
        const char *text;
        double num;
        // Halves round away from zero, so 2.5 becomes 3 and -2.5 becomes -3. Text that is not a
        // number as a whole, such as "12abc", gives 0, and so does one too large for a double,
        // though a currency sign and thousands commas are accepted.
        qint64 whole;
    } nums[] = {{"15,000 ₭", 15000, 15000}, {"abc", 0, 0},     {"2.5", 2.5, 3},   {"-2.5", -2.5, -3},
                {"", 0, 0},                 {" 1e3 ", 1000, 1000}, {".5", 0.5, 1}, {"1e999", 0, 0},
                {"12abc", 0, 0},            {"+7", 7, 7}};
    for (const auto &n : nums) {
        EXPECT_EQ(core::toNum(QString::fromUtf8(n.text)), n.num) << n.text;
        EXPECT_EQ(core::toWholeNum(QString::fromUtf8(n.text)), n.whole) << n.text;
    }
    for (const char *yes : {"X", " yes ", "✓", "ແມ່ນ", "ມີ", "1", "TRUE", "y"})
        EXPECT_TRUE(core::toBool(QString::fromUtf8(yes))) << yes;
    // The match is on the text and not on its value, so "1" means yes but "1.0" does not.
    for (const char *no : {"1.0", "ບໍ່", "no", "", "0"})
        EXPECT_FALSE(core::toBool(QString::fromUtf8(no))) << no;

    // Whole numbers keep a ".0", and the exponent form starts at 1e21 and below 0.000001. The
    // values on both sides of each limit are listed so that a shift of either would show.
    const struct
    {
        double value;
        const char *text;
    } shortest[] = {{15, "15.0"}, {0.1, "0.1"}, {1e21, "1e+21"}, {1e20, "100000000000000000000.0"},
                    {0.000001, "0.000001"}, {1.5e-7, "1.5e-7"}, {-3.25, "-3.25"}};
    for (const auto &s : shortest)
        EXPECT_EQ(core::shortestNumberText(s.value), QString::fromLatin1(s.text)) << s.text;
}

// The list goes beyond plain spaces to the no-break, ideographic and Ogham spaces, the line
// separator and the next-line character.
TEST(SheetImport, CellTextIsTrimmedOfEveryWhiteSpace)
{
    const struct
    {
        const char16_t *text;
        const char16_t *trimmed;
    } cases[] = {
        {u"ລາຄາ", u"ລາຄາ"},
        {u" ລາຄາ\t", u"ລາຄາ"},
        {u"\u00a0ລາຄາ\u3000", u"ລາຄາ"},
        {u"x\u1680", u"x"},
        {u"\u2028x\u0085", u"x"},
        {u"\u200bx", u"\u200bx"}, // a zero-width space is no white space
        {u"  ", u""},
    };
    for (const auto &c : cases) {
        core::CellValue v;
        v.text = QString::fromUtf16(c.text);
        EXPECT_EQ(core::cellText(&v), QString::fromUtf16(c.trimmed)) << v.text.toStdString();
        // The same value is tried again as a formula, whose text must be trimmed in the same way.
        v.kind = core::CellValue::Kind::Formula;
        EXPECT_EQ(core::cellText(&v), QString::fromUtf16(c.trimmed)) << v.text.toStdString();
    }
}

TEST(SheetImport, ErrorAndDuplicateCounts)
{
    // Row 0 keeps its defaults, which already make it ready. Row 1 has an error and row 3 is
    // deselected, so the two ready rows are 0 and 2; matching a stored product does not stop a row
    // from being ready.
    QList<ImportRow> rows(4);
    rows[1].error = QStringLiteral("bad");
    rows[1].existingId = QStringLiteral("p1");
    rows[2].existingId = QStringLiteral("p2");
    rows[3].selected = false;
    EXPECT_EQ(core::importErrorCount(rows), 1);
    EXPECT_EQ(core::importDuplicateCount(rows), 1) << "a row with an error is not counted as matched";
    EXPECT_EQ(std::count_if(rows.cbegin(), rows.cend(), [](const ImportRow &r) { return r.isReady(); }), 2);
}
