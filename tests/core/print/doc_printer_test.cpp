/*
 * Pins down how a document reaches paper, either straight to a named printer or through the print
 * dialog, and what the A5 sheet and the test page hold once written as PDF. The routing tests set
 * preferences and the fake's answers, run the print to its end, then read what the fake recorded.
 * The page tests need no fixture: they write the document to PDF, load it back with Poppler and
 * measure page size, pixels or text.
 */
#include "core/print/pages/doc_printer.h"

#include "base/prefs.h"
#include "core/print/fake_printing.h"
#include "support/async_test.h"
#include "support/system_services.h"

#include <poppler-qt6.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using testsupport::FakePrinting;
using testsupport::FakeUrls;
using testsupport::run;

class DocumentPrinting : public testing::Test
{
protected:
    core::PrintSystem sys() { return core::PrintSystem{prefs, printing, urls, clock, testsupport::programModules()}; }

    base::MemoryPrefs prefs;
    FakePrinting printing;
    FakeUrls urls;
    base::ManualClock clock;
};

struct ModeCase
{
    const char *name;
    const char *mode; // nullptr: absent
    const char *printer;
    // False makes the fake record the direct print and then answer that it failed, which is how a
    // case gets one direct print and one dialog.
    bool directAnswer;
    size_t directs;
    size_t dialogs;
};

TEST_F(DocumentPrinting, ModeAndPrinterDecideTheRoute)
{
    // Only the exact word "direct" with a non-blank, installed printer name skips the dialog;
    // every other row must end in the dialog, so no job is lost silently. The refused row expects
    // both counts at 1: the direct print is tried first, and the dialog follows its false answer.
    const ModeCase cases[] = {
        {"absent mode asks", nullptr, "Office", true, 0, 1},
        {"ask", "ask", "Office", true, 0, 1},
        {"unknown mode asks", "Direct", "Office", true, 0, 1},
        {"direct prints", "direct", "Office", true, 1, 0},
        {"direct, padded name", "direct", "  Office  ", true, 1, 0},
        {"direct without name", "direct", "", true, 0, 1},
        {"direct with blank name", "direct", "   ", true, 0, 1},
        {"direct, printer gone", "direct", "Gone", true, 0, 1},
        {"direct refused", "direct", "Office", false, 1, 1},
    };
    printing.installed = {{"Office", true}};
    for (const ModeCase &c : cases) {
        // All rows share one fixture, so the records are emptied here; otherwise the counts would
        // add up and index 0 would show an earlier row's job.
        printing.directs.clear();
        printing.dialogs.clear();
        printing.directAnswer = c.directAnswer;
        if (c.mode)
            prefs.setString(QStringLiteral("doc_print_mode"), QString::fromUtf8(c.mode));
        else
            prefs.remove(QStringLiteral("doc_print_mode"));
        prefs.setString(QStringLiteral("doc_printer_name"), QString::fromUtf8(c.printer));
        run(core::printDocumentPdf(core::docTestPagePdf(), QStringLiteral("Vexlo_Test_A4"), sys(),
                                   core::PageFormat::a5()));
        EXPECT_EQ(printing.directs.size(), c.directs) << c.name;
        EXPECT_EQ(printing.dialogs.size(), c.dialogs) << c.name;
        // A failed EXPECT_EQ does not stop the loop, so the record is indexed only when there is
        // one.
        if (!printing.directs.empty()) {
            // The row stored as "  Office  " must arrive here trimmed, since the printer is
            // matched and passed on without its padding.
            EXPECT_EQ(printing.directs[0].printer, QStringLiteral("Office")) << c.name;
            EXPECT_EQ(printing.directs[0].job, QStringLiteral("Vexlo_Test_A4")) << c.name;
        }
        if (!printing.dialogs.empty()) {
            EXPECT_EQ(printing.dialogs[0].job, QStringLiteral("Vexlo_Test_A4")) << c.name;
            EXPECT_EQ(printing.dialogs[0].format, core::PageFormat::a5()) << c.name;
        }
    }
}

TEST_F(DocumentPrinting, DialogFailureReachesTheCaller)
{
    // No mode is set, so the job takes the dialog route, where the fake throws after recording the
    // call.
    printing.dialogThrows = true;
    EXPECT_ANY_THROW(run(core::printDocumentPdf(core::docTestPagePdf(), QStringLiteral("Job"), sys())));
}

TEST_F(DocumentPrinting, PdfBytesFromElsewherePrintAsTheyAre)
{
    printing.installed = {{"Office", true}};
    prefs.setString(QStringLiteral("doc_print_mode"), QStringLiteral("direct"));
    prefs.setString(QStringLiteral("doc_printer_name"), QStringLiteral("Office"));
    const QByteArray pdf = core::docTestPagePdf().toPdf(QStringLiteral("Vexlo-po-1"));
    run(core::printDocumentBytes(pdf, QStringLiteral("Vexlo-po-1"), sys()));
    ASSERT_EQ(printing.directs.size(), 1u);
    // The fake counts the pages of the document it is given, so 1 shows that the bytes were parsed
    // back into a one-page document.
    EXPECT_EQ(printing.directs[0].pages, 1u);
    EXPECT_ANY_THROW(run(core::printDocumentBytes("not a pdf", QStringLiteral("x"), sys())));
}

// Draws a white portrait picture with one blue band from row 100 to 399 of 1754, about 6% to 23%
// of the height. The two-up test samples at 12%, inside that band, so moving the band means moving
// the sample.
QByteArray ticketPng()
{
    QImage img(1240, 1754, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.fillRect(QRect(100, 100, 1040, 300), QColor(0x1565C0));
    // The painter must let go of the image before it is saved.
    p.end();
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return png;
}

// Loads the written PDF back. The check here cannot end the calling test, and the result may be
// null, so callers assert on it before using a page.
std::unique_ptr<Poppler::Document> reread(const core::PageDocument &doc)
{
    auto pdf = Poppler::Document::loadFromData(doc.toPdf());
    EXPECT_TRUE(pdf && pdf->numPages() == 1);
    return pdf;
}

struct SheetCase
{
    const char *paper;
    core::PageFormat format;
};

TEST(A5Sheet, PaperGivesPageAndFormat)
{
    // Paper names match exactly, in lower case. An empty, upper-case or unknown name falls back to
    // the landscape A4 sheet, the same format as "a4x2".
    const SheetCase cases[] = {
        {"a5", core::PageFormat::a5()},          {"a4", core::PageFormat::a4()},
        {"a4x2", core::PageFormat::a4Landscape()}, {"", core::PageFormat::a4Landscape()},
        {"A5", core::PageFormat::a4Landscape()},   {"letter", core::PageFormat::a4Landscape()},
    };
    const QByteArray png = ticketPng();
    for (const SheetCase &c : cases) {
        const auto [doc, format] = core::a5SheetPdf(png, QString::fromUtf8(c.paper));
        EXPECT_EQ(format, c.format) << c.paper;
        auto pdf = reread(doc);
        ASSERT_TRUE(pdf) << c.paper;
        const QSizeF size = pdf->page(0)->pageSizeF();
        EXPECT_NEAR(size.width(), c.format.sizePt.width(), 1.0) << c.paper;
        EXPECT_NEAR(size.height(), c.format.sizePt.height(), 1.0) << c.paper;
    }
}

TEST(A5Sheet, TwoUpSheetHasTwoCopiesAndADashedCutLine)
{
    const auto [doc, format] = core::a5SheetPdf(ticketPng(), QStringLiteral("a4x2"));
    auto pdf = reread(doc);
    ASSERT_TRUE(pdf);
    // Without smoothing, edges stay hard, so the colour thresholds below do not meet blended
    // pixels.
    pdf->setRenderHint(Poppler::Document::Antialiasing, false);
    const QImage page = pdf->page(0)->renderToImage(144, 144); // 2 px a point
    ASSERT_EQ(page.width(), qRound(841.8898 * 2));
    // The blue band of the picture stands once in each half.
    const int y = int(page.height() * 0.12);
    int blueRuns = 0;
    bool inBlue = false;
    for (int x = 0; x < page.width(); ++x) {
        // The band's colour has red 21 and blue 192 and passes; white paper fails on its red of
        // 255.
        const bool blue = qBlue(page.pixel(x, y)) > 150 && qRed(page.pixel(x, y)) < 80;
        if (blue && !inBlue)
            ++blueRuns;
        inBlue = blue;
    }
    EXPECT_EQ(blueRuns, 2);
    // Down the middle: grey dashes of 3 points with 3-point gaps.
    const int mid = page.width() / 2;
    int grey = 0;
    int changes = 0;
    bool prev = false;
    for (int yy = 0; yy < page.height(); ++yy) {
        // The exact middle is 841.89 pixels, which lies in column 841, while `mid` is 1684 / 2 =
        // 842. When the middle pixel is white, its left neighbour is read instead.
        const QRgb px = page.pixel(mid, yy) == qRgb(255, 255, 255) ? page.pixel(mid - 1, yy) : page.pixel(mid, yy);
        const bool isGrey = qGray(px) < 240;
        grey += isGrey;
        // Each dash gives about two changes, one in and one out, so some 99 dashes give nearly
        // 200. A solid line would fail both this count and the one-half share of grey.
        changes += isGrey != prev;
        prev = isGrey;
    }
    EXPECT_NEAR(double(grey) / page.height(), 0.5, 0.1);
    EXPECT_GT(changes, 150); // about 99 dashes down 595 points
}

TEST(DocumentTestPage, IsOneA4PageWithItsTexts)
{
    // Single-digit hour, minute and second show that the printed time is padded with zeros.
    const QDateTime when(QDate(2026, 12, 15), QTime(9, 5, 7));
    auto pdf = reread(core::docTestPagePdf(when));
    ASSERT_TRUE(pdf);
    EXPECT_NEAR(pdf->page(0)->pageSizeF().width(), 595.28, 0.5);
    EXPECT_NEAR(pdf->page(0)->pageSizeF().height(), 841.89, 0.5);
    const QString text = pdf->page(0)->text(QRectF());
    // Runs of white space are collapsed before the search, so a line break in the extracted text
    // cannot hide a sentence.
    for (const char *t : {"Vexlo POS", "Document printer test - A4 (210 x 297 mm)", "2026-12-15 09:05:07",
                          "The border is 10 mm from every edge of the paper.",
                          "check the paper size in the printer driver."})
        EXPECT_TRUE(text.simplified().contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();
}

} // namespace
