// A business document printed straight to the document printer lands on the queue with its
// number in the text (tests/system/cups_queue.h).

#include "base/prefs.h"
#include "core/print/pages/doc_printer.h"
#include "docs/doc_pdf.h"
#include "support/async_test.h"
#include "support/print_devices.h"
#include "ui/documents/doc_preview_screen.h"
#include "system/cups_queue.h"

#include <gtest/gtest.h>

namespace {

using namespace cupstest;

class CupsDocuments : public testing::Test
{
protected:
    // A skip in SetUp also keeps the test body from running, so without a queue nothing is printed
    // and no check fails.
    void SetUp() override
    {
        if (queueMissing())
            GTEST_SKIP() << "no print queue for this run";
    }
    base::MemoryPrefs prefs;
};

TEST_F(CupsDocuments, DirectPrintCarriesTheDocumentNumber)
{
    // Direct mode together with a printer name sends the document to the queue named PDF.
    prefs.setString(QStringLiteral("doc_print_mode"), QStringLiteral("direct"));
    prefs.setString(QStringLiteral("doc_printer_name"), QStringLiteral("PDF"));
    core::InvoiceDoc d(QStringLiteral("d1"), QStringLiteral("ocean"), QStringLiteral("phetsarath"), {},
            1741132800000);
    d.type = core::DocType::invoice;
    d.number = QStringLiteral("INV-0042");
    // Sixteen lines are enough to push the document onto a second page, which the page count below
    // relies on; finding "Item 16" shows that the last line survived the break.
    for (int i = 0; i < 16; ++i)
        d.items.append(core::LineItem::of(QStringLiteral("Item %1").arg(i + 1), 1000, 1));
    // Taken before printing, so that the new spool file can be told from those of earlier jobs.
    const auto before = jobFiles();
    const core::PageDocument pdf = testsupport::run(docs::buildInvoicePdfDocument(d, {}));
    // The preview's printer, as the program wires it.
    const auto services = ui::documents::docPreviewServices(testsupport::platformPrintSystem(prefs), nullptr);
    testsupport::run(services.print(pdf, d.number, docs::docPageFormat(d.paper)));
    const QString file = newJobFile(before);
    ASSERT_FALSE(file.isEmpty());
    const QString info = tool(QStringLiteral("pdfinfo"), {file});
    EXPECT_EQ(infoField(info, QStringLiteral("Pages")), QStringLiteral("2")) << info.toStdString();
    // The "-" makes pdftotext write to its standard output instead of a file beside the PDF.
    const QString text = tool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("INV-0042"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Item 16")));
}

} // namespace
