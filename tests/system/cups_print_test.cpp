// Printing through a real print queue (tests/system/cups_queue.h).

#include "base/prefs.h"
#include "core/print/pages/doc_printer.h"
#include "core/print/pages/label_printer.h"
#include "core/print/transport/print_compat_io.h"
#include "support/async_test.h"
#include "support/print_devices.h"
#include "system/cups_queue.h"

#include <QFont>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using namespace cupstest;

// GoogleTest makes a new fixture object for each test, so the preferences start empty and a
// printer name set in one test does not reach the next.
class CupsQueue : public testing::Test
{
protected:
    void SetUp() override
    {
        if (queueMissing())
            GTEST_SKIP() << "no print queue for this run";
    }
    base::MemoryPrefs prefs;
};

TEST_F(CupsQueue, ReceiptPageReachesTheQueueWithItsOwnPaper)
{
    // The blanks around the name are deliberate: a stored name with stray spaces must still lead
    // to a printed page.
    prefs.setString(QStringLiteral("win_printer_name"), QStringLiteral(" PDF "));
    core::PageDocument receipt;
    // Page sizes are in points: 204 by 420 is about 72 by 148 mm. pdfinfo reports points as well,
    // so the same two numbers are expected back, which shows that the queue did not put the
    // receipt on a standard paper.
    receipt.addPage(QSizeF(204, 420));
    receipt.draw([](QPainter &p) {
        QFont f;
        // A pixel size is measured in the painter's own units, so the text keeps its proportion to
        // the page whatever the resolution of the device.
        f.setPixelSize(14);
        p.setFont(f);
        p.drawText(QPointF(10, 30), QStringLiteral("RECEIPT 1001"));
    });
    const auto before = jobFiles();
    EXPECT_EQ(testsupport::run(core::printPdf(receipt, testsupport::platformPrintSystem(prefs))), core::PdfOutcome::Printed);
    const QString file = newJobFile(before);
    ASSERT_FALSE(file.isEmpty());
    const QString info = tool(QStringLiteral("pdfinfo"), {file});
    // No job name is passed to printPdf here, and the job is expected under the title "Document".
    // The label tests below use the same title to recognise this route.
    EXPECT_EQ(infoField(info, QStringLiteral("Title")), QStringLiteral("Document")) << info.toStdString();
    EXPECT_TRUE(infoField(info, QStringLiteral("Page size")).startsWith(QStringLiteral("204 x 420")))
        << info.toStdString();
    EXPECT_TRUE(tool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}).contains(QStringLiteral("RECEIPT 1001")));
}

TEST_F(CupsQueue, DirectDocumentTestPageIsA4WithItsTexts)
{
    prefs.setString(QStringLiteral("doc_print_mode"), QStringLiteral("direct"));
    prefs.setString(QStringLiteral("doc_printer_name"), QStringLiteral("PDF"));
    const auto before = jobFiles();
    testsupport::run(core::printDocumentPdf(core::docTestPagePdf(), QStringLiteral("Vexlo_Test_A4"),
                                            testsupport::platformPrintSystem(prefs)));
    const QString file = newJobFile(before);
    ASSERT_FALSE(file.isEmpty());
    const QString info = tool(QStringLiteral("pdfinfo"), {file});
    EXPECT_EQ(infoField(info, QStringLiteral("Title")), QStringLiteral("Vexlo_Test_A4")) << info.toStdString();
    EXPECT_TRUE(infoField(info, QStringLiteral("Page size")).contains(QStringLiteral("(A4)"))) << info.toStdString();
    // pdftotext breaks lines where the page does. Simplifying turns the breaks into single spaces,
    // so a whole sentence can be looked for even if it wraps.
    const QString text = tool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("Document printer test - A4 (210 x 297 mm)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("The border is 10 mm from every edge of the paper.")));
    // The list must hold the PDF queue and nothing else, so this check fails on a machine where
    // further printers are visible.
    EXPECT_EQ(core::listSystemPrinters(testsupport::platformPrinting()), QStringList{QStringLiteral("PDF")});
}

TEST_F(CupsQueue, LabelRowsReachTheLabelPrinterOnePagePerRow)
{
    prefs.setString(QStringLiteral("label_printer_name"), QStringLiteral("PDF"));
    // The last number of each entry is its count of copies: 4 + 3 makes the seven labels named in
    // the message. At one page per row, the three pages expected below mean three labels across,
    // as 3 + 3 + 1.
    const QList<core::LabelPrintData> seven{{QStringLiteral("ນ້ຳ"), QStringLiteral("1L"), QStringLiteral("8851234567890"),
                                             QStringLiteral("5,000"), 4},
                                            {QStringLiteral("ເຂົ້າ"), {}, QStringLiteral("P-1"), QStringLiteral("9,000"), 3}};
    const auto before = jobFiles();
    // With no paper given, the printer comes from the preference set above.
    EXPECT_EQ(testsupport::run(core::printLabelsOnLabelPrinter(
                      seven, std::nullopt, testsupport::platformPrintSystem(prefs), QStringLiteral("LAK"))),
            QStringLiteral("🏷️ ສົ່ງພິມ 7 ປ້າຍ ໄປ PDF ແລ້ວ"));
    const QString file = newJobFile(before);
    ASSERT_FALSE(file.isEmpty());
    const QString info = tool(QStringLiteral("pdfinfo"), {file});
    EXPECT_EQ(infoField(info, QStringLiteral("Title")), QStringLiteral("Vexlo_Labels")) << info.toStdString();
    EXPECT_EQ(infoField(info, QStringLiteral("Pages")), QStringLiteral("3")) << info.toStdString();
}

TEST_F(CupsQueue, LabelsWithoutTheirPrinterTakeTheReceiptRoute)
{
    const QList<core::LabelPrintData> one{{QStringLiteral("ນ້ຳ"), {}, QStringLiteral("P-1"), QStringLiteral("5,000"), 1}};
    struct Case
    {
        QString printer;
        QString message;
    };
    // One name that matches no printer and one that is empty. Each has its own message, yet in
    // both cases the label must still come out on paper.
    const Case cases[] = {
        {QStringLiteral("NoSuchPrinter"), QStringLiteral("ພິມໄປ NoSuchPrinter ບໍ່ໄດ້ — ກວດສາຍ/ໄດເວີ")},
        {QString(), QStringLiteral("ຍັງບໍ່ໄດ້ເລືອກເຄື່ອງພິມບາໂຄດ — ຕັ້ງໄດ້ທີ່ ⚙️ ຕັ້ງຄ່າເຄື່ອງພິມບາໂຄດ")},
    };
    for (const Case &c : cases) {
        // The paper is passed in explicitly, so the printer name under test is the case's own and
        // not one from the preferences.
        core::LabelPaper paper;
        paper.printerName = c.printer;
        const auto before = jobFiles();
        EXPECT_EQ(testsupport::run(core::printLabelsOnLabelPrinter(
                          one, paper, testsupport::platformPrintSystem(prefs), QStringLiteral("LAK"))),
                c.message);
        // The receipt-class printing put the page on the default printer.
        const QString file = newJobFile(before);
        ASSERT_FALSE(file.isEmpty()) << c.printer.toStdString();
        // The title tells the routes apart: the label printer's jobs are called "Vexlo_Labels",
        // those of the receipt route "Document".
        EXPECT_EQ(infoField(tool(QStringLiteral("pdfinfo"), {file}), QStringLiteral("Title")), QStringLiteral("Document"));
    }
    // An empty list gives its own message and must not fall back to the receipt route, although no
    // printer is named here either. Comparing the whole spool listing shows that no job was added.
    const auto before = jobFiles();
    EXPECT_EQ(testsupport::run(core::printLabelsOnLabelPrinter(
                      {}, core::LabelPaper(), testsupport::platformPrintSystem(prefs), QStringLiteral("LAK"))),
            QStringLiteral("ບໍ່ມີປ້າຍໃຫ້ພິມ"));
    EXPECT_EQ(jobFiles(), before);
}

} // namespace
