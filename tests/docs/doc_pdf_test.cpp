/*
 * Checks finished invoice files rather than display lists: each test builds a document, gets its
 * PDF or PNG bytes and reads them back with Poppler or QImage. Page text is stripped of combining
 * marks, so expected Lao strings go through the same stripping. The cases cover page breaks, paper
 * sizes, the shrinking of tall pages and a single PNG that grows with its content.
 */
#include "docs/doc_pdf.h"

#include "core/documents/doc_format.h"
#include "docs/doc_page_fixture.h"
#include "support/async_test.h"

#include <gtest/gtest.h>

#include <poppler-qt6.h>

#include <QImage>

using core::DocType;
using namespace doctest;

namespace {

std::unique_ptr<Poppler::Document> readPdf(const QByteArray &bytes)
{
    auto pdf = Poppler::Document::loadFromData(bytes);
    EXPECT_TRUE(pdf);
    return pdf;
}

// A null rectangle makes Poppler return the text of the whole page; i counts from zero.
QString pageText(Poppler::Document &pdf, int i)
{
    return withoutMarks(pdf.page(i)->text(QRectF()));
}

} // namespace

TEST(DocPdf, OnePagePerFifteenLinesTotalsOnTheLast)
{
    core::CompanySettings co;
    co.paymentEmv = QStringLiteral("00020101021138220004BCEL0110123456789053034185802LA5904SHOP6304F698");
    const QString total = withoutMarks(QStringLiteral("ລວມທັງໝົດ"));
    struct Case
    {
        int lines;
        QList<int> perPage; // the last line number seen on each page
    };
    // With 31 lines the pages end at L15, L30 and L31, so the third page holds a single line.
    const Case cases[] = {{15, {15}}, {16, {15, 16}}, {31, {15, 30, 31}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        core::InvoiceDoc d = makeDoc(DocType::invoice, QStringLiteral("ocean"), c.lines);
        auto pdf = readPdf(testsupport::run(docs::buildInvoicePdf(d, co)));
        // Must be fatal, because the loop below indexes perPage by page number.
        ASSERT_EQ(pdf->numPages(), c.perPage.size());
        for (int p = 0; p < pdf->numPages(); ++p) {
            const QString text = pageText(*pdf, p);
            const bool last = p == pdf->numPages() - 1;
            EXPECT_EQ(text.contains(total), last) << p;
            // The search is by substring, so the highest number on the page is used: L1 would also
            // match L15.
            EXPECT_TRUE(text.contains(QStringLiteral("L%1").arg(c.perPage[p]))) << p;
            if (!last)
                EXPECT_FALSE(text.contains(QStringLiteral("L%1").arg(c.perPage[p] + 1))) << p;
            // The row numbers of the next page continue: page two starts at line 16.
            if (p == 1)
                EXPECT_FALSE(text.contains(QStringLiteral("L15")));
        }
    }
}

TEST(DocPdf, PaperSizesAndTheTextLayer)
{
    // Sizes are in points, 72 to the inch: Letter is 8.5 x 11 inches, so 612 x 792. The unknown
    // name x is expected to give A4.
    const std::tuple<const char *, double, double> papers[] = {
        {"a5", 419.53, 595.28}, {"letter", 612, 792}, {"x", 595.28, 841.89}, {"a4", 595.28, 841.89}};
    for (const auto &[paper, w, h] : papers) {
        SCOPED_TRACE(paper);
        core::InvoiceDoc d = makeDoc(DocType::invoice, QStringLiteral("classic"), 3);
        d.paper = QString::fromLatin1(paper);
        d.customerName = QStringLiteral("Somchai Trading");
        // The total becomes 1,250,000 + 2,000 + 3,000 = 1,255,000, which also checks the thousands
        // separators.
        d.items[0].price = 1250000;
        auto pdf = readPdf(testsupport::run(docs::buildInvoicePdf(d, {})));
        ASSERT_EQ(pdf->numPages(), 1);
        EXPECT_NEAR(pdf->page(0)->pageSizeF().width(), w, 0.5);
        EXPECT_NEAR(pdf->page(0)->pageSizeF().height(), h, 0.5);
        const QString text = pageText(*pdf, 0);
        EXPECT_TRUE(text.contains(QStringLiteral("INV-0007")));
        EXPECT_TRUE(text.contains(QStringLiteral("Somchai Trading")));
        EXPECT_TRUE(text.contains(withoutMarks(QStringLiteral("1,255,000 ກີບ"))));
    }
}

TEST(DocPdf, TallContentIsScaledToFitThePage)
{
    // Long terms on Letter paper: the page is taller than the paper.
    core::CompanySettings co;
    QStringList lines;
    for (int i = 0; i < 60; ++i)
        lines << QStringLiteral("term %1").arg(i);
    co.termsText = lines.join(QLatin1Char('\n'));
    core::InvoiceDoc d = makeDoc(DocType::invoice, QStringLiteral("classic"), 3);
    d.paper = QStringLiteral("letter");
    auto pdf = readPdf(testsupport::run(docs::buildInvoicePdf(d, co)));
    // One page, not two: content made tall by its terms shrinks to the sheet instead of breaking.
    ASSERT_EQ(pdf->numPages(), 1);
    const QString text = pageText(*pdf, 0);
    EXPECT_TRUE(text.contains(QStringLiteral("term 59")));
    // The signature captions, below the terms, are on the page too.
    const auto boxes = pdf->page(0)->textList();
    // Poppler measures downward from the top of the page, so the largest bottom edge belongs to
    // the lowest text and must stay within Letter's 792 points.
    double lowest = 0;
    for (const auto &b : boxes)
        lowest = std::max(lowest, b->boundingBox().bottom());
    EXPECT_LE(lowest, 792);
    EXPECT_TRUE(text.contains(withoutMarks(QStringLiteral("ລູກຄ້າ"))));
}

TEST(DocPdf, PngOfTheWholeDocument)
{
    core::InvoiceDoc d = makeDoc(DocType::receipt, QStringLiteral("ocean"), 2);
    QImage image;
    ASSERT_TRUE(image.loadFromData(testsupport::run(docs::buildInvoicePng(d, {})), "PNG"));
    // Three pixels per page unit: 794 x 3 = 2382, and the A4 height 1122.94 x 3 = 3368.82 comes
    // out as 3369.
    EXPECT_EQ(image.size(), QSize(2382, 3369));

    // 40 lines do not fit one A4 page: the picture grows to hold them all.
    d = makeDoc(DocType::receipt, QStringLiteral("ocean"), 40);
    ASSERT_TRUE(image.loadFromData(testsupport::run(docs::buildInvoicePng(d, {})), "PNG"));
    EXPECT_EQ(image.width(), 2382);
    EXPECT_GT(image.height(), 3369);
}
