// The printing settings pages' test prints, through the real print queue
// (tests/system/cups_queue.h) and the platform's printing.

#include "core/render/label_paper.h"
#include "ui/print_set.h"
#include "ui/printing/settings/doc_printer_settings_model.h"
#include "ui/printing/settings/doc_printer_settings_screen.h"
#include "ui/printing/settings/label_printer_settings_model.h"
#include "ui/printing/settings/label_printer_settings_screen.h"
#include "ui/printing/settings/printer_settings_model.h"
#include "ui/printing/settings/printer_settings_screen.h"
#include "ui/printing/printing_services.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/navigator.h"
#include "system/cups_queue.h"
#include "ui/ui_fixture.h"
#include "support/system_services.h"

#include <QAbstractButton>

namespace {

using namespace cupstest;

// The tests here store printer choices in an in-memory preference store, open a settings page
// through the root's navigator, wait until its model is ready and click the page's test button.
// The names in the spool are noted just before the click, so the first new file is taken as that
// click's job and read with the PDF tools. The fixture hands the printing services the address of
// the same store, so a test writes its choices there before it opens the page.
class CupsScreens : public uitest::RootTest
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp at once, so RootTest::SetUp and the wiring of the printing
        // services are not reached, and googletest leaves out the test body.
        if (queueMissing())
            GTEST_SKIP() << "no print queue for this run";
        RootTest::SetUp();
        printingServices = uitest::onThisComputer({&prefs, &testsupport::platformPrinting(), &testsupport::platformUrls(),
                &testsupport::systemClock(), nullptr, nullptr, &printRelay});
    }
    void click(const char *name)
    {
        // A failed ASSERT returns from this helper alone: the test body goes on and then meets the
        // empty name that newJobFile gives after its wait.
        auto *b = find<QAbstractButton>(name);
        ASSERT_TRUE(b) << name;
        b->click();
    }

    // Belongs to the fixture object, which googletest builds anew for each test, so no printer
    // choice carries over.
    base::MemoryPrefs prefs;
};

TEST_F(CupsScreens, DocumentTestPageInDirectModeLandsOnTheQueue)
{
    prefs.setString(QStringLiteral("doc_print_mode"), QStringLiteral("direct"));
    prefs.setString(QStringLiteral("doc_printer_name"), QStringLiteral("PDF"));
    root->navigator()->pushPage(ui::pages::docPrinterSettings);
    auto *screen = qobject_cast<ui::DocPrinterSettingsScreen *>(root->navigator()->top());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(testsupport::spinUntil([&] { return screen->model()->isLoaded(); }));
    testsupport::spin();

    // Jobs of earlier tests may still be in the spool: with d00001-001 in this set, d00002-001 is
    // the one that counts.
    const auto before = jobFiles();
    click("doc-test-print");
    const QString file = newJobFile(before);
    ASSERT_FALSE(file.isEmpty());
    const QString info = tool(QStringLiteral("pdfinfo"), {file});
    EXPECT_EQ(infoField(info, QStringLiteral("Title")), QStringLiteral("Vexlo_Test_A4")) << info.toStdString();
    EXPECT_TRUE(infoField(info, QStringLiteral("Page size")).contains(QStringLiteral("(A4)"))) << info.toStdString();
    // Handles the events still queued, so that a failure dialog opened late would be found by the
    // next check.
    testsupport::spin();
    EXPECT_EQ(find("actionDialog"), nullptr) << "a print that reached the queue shows no failure";
}

TEST_F(CupsScreens, LabelTestRowIsOnePageOnTheLabelPrinter)
{
    core::LabelPaper paper;
    paper.printerName = QStringLiteral("PDF");
    paper.save(prefs);
    root->navigator()->pushPage(ui::pages::labelPrinterSettings);
    auto *screen = qobject_cast<ui::LabelPrinterSettingsScreen *>(root->navigator()->top());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(testsupport::spinUntil([&] { return screen->model()->isLoaded(); }));
    testsupport::spin();

    const auto before = jobFiles();
    click("label-test-print");
    const QString file = newJobFile(before);
    ASSERT_FALSE(file.isEmpty());
    const QString info = tool(QStringLiteral("pdfinfo"), {file});
    EXPECT_EQ(infoField(info, QStringLiteral("Title")), QStringLiteral("Vexlo_Labels")) << info.toStdString();
    // The message checked below speaks of three labels, so one page here means the three share a
    // single row and are not sent as a page each.
    EXPECT_EQ(infoField(info, QStringLiteral("Pages")), QStringLiteral("1")) << info.toStdString();
    // The job's file can turn up before the page has handled the result, so the message is waited
    // for.
    ASSERT_TRUE(testsupport::spinUntil([this] { return root->messageBars()->isShowing(); }));
    EXPECT_EQ(root->messageBars()->currentText(), QStringLiteral("🏷️ ສົ່ງພິມ 3 ປ້າຍ ໄປ PDF ແລ້ວ"));
}

TEST_F(CupsScreens, SystemPrinterTestPageIsReceiptWide)
{
    prefs.setString(QStringLiteral("win_printer_name"), QStringLiteral("PDF"));
    root->navigator()->pushPage(ui::pages::printerSettings);
    auto *screen = qobject_cast<ui::PrinterSettingsScreen *>(root->navigator()->top());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(testsupport::spinUntil([&] { return !screen->model()->busy(); }));
    testsupport::spin();

    const auto before = jobFiles();
    click("win-printer-test");
    const QString file = newJobFile(before);
    ASSERT_FALSE(file.isEmpty());
    const QString info = tool(QStringLiteral("pdfinfo"), {file});
    // pdfinfo gives the size in points: 204 / 72 * 25.4 is about 72 mm. Just the start is
    // compared, which leaves the fraction and the height free.
    EXPECT_TRUE(infoField(info, QStringLiteral("Page size")).startsWith(QStringLiteral("204"))) << info.toStdString();
    EXPECT_TRUE(tool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}).contains(QStringLiteral("Windows USB printer OK")));
    // The text is part of the wait, so another message showing first does not end it.
    ASSERT_TRUE(testsupport::spinUntil([this] { return root->messageBars()->isShowing()
                && root->messageBars()->currentText() == QStringLiteral("✅ ສັ່ງພິມທົດສອບແລ້ວ"); }));
}

} // namespace
