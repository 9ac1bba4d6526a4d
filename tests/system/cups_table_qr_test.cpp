// The table QR cards printed through the real print queue (tests/system/cups_queue.h).

#include "ui/printing/printing_services.h"
#include "ui/kit/pages/navigator.h"
#include "ui/print_set.h"
#include "ui/tables/table_qr_screen.h"
#include "system/cups_queue.h"
#include "ui/ui_fixture.h"
#include "support/system_services.h"

#include <QAbstractButton>

namespace {

using namespace cupstest;

// Prints table QR cards from their screen in direct mode and checks the title, page count and
// paper of the job that reaches the spool. The fixture skips where there is no queue and otherwise
// joins the printing services to the platform's printing over one in-memory store, which the test
// fills before it opens the screen.
class CupsTableQr : public uitest::RootTest
{
protected:
    void SetUp() override
    {
        if (queueMissing())
            GTEST_SKIP() << "no print queue for this run";
        RootTest::SetUp();
        printingServices = uitest::onThisComputer({&prefs, &testsupport::platformPrinting(), &testsupport::platformUrls(),
                &testsupport::systemClock(), nullptr, nullptr, &printRelay});
    }

    base::MemoryPrefs prefs;
};

TEST_F(CupsTableQr, TenCodesAreThreeA4PagesOnTheQueue)
{
    prefs.setString(QStringLiteral("doc_print_mode"), QStringLiteral("direct"));
    prefs.setString(QStringLiteral("doc_printer_name"), QStringLiteral("PDF"));
    root->navigator()->push(new ui::TableQrScreen(
            printingServices, [] { return QStringLiteral("https://shop.example/menu"); }, QStringLiteral("s1"),
            QStringLiteral("ໂຕະ"), {}, {}));
    testsupport::spin();

    const auto before = jobFiles();
    auto *print = find<QAbstractButton>("tableQrPrintAll");
    ASSERT_TRUE(print);
    print->click();
    const QString file = newJobFile(before);
    // Stops here when no job came, as pdfinfo would otherwise be run on an empty path.
    ASSERT_FALSE(file.isEmpty());
    const QString info = tool(QStringLiteral("pdfinfo"), {file});
    EXPECT_EQ(infoField(info, QStringLiteral("Title")), QStringLiteral("QR_Tables")) << info.toStdString();
    // Ten cards on three pages fit four to a page: 4 + 4 + 2.
    EXPECT_EQ(infoField(info, QStringLiteral("Pages")), QStringLiteral("3")) << info.toStdString();
    EXPECT_TRUE(infoField(info, QStringLiteral("Page size")).contains(QStringLiteral("(A4)"))) << info.toStdString();
    testsupport::spin();
    EXPECT_EQ(find("actionDialog"), nullptr);
}

} // namespace
