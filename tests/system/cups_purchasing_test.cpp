// A purchase order printed from its card with the document printer in direct mode: the print
// queue receives one A4 job named after the record, whose text reads back from the spool copy
// (tests/system/cups_queue.h), against the stand-in server.

#include "core/print/pages/doc_printer.h"
#include "support/print_devices.h"
#include "system/cups_queue.h"
#include "ui/purchasing/document_card.h"
#include "ui/purchasing/purchasing_fixture.h"

#include <QAction>

namespace {

using base::Json;
using namespace cupstest;

class CupsPurchasing : public uitest::PurchasingUiTest
{
protected:
    void SetUp() override
    {
        if (queueMissing())
            GTEST_SKIP() << "no print queue for this run";
        PurchasingUiTest::SetUp();
        prefs.setString(QStringLiteral("doc_print_mode"), QStringLiteral("direct"));
        prefs.setString(QStringLiteral("doc_printer_name"), QStringLiteral("PDF"));
    }
    void TearDown() override
    {
        if (repo)
            PurchasingUiTest::TearDown();
    }
};

TEST_F(CupsPurchasing, OrderCardPrintsItsJobReadableFromTheSpool)
{
    const std::string supplier = command("supplier.create", Json{{"name", "Farm"}, {"creditDays", 15}})["id"];
    product("rice", "Rice", 0, 0);
    const std::string po = command("po.create",
            Json{{"supplierId", supplier},
                 {"lines", Json::array({Json{{"productId", "rice"}, {"quantity", 10}, {"unitCost", 100}, {"name", "Rice"}}})}})["id"];
    openScreen();
    // The printer as the program's purchasing page wires it.
    screen->setPrinter([this](core::PageDocument doc, QString job) {
        return core::printDocumentPdf(std::move(doc), std::move(job), testsupport::platformPrintSystem(prefs));
    });
    const auto before = jobFiles();
    auto sheet = ui::openDocument(screen->flows(), stored(po));
    testsupport::spin();
    root->findChild<QAction *>(QStringLiteral("card_print"))->trigger();
    const SpooledJob job = spooledJob(before);
    ASSERT_FALSE(job.file.isEmpty());
    const QString id = QString::fromStdString(po);
    EXPECT_EQ(job.field(QStringLiteral("Title")), QStringLiteral("Vexlo-po-") + id) << job.info.toStdString();
    EXPECT_TRUE(job.field(QStringLiteral("Page size")).contains(QStringLiteral("(A4)"))) << job.info.toStdString();
    EXPECT_EQ(job.field(QStringLiteral("Pages")), QStringLiteral("1")) << job.info.toStdString();
    const QString text = tool(QStringLiteral("pdftotext"), {job.file, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("PURCHASE ORDER"))) << text.toStdString();
    // pdftotext writes "ff", "fi" and "fl" of a random id as ligatures (U+FB00…): compared
    // folded, as the printed text reads.
    EXPECT_TRUE(text.normalized(QString::NormalizationForm_KC).contains(QStringLiteral("Vexlo POS | ") + id))
            << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Rice")));
    EXPECT_TRUE(text.contains(QStringLiteral("Farm")));
    testsupport::spin();
    EXPECT_FALSE(barText().contains(QStringLiteral("ບໍ່ໄດ້"))) << barText().toStdString();
    testsupport::run(std::move(sheet));
}

} // namespace
