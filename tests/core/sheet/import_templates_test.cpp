// The two import templates written to real .xlsx bytes and read back: cells, looks, widths
// and guide rows, and the round trip of a filled template through the import's own reading
// (sheetTables), including its bound on rows and wide sheets.

#include "core/sheet/import_rows.h"
#include "support/money_values.h"
#include "core/sheet/import_templates.h"
#include "core/sheet/sheet_import.h"
#include "docs/workbook_check.h"

#include "support/system_services.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// EXPECT is used because ASSERT needs a function that returns void. A failed encode is therefore
// recorded with the writer's last error, and the caller goes on with empty bytes.
QByteArray encodedTemplate(const core::WorkbookWriter &book)
{
    QByteArray bytes = book.encode(testsupport::programModules());
    EXPECT_FALSE(bytes.isEmpty()) << book.lastError().toStdString();
    return bytes;
}

// All variants get the same size "M", since only their stock figures matter to these tests. The
// stock is a double so that fractions can be tried.
core::Product templateProduct(const char *id, double stock, QList<double> variantStocks = {})
{
    core::Product p(QString::fromLatin1(id), u"P "_s + QString::fromLatin1(id), testmoney::kip(1000), u"Food"_s, QString());
    p.stock = stock;
    for (double s : variantStocks)
        p.variants.append(core::ProductVariant(u"M"_s, QString(), s, QString(), {}, {}));
    return p;
}

} // namespace

// Reads the product template back with and without categories, since both the sample rows and the
// end of the guide depend on them.
TEST(ImportTemplates, ProductTemplateSamplesGuideAndCategories)
{
    struct Case
    {
        QList<core::CategoryChoice> categories;
        const char *sample;
    };
    // Without categories the samples fall back to "Food". With some, they use the id of the first
    // one, "Drink", not its display name.
    const Case cases[] = {{{}, "Food"}, {{{u"Drink"_s, u"ເຄື່ອງດື່ມ"_s}, {u"Food"_s, u"ອາຫານ"_s}}, "Drink"}};
    for (const Case &c : cases) {
        const docs_test::ReadBack wb(encodedTemplate(core::productImportTemplate(c.categories)));
        EXPECT_EQ(wb.sheetNames(), (QStringList{u"ສິນຄ້າ"_s, u"ຄູ່ມື"_s}));
        const QString items = u"ສິນຄ້າ"_s, guide = u"ຄູ່ມື"_s;
        EXPECT_EQ(wb.text(items, "A1"), u"ຊື່ສິນຄ້າ"_s);
        EXPECT_EQ(wb.text(items, "L1"), u"ວັນໝົດອາຍຸ"_s);
        const docs_test::CellLook head = wb.look(items, "D1");
        EXPECT_TRUE(head.bold);
        EXPECT_EQ(head.font, u"FFFFFFFF"_s);
        EXPECT_EQ(head.fill, u"FFF57C00"_s);
        EXPECT_EQ(wb.text(items, "B2"), QString::fromLatin1(c.sample));
        EXPECT_EQ(wb.text(items, "B3"), QString::fromLatin1(c.sample));
        EXPECT_EQ(wb.integer(items, "C2"), 15000);
        EXPECT_EQ(wb.integer(items, "H3"), 24);
        EXPECT_EQ(wb.integer(items, "I3"), 5);
        EXPECT_EQ(wb.text(items, "G3"), u"ແມ່ນ"_s);
        // The first sample leaves its stock cell unwritten, which is different from a 0, while the
        // second one shows a tracked product with 24 in stock.
        EXPECT_EQ(wb.cell(items, "H2"), nullptr);
        EXPECT_NEAR(wb.width(items, 0), 26, 1); // the writer adds its padding
        EXPECT_NEAR(wb.width(items, 11), 16, 1); // the writer adds its padding
        EXPECT_DOUBLE_EQ(wb.look(guide, "A1").size, 14);
        EXPECT_EQ(wb.text(guide, "A13"), u"📂 ໝວດໝູ່ທີ່ໃຊ້ໄດ້ (ພິມໃຫ້ກົງ):"_s);
        const core::Sheet *g = wb.book.sheet(guide);
        ASSERT_TRUE(g);
        // The heading of the category list is in row 13 and each category takes one row after it,
        // so two categories end at row 15.
        EXPECT_EQ(g->lastRowNo, 13 + c.categories.size());
        if (!c.categories.isEmpty()) {
            EXPECT_EQ(wb.text(guide, "A14"), u"Drink"_s);
            EXPECT_EQ(wb.text(guide, "B15"), u"ອາຫານ"_s);
            // The id is the text that has to be typed exactly, and it alone is bold; the display
            // name beside it is plain.
            EXPECT_TRUE(wb.look(guide, "A15").bold);
            EXPECT_EQ(wb.look(guide, "A15").fill, u"FFFFE9D6"_s);
            EXPECT_FALSE(wb.look(guide, "B15").bold);
        }
    }
}

// The template prints whole figures, so this pins how fractions and variants are reduced to one
// number.
TEST(ImportTemplates, CountTemplateStockFigures)
{
    // With variants the product's own stock of 99 is ignored, giving 3 + 4 = 7. Fractions are cut
    // toward zero, so -2.7 becomes -2. Each variant is cut before adding: 2.9 and 1.5 give 2 + 1 =
    // 3, whereas cutting the sum of 4.4 would give 4.
    EXPECT_EQ(core::countTemplateStock(templateProduct("a", 99, {3, 4})), 7);
    EXPECT_EQ(core::countTemplateStock(templateProduct("b", 2.7)), 2);
    EXPECT_EQ(core::countTemplateStock(templateProduct("c", -2.7)), -2);
    EXPECT_EQ(core::countTemplateStock(templateProduct("d", 5, {2.9, 1.5})), 3);

    // With no products the sheet still has its header row, and the guide is complete.
    const docs_test::ReadBack empty(encodedTemplate(core::stockCountTemplate({})));
    EXPECT_EQ(empty.sheetNames(), (QStringList{u"ນັບສະຕັອກ"_s, u"ຄູ່ມື"_s}));
    EXPECT_EQ(empty.book.sheets[0].lastRowNo, 1);
    EXPECT_EQ(empty.text(u"ນັບສະຕັອກ"_s, "F1"), u"ຈຳນວນນັບຈິງ"_s);
    EXPECT_EQ(empty.book.sheets[1].lastRowNo, 8);
    EXPECT_NEAR(empty.width(u"ຄູ່ມື"_s, 0), 56, 1); // the writer adds its padding

    const docs_test::ReadBack wb(
            encodedTemplate(core::stockCountTemplate({templateProduct("a", 99, {3, 4}), templateProduct("b", 2.7)})));
    EXPECT_EQ(wb.text(u"ນັບສະຕັອກ"_s, "A2"), u"a"_s);
    // Rows follow the order of the products, so a is in row 2 and b in row 3, with the figures
    // worked out as above.
    EXPECT_EQ(wb.integer(u"ນັບສະຕັອກ"_s, "E2"), 7);
    EXPECT_EQ(wb.integer(u"ນັບສະຕັອກ"_s, "E3"), 2);
    EXPECT_NEAR(wb.width(u"ນັບສະຕັອກ"_s, 1), 30, 1); // the writer adds its padding
}

// Fills in both templates as a shop would, then encodes, decodes and parses them. This catches a
// header in a template that its own reader would not recognise.
TEST(ImportTemplates, FilledTemplatesReadBackAsTheirRows)
{
    core::WorkbookWriter products = core::productImportTemplate({{u"Food"_s, u"ອາຫານ"_s}});
    // Columns and rows are counted from 0 in the writer, so row 3 here is row 4 in Excel. The two
    // rows before it hold the samples, which the import must leave out.
    const int items = products.sheet(u"ສິນຄ້າ"_s);
    products.setText(items, 0, 3, u"ເຝີ"_s);
    products.setText(items, 1, 3, u"Food"_s);
    products.setInteger(items, 2, 3, 25000);
    products.setText(items, 0, 5, u"ຕຳໝາກຫຸ່ງ"_s); // a row left empty above it
    products.setText(items, 1, 5, u"Food"_s);
    products.setInteger(items, 2, 5, 20000);
    const auto rows =
            core::parseProductRows(core::sheetTables(core::decodeExcel(encodedTemplate(products))),
                    {}, {u"Food"_s}, u"LAK"_s);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].name, u"ເຝີ"_s);
    EXPECT_EQ(rows[0].rowNo, 4);
    // The row number is the one seen in Excel, so the empty row still counts and an error would
    // point to the right place.
    EXPECT_EQ(rows[1].rowNo, 6);
    EXPECT_FALSE(rows[1].error);

    const QList<core::Product> stored = {templateProduct("a", 10), templateProduct("b", 12)};
    core::WorkbookWriter count = core::stockCountTemplate(stored);
    // Column 5 is the counted figure and row 1 is the first product, a. Product b is left without
    // a count on purpose.
    count.setInteger(count.sheet(u"ນັບສະຕັອກ"_s), 5, 1, 7);
    QHash<QString, core::Product> byId;
    for (const core::Product &p : stored)
        byId.insert(p.id, p);
    const auto counted = core::parseStockRows(core::sheetTables(core::decodeExcel(encodedTemplate(count))), byId);
    ASSERT_EQ(counted.size(), 1); // the uncounted row is left alone
    EXPECT_EQ(counted[0].productId, u"a"_s);
    EXPECT_EQ(counted[0].current, 10);
    EXPECT_EQ(counted[0].counted, 7);
}

// Checks the limit of 1,000 product rows and a sheet whose columns lie very far apart.
TEST(ImportTemplates, RowsPastTheLimitAreCountedAndFarColumnsStillRead)
{
    core::WorkbookWriter book;
    const int s = book.sheet(u"Data"_s);
    // The header far to the right: only header columns are carried, packed.
    book.setText(s, 0, 0, u"ຊື່ສິນຄ້າ"_s);
    book.setText(s, 16000, 0, u"ລາຄາຂາຍ"_s);
    book.setText(s, 1, 0, u"ໝວດໝູ່"_s);
    for (int r = 1; r <= 1200; ++r) {
        book.setText(s, 0, r, u"P"_s + QString::number(r));
        book.setText(s, 1, r, u"Food"_s);
        book.setInteger(s, 16000, r, 100);
    }
    // A new writer starts with a sheet of this name, which has to go so that Data is the only
    // table.
    book.deleteSheet(u"Sheet1"_s);
    const QList<core::SheetTable> tables = core::sheetTables(core::decodeExcel(encodedTemplate(book)));
    ASSERT_EQ(tables.size(), 1);
    // The far column would make every row 16,001 cells wide; only the three with a header are
    // kept.
    EXPECT_EQ(tables[0].rows[0].size(), 3);
    // Starting at -1 shows that the parser really wrote the count, since neither 0 nor 200 could
    // be left over from here.
    qint64 unread = -1;
    const auto rows = core::parseProductRows(tables, {}, {}, u"LAK"_s, &unread);
    ASSERT_EQ(rows.size(), 1000);
    EXPECT_EQ(rows[0].price.units(), 100);
    // The header is row 1, so the thousandth product is in row 1001, and 1,200 - 1,000 = 200 rows
    // are reported as unread.
    EXPECT_EQ(rows.last().rowNo, 1001);
    EXPECT_EQ(unread, 200);
}
