/*
 * Feeds small in-memory tables to the two import readers and checks the rows they return. One
 * reader takes new products, matching them by barcode or name to those already stored, and the
 * other takes counted stock matched by product id. A faulty row is returned with an error text
 * instead of being dropped, while rows without a name or a count are left out. The tables skip the
 * Excel decoding, so only the meaning of the cells is tested.
 */
#include "core/sheet/import_rows.h"
#include "support/money_values.h"
#include "core/sheet/sheet_cells.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The first list is the header, so a row's number in the sheet is its index plus one. The move
// avoids copying the cells.
core::SheetTable sheet(QList<QStringList> rows)
{
    return {u"Sheet1"_s, std::move(rows)};
}

// The cells of each case below follow this column order. A row may be shorter than the header, and
// the cells it lacks take their defaults: stock 0 and low stock 5.
const QStringList kProductHeader = {u"ຊື່ສິນຄ້າ"_s, u"ລາຄາຂາຍ"_s, u"ໝວດໝູ່"_s, u"ຕິດຕາມສະຕັອກ"_s,
        u"ສະຕັອກເລີ່ມຕົ້ນ"_s, u"Low-Stock"_s, u"ບາໂຄດ"_s};

TEST(ImportRows, ProductCellsAndChecks)
{
    struct Case
    {
        QStringList cells;
        const char *error; // "" for none
        double price;
        qint64 stock, lowStock;
    };
    // Halves round up here, as 2.5 becomes 3 for both stock and low stock. A low-stock figure of
    // 0, below 0 or not a number falls back to 5. A refused row still carries what could be read,
    // such as the price of -5, and categories must match in case as well.
    const Case cases[] = {
            {{u"A"_s, u"15,000 ₭"_s, u"Food"_s}, "", 15000, 0, 5},
            {{u"B"_s, u"0"_s, u"Food"_s}, "ລາຄາຂາຍບໍ່ຖືກຕ້ອງ", 0, 0, 5},
            {{u"C"_s, u"-5"_s, u"Food"_s}, "ລາຄາຂາຍບໍ່ຖືກຕ້ອງ", -5, 0, 5},
            {{u"D"_s, u"abc"_s, u"Food"_s}, "ລາຄາຂາຍບໍ່ຖືກຕ້ອງ", 0, 0, 5},
            {{u"E"_s, u"1"_s, u""_s}, "ບໍ່ໄດ້ໃສ່ໝວດໝູ່", 1, 0, 5},
            {{u"F"_s, u"1"_s, u"food"_s}, "ໝວດໝູ່ບໍ່ກົງ — ເລືອກໃໝ່", 1, 0, 5},
            {{u"G"_s, u"1"_s, u"Food"_s, u"ແມ່ນ"_s, u"24"_s, u"0"_s}, "", 1, 24, 5},
            {{u"H"_s, u"1"_s, u"Food"_s, u"ບໍ່"_s, u"24"_s, u"-3"_s}, "", 1, 24, 5},
            {{u"I"_s, u"1"_s, u"Food"_s, u"x"_s, u"2.5"_s, u"x"_s}, "", 1, 3, 5},
            {{u"J"_s, u"1"_s, u"Food"_s, u""_s, u""_s, u"2.5"_s}, "", 1, 0, 3},
            // A price is money in the shop's currency, rounded once where the cell is read;
            // one past what money holds is refused on its row.
            {{u"K"_s, u"12,500.5"_s, u"Food"_s}, "", 12501, 0, 5},
            {{u"L"_s, u"1e17"_s, u"Food"_s}, "ຈຳນວນເງິນເກີນກຳນົດ", 0, 0, 5},
    };
    // Each case is parsed in a table of its own, so no case can be reported as a duplicate of
    // another.
    for (const Case &c : cases) {
        const QList<core::ImportRow> rows = core::parseProductRows(
                {sheet({kProductHeader, c.cells})}, {}, {u"Food"_s}, u"LAK"_s);
        ASSERT_EQ(rows.size(), 1) << c.cells.join(u'|').toStdString();
        const core::ImportRow &r = rows[0];
        SCOPED_TRACE(r.name.toStdString());
        EXPECT_EQ(r.error.value_or(QString()), QString::fromUtf8(c.error));
        EXPECT_EQ(r.price, base::Money::fromDouble(c.price, u"LAK"_s));
        EXPECT_EQ(r.stock, c.stock);
        EXPECT_EQ(r.lowStock, c.lowStock);
        EXPECT_EQ(r.rowNo, 2);
    }
    // "ແມ່ນ" and "x" track, "ບໍ່" does not.
    const auto flags = core::parseProductRows(
            {sheet({kProductHeader, cases[6].cells, cases[7].cells})}, {}, {}, u"LAK"_s);
    EXPECT_TRUE(flags[0].trackStock);
    EXPECT_FALSE(flags[1].trackStock);
    EXPECT_FALSE(core::sheetFlag(u"1.0"_s));
    EXPECT_TRUE(core::sheetFlag(u" YES "_s));
}

// Combines the choice of sheet, the skipped rows, duplicates within the file and matches with
// stored products.
TEST(ImportRows, ProductSheetsDuplicatesAndMatches)
{
    core::Product coffee(u"p1"_s, u"Coffee"_s, testmoney::kip(1), u"Drink"_s, QString());
    core::Product tea(u"p2"_s, u"Tea"_s, testmoney::kip(1), u"Drink"_s, QString());
    tea.barcode = u"885"_s;
    const core::ImportLookup stored = core::ImportLookup::of({coffee, tea});
    // This sheet has none of the header words, so the reader has to pass over it and take the next
    // one.
    const core::SheetTable guide = sheet({{u"ຄຳແນະນຳ"_s}, {u"ໃສ່ຊື່ ແລະ ລາຄາ"_s}});
    // Of the seven rows below the header, the one starting with the word for "example" and the one
    // without a name are skipped. The other five would be too many for the four expected only if
    // the header were counted, so the first result is sheet row 4.
    const core::SheetTable data = sheet({
            {u"Name"_s, u"Price"_s, u"Category"_s, u"Barcode"_s},
            {u"ຕົວຢ່າງ ກາເຟ"_s, u"1"_s, u"Drink"_s},
            {u""_s, u"1"_s, u"Drink"_s},
            {u"Coffee"_s, u"10"_s, u"Drink"_s},
            {u"coffee"_s, u"10"_s, u""_s}, // a duplicate even without a category
            {u"Coffee"_s, u"0"_s, u"Anything"_s, u"885"_s},
            {u"New"_s, u"5"_s, u"Anything"_s},
    });
    const QList<core::ImportRow> rows = core::parseProductRows({guide, data}, stored, {}, u"LAK"_s);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].rowNo, 4);
    EXPECT_FALSE(rows[0].error);
    EXPECT_EQ(rows[0].existingId, u"p1"_s);
    // The names are compared without regard to case, so "coffee" repeats "Coffee". The next row
    // has a price of 0 as well, but the duplicate is what gets reported.
    EXPECT_EQ(rows[1].error, u"ຊື່ຊ້ຳໃນໄຟລ໌ນີ້"_s);
    EXPECT_EQ(rows[2].error, u"ຊື່ຊ້ຳໃນໄຟລ໌ນີ້"_s);
    EXPECT_EQ(rows[2].existingId, u"p2"_s) << "the barcode's product wins over the name's";
    EXPECT_FALSE(rows[3].error) << "no categories: any text";
    EXPECT_FALSE(rows[3].existingId);
    EXPECT_EQ(core::importErrorCount(rows), 2);
    // Two rows have an existingId, but the one matched by barcode also has an error, so only the
    // first is counted.
    EXPECT_EQ(core::importDuplicateCount(rows), 1);
    EXPECT_FALSE(rows[0].filled.contains(u"barcode"_s));
    EXPECT_TRUE(rows[2].filled.contains(u"barcode"_s));
}

// Covers the count sheet, where a row's last cell holds the counted figure and its id must belong
// to a stored product.
TEST(ImportRows, StockCountRows)
{
    core::Product tea(u"tea"_s, u"Tea"_s, testmoney::kip(1), u"Drink"_s, QString());
    core::Product shirt(u"shirt"_s, u"Shirt"_s, testmoney::kip(1), u"Wear"_s, QString());
    shirt.variants = {core::ProductVariant(u"M"_s, QString(), 3, QString(), {}, {})};
    const QHash<QString, core::Product> stored = {{tea.id, tea}, {shirt.id, shirt}};
    const core::SheetTable s = sheet({
            {u"ລະຫັດ (ຫ້າມແກ້)"_s, u"ຊື່ສິນຄ້າ"_s, u"ສະຕັອກປັດຈຸບັນ"_s, u"ຈຳນວນນັບຈິງ"_s},
            {u"tea"_s, u"Tea"_s, u"12"_s, u""_s}, // not counted: not listed
            {u"tea"_s, u"Tea"_s, u"12"_s, u"12"_s},
            {u"tea"_s, u"Tea"_s, u"12"_s, u"-2"_s},
            {u"tea"_s, u"Tea"_s, u"12"_s, u"abc"_s},
            {u"tea"_s, u"Tea"_s, u"12"_s, u"2.5"_s},
            {u"tea"_s, u"Tea"_s, u""_s, u"-0.4"_s},
            {u"gone"_s, u"Gone"_s, u"1"_s, u"2"_s},
            {u"shirt"_s, u"Shirt"_s, u"3"_s, u"2"_s},
    });
    const QList<core::ImportRow> rows = core::parseStockRows({s}, stored);
    // Eight rows were filled in and one of them has no count, which leaves seven.
    ASSERT_EQ(rows.size(), 7);
    // The count equals the current 12, so there is nothing to change: the row is listed without an
    // error but not selected.
    EXPECT_FALSE(rows[0].selected);
    EXPECT_FALSE(rows[0].error);
    EXPECT_EQ(rows[1].error, u"ຈຳນວນຕິດລົບ"_s);
    EXPECT_EQ(rows[2].error, u"ຈຳນວນນັບບໍ່ແມ່ນຕົວເລກ"_s);
    EXPECT_EQ(rows[3].counted, 3);
    EXPECT_TRUE(rows[3].isReady());
    // The count is rounded before its sign is checked, so -0.4 becomes 0 and is not refused as
    // negative. The blank current figure is read as 0.
    EXPECT_EQ(rows[4].counted, 0);
    EXPECT_EQ(rows[4].current, 0);
    EXPECT_FALSE(rows[4].error);
    EXPECT_EQ(rows[5].error, u"ບໍ່ພົບສິນຄ້າລະຫັດນີ້"_s);
    // The shirt keeps its stock per variant, so a single figure for the whole product cannot be
    // applied.
    EXPECT_EQ(rows[6].error, u"ສິນຄ້ານີ້ມີໄຊ/ສີ — ນັບໃນ ຈັດການໄຊ/ສີ"_s);
}

} // namespace
