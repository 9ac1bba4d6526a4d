// The purchasing record's PDF: both layouts, the order's filled-up table, totals, the short id
// and footers, pages that go on with their table header, and refused records.

#include "docs/purchasing_pdf.h"

#include "base/error.h"
#include "core/money/shop_currency.h"
#include "core/print/pages/flow_pages.h"
#include "docs/doc_page_fixture.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

namespace {

using base::Json;

// The text pdftotext reads from the document's bytes, marks removed.
QString readBack(const std::vector<core::Picture> &pages)
{
    // The directory and its file are removed on return, after the text has been read.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("doc.pdf"));
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(core::pageDocumentOf(pages).toPdf());
    // Closing flushes the bytes; otherwise pdftotext could read a cut-off file.
    out.close();
    QProcess p;
    // A dash as the output name sends the text to standard output. The program is looked up on the
    // search path, so it must be installed where the tests run.
    p.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    // False after 20 seconds, or when the program could not be started.
    EXPECT_TRUE(p.waitForFinished(20000));
    // Word-break marks of the text layer are not text either.
    return doctest::withoutMarks(QString::fromUtf8(p.readAllStandardOutput())).remove(QChar(0x200B));
}

Json orderWith(int lines, const char *id = "PO1")
{
    Json l = Json::array();
    for (int i = 1; i <= lines; ++i)
        l.push_back(Json{{"name", "Item " + std::to_string(i)}, {"quantity", 2}, {"unitCost", 1500}});
    // Each line is worth 2 x 1,500 = 3,000, so the total agrees with the lines: three lines give
    // 9,000.
    return Json{{"kind", "po"}, {"id", id}, {"createdMs", 1'700'000'000'000}, {"lines", l}, {"total", 3000 * lines}};
}

// Body rows of the lines table: texts of the first column (number or blank) less the header's.
int tableRows(const core::Picture &page, double firstColumnX)
{
    int rows = 0;
    // Filler rows count as well, since they too put a text item, though a blank one, at the first
    // column's left edge. The position is compared with a small tolerance because it is a
    // floating-point value.
    for (const core::DrawItem &i : page.items())
        if (i.kind == core::DrawItem::Kind::Text && std::abs(i.rect.left() - firstColumnX) < 0.01
            && i.text.text() != QLatin1String("#"))
            ++rows;
    return rows;
}

TEST(PurchasingPdf, OrderTableIsFilledUpToEightRows)
{
    // Short tables are padded to 8 rows and longer ones are not cut: 3 lines give 8 rows, 10 give
    // 10, and an order without lines still gives 8.
    for (const auto &[lines, rows] : {std::pair{3, 8}, std::pair{10, 10}, std::pair{0, 8}}) {
        const std::vector<core::Picture> pages = docs::purchasingPages(orderWith(lines),
                QStringLiteral("ຮ່າງ"), QStringLiteral("ໃບສັ່ງຊື້"), core::ShopCurrency::kip);
        ASSERT_EQ(pages.size(), 1u) << lines;
        // The first column's texts start at x = 39; a change to the page margin or cell padding
        // has to be followed here.
        EXPECT_EQ(tableRows(pages[0], 32 + 7), rows) << lines;
    }
    const QString text = readBack(docs::purchasingPages(
            orderWith(3), QStringLiteral("ຮ່າງ"), QStringLiteral("ໃບສັ່ງຊື້"), core::ShopCurrency::kip));
    EXPECT_TRUE(text.contains(QStringLiteral("Vexlo POS"))) << "no shop name";
    EXPECT_TRUE(text.contains(QStringLiteral("PURCHASE ORDER")));
    EXPECT_TRUE(text.contains(QStringLiteral("Item 3")));
    // The amount of one line, 2 x 1,500; the order's total would be 9,000.
    EXPECT_TRUE(text.contains(QStringLiteral("3,000")));
    EXPECT_TRUE(text.contains(QStringLiteral("Vexlo POS | PO1")));
    EXPECT_TRUE(QString(text).remove(QLatin1Char(' ')).contains(QStringLiteral("1/1"))); // read back without its narrow blanks
}

TEST(PurchasingPdf, ShortIdAndFooterAndMissingCosts)
{
    // An id of 12 characters stays as it is, while one of 20 is cut to its first 8 and put in
    // capitals. The length at which cutting begins is not fixed by these two cases.
    EXPECT_EQ(docs::purchasingShortId(QStringLiteral("abcdefghijkl")), QStringLiteral("abcdefghijkl"));
    EXPECT_EQ(docs::purchasingShortId(QStringLiteral("abcdefghijklmnopqrst")), QStringLiteral("ABCDEFGH"));
    // The line has no unit cost, so neither the cost nor the line total can be shown. Its empty
    // expiry must not add a third dash to the count below.
    const Json receipt{{"kind", "receipt"},
                       {"id", "abcdefghijklmnopqrst"},
                       {"supplierName", "Farm"},
                       {"lines", Json::array({Json{{"name", "Milk"}, {"quantity", 4}, {"lotCode", "LOT-7"}, {"expiry", ""}}})}};
    const std::vector<core::Picture> pages = docs::purchasingPages(
            receipt, QString(), QStringLiteral("ຮັບເຄື່ອງ"), core::ShopCurrency::kip);
    // Counts items that are exactly a dash, so the hyphen inside LOT-7 is not taken for one.
    int dashes = 0;
    for (const core::DrawItem &i : pages[0].items())
        dashes += i.kind == core::DrawItem::Kind::Text && i.text.text() == QLatin1String("-") ? 1 : 0;
    EXPECT_EQ(dashes, 2); // unit cost and line total
    const QString text = readBack(pages);
    EXPECT_TRUE(text.contains(QStringLiteral("ABCDEFGH")));
    // The footer prints the id in full, although the short form stands elsewhere on the page.
    EXPECT_TRUE(text.contains(QStringLiteral("Vexlo POS | abcdefghijklmnopqrst")));
    EXPECT_TRUE(text.contains(QStringLiteral("LOT-7")));
    EXPECT_TRUE(text.contains(QStringLiteral("Farm")));
}

TEST(PurchasingPdf, InvoiceNetFigure)
{
    // Net is total less paid less credited: 1000 - 400 - 100 = 500. The invoice has no lines, and
    // that is accepted.
    const Json invoice{{"kind", "invoice"}, {"id", "I1"}, {"number", "B-7"}, {"total", 1000}, {"paid", 400}, {"credited", 100}};
    const QString text = readBack(docs::purchasingPages(
            invoice, QStringLiteral("ຍັງບໍ່ຈ່າຍ"), QStringLiteral("ບິນຊື້"), core::ShopCurrency::kip));
    const QString net = doctest::withoutMarks(QStringLiteral("ຍອດສຸດທິ"));
    // Must be fatal: without the label, the search position used on the next line would be -1.
    ASSERT_TRUE(text.contains(net));
    // Searching from the label onward keeps figures printed before it from satisfying the check.
    EXPECT_TRUE(text.mid(text.indexOf(net)).contains(QStringLiteral("500")));
    EXPECT_TRUE(text.contains(QStringLiteral("B-7")));
}

TEST(PurchasingPdf, LongTablesGoOnWithTheirHeaderAndPageCount)
{
    Json receipt{{"kind", "receipt"}, {"id", "R1"}, {"lines", Json::array()}};
    for (int i = 1; i <= 60; ++i)
        receipt["lines"].push_back(Json{{"name", "Item " + std::to_string(i)}, {"quantity", 1}, {"unitCost", 10}});
    const std::vector<core::Picture> pages = docs::purchasingPages(
            receipt, QString(), QStringLiteral("ຮັບເຄື່ອງ"), core::ShopCurrency::kip);
    // The exact number of pages is left open, so changes in row height do not break the test; the
    // later checks work from the actual count.
    ASSERT_GE(pages.size(), 2u);
    const QString count = QString::number(pages.size());
    // The header is recognised by its # cell, which must be the whole text of an item.
    int headers = 0;
    for (const core::Picture &p : pages)
        for (const core::DrawItem &i : p.items())
            headers += i.kind == core::DrawItem::Kind::Text && i.text.text() == QLatin1String("#") ? 1 : 0;
    EXPECT_EQ(headers, int(pages.size())); // the header row on every page
    const QString text = readBack(pages);
    // The blanks around the slash may or may not survive the read back, so all spaces go before
    // the page labels are compared. With two pages the labels looked for are 1/2 and 2/2.
    const QString packed = QString(text).remove(QLatin1Char(' '));
    EXPECT_TRUE(packed.contains(QStringLiteral("1/") + count));
    EXPECT_TRUE(packed.contains(count + QStringLiteral("/") + count));
    EXPECT_TRUE(text.contains(QStringLiteral("Item 60")));
}

TEST(PurchasingPdf, RecordsMissingFiguresAreRefused)
{
    // Three ways to be refused: an invoice with a total but no paid or credited amount, a creation
    // time that is not a whole number, and a quantity given as text on a line that has a unit
    // cost.
    const Json cases[] = {
            Json{{"kind", "invoice"}, {"id", "I"}, {"total", 100}},
            Json{{"kind", "receipt"}, {"id", "R"}, {"createdMs", 1.5}},
            Json{{"kind", "receipt"}, {"id", "R"}, {"lines", Json::array({Json{{"quantity", "two"}, {"unitCost", 5}}})}},
    };
    for (const Json &c : cases)
        EXPECT_THROW(docs::purchasingPages(c, QString(), QString(), core::ShopCurrency::kip),
                base::Error)
                << c.dump();
    // The same text quantity passes when the line has no unit cost to multiply it by. This record
    // also lacks an id and a creation time, so neither is required.
    EXPECT_NO_THROW(docs::purchasingPages(
            Json{{"kind", "receipt"}, {"lines", Json::array({Json{{"quantity", "two"}}})}},
            QString(), QString(), core::ShopCurrency::kip));
}

} // namespace
