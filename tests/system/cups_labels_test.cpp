// Product labels, the brand catalogue and parcel labels as the real print queue receives them
// (tests/system/cups_queue.h): the label page's A4 sheets and its receipt-printer labels, the
// catalogue's print, and a batch of parcel labels on A4.

#include "core/print/bluetooth_print_service.h"
#include "support/money_values.h"
#include "core/print/pages/shipping_label_print.h"
#include "support/loopback_printer.h"
#include "ui/labels/brand_catalog_screen.h"
#include "ui/labels/label_print_screen.h"
#include "ui/kit/pages/navigator.h"
#include "ui/print_set.h"
#include "ui/printing/labels/label_destination_dialog.h"
#include "ui/printing/printing_services.h"
#include "system/cups_queue.h"
#include "ui/store_page_fixture.h"
#include "support/system_services.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using namespace cupstest;

// How many pictures each page of the PDF draws, page by page.
QList<int> imagesPerPage(const QString &file, int pages)
{
    // Pages that draw nothing stay at 0 in the result, so a comparison with the expected list also
    // catches an empty page.
    QList<int> out(pages, 0);
    const QStringList lines = tool(u"pdfimages"_s, {u"-list"_s, file}).split(QLatin1Char('\n'));
    // pdfimages prints two heading lines and then a row per picture, with the page number in the
    // first column. The columns are padded with blanks, so the row is simplified before its first
    // field is taken: a row starting "   2    24 image" adds one to out[1].
    for (const QString &line : lines.mid(2)) {
        bool ok = false;
        const int page = line.simplified().section(QLatin1Char(' '), 0, 0).toInt(&ok);
        // The empty text after the last line break gives no number and is passed over; the range
        // check keeps the index inside the list.
        if (ok && page >= 1 && page <= pages)
            ++out[page - 1];
    }
    return out;
}

class CupsLabels : public uitest::StorePageTest
{
protected:
    void SetUp() override
    {
        if (queueMissing())
            GTEST_SKIP() << "no print queue for this run";
        StorePageTest::SetUp();
        // Set before a test builds its screen, because the screens are handed these services when
        // they are made.
        printingServices = uitest::onThisComputer({&prefs, &testsupport::platformPrinting(), &testsupport::platformUrls(),
                &testsupport::systemClock(), nullptr, nullptr, &printRelay});
        prefs.setString(u"doc_print_mode"_s, u"direct"_s);
        prefs.setString(u"doc_printer_name"_s, u"PDF"_s);
        // The A4 sheets go by the document printer's name and the receipt-size pages by this one.
        // Both name the same queue, so each test finds its job in the same place.
        prefs.setString(u"win_printer_name"_s, u"PDF"_s);
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even when SetUp has skipped. The base SetUp has not run then
        // and there is no device, so the base TearDown would take down what was never set up.
        if (!device)
            return;
        StorePageTest::TearDown();
    }
    // The label page with one product ticked, `count` labels of it, sent to `destination`.
    void printFromTheLabelPage(int count, const char *destination)
    {
        // Saved before the screen is made, so that the page has a row to tick.
        core::Product p(u"tea"_s, u"Tea"_s, testmoney::kip(12000), u"Drink"_s, QString());
        shop->catalogue().saveProduct(p);
        auto *screen = new ui::LabelPrintScreen({*shop, printingServices}, {{u"Drink"_s, u"ເຄື່ອງດື່ມ"_s}});
        root->navigator()->push(screen);
        settle();
        for (QWidget *r : root->findChildren<QWidget *>(u"labelPrintRow"_s))
            r->findChild<QCheckBox *>(u"labelPrintTick"_s)->click();
        click("labelPrintMode1");
        find<QLineEdit>("labelPrintCount")->setText(QString::number(count));
        click("labelPrintGo");
        // A fatal check ends only this helper and not the test that called it, which is why the
        // callers check the job's file before they read anything from it.
        ASSERT_TRUE(root->findChild<ui::LabelDestinationDialog *>());
        click(destination);
    }
};

// 49 labels are one more than two full sheets of 24, so the third page must hold exactly one. Each
// label draws one picture, which lets the picture count stand for the label count.
TEST_F(CupsLabels, LabelPageA4SheetsHoldTwentyFourLabelsAPage)
{
    const auto before = jobFiles();
    printFromTheLabelPage(49, "label-dest-a4");
    const SpooledJob job = spooledJob(before);
    ASSERT_FALSE(job.file.isEmpty());
    EXPECT_EQ(job.field(u"Title"_s), u"Vexlo_Labels_A4"_s) << job.info.toStdString();
    EXPECT_TRUE(job.field(u"Page size"_s).contains(u"(A4)"_s)) << job.info.toStdString();
    ASSERT_EQ(job.field(u"Pages"_s), u"3"_s) << job.info.toStdString();
    EXPECT_EQ(imagesPerPage(job.file, 3), (QList<int>{24, 24, 1}));
}

TEST_F(CupsLabels, ReceiptPrinterLabelsAreOnePdfPagePerCopyOnTheSystemPrinter)
{
    // Labels on the receipt printer go to the system printer as PDF pages, even where a network
    // receipt printer is set: it receives nothing.
    testsupport::LoopbackPrinter network;
    // A listening printer is set up so that a label sent over the network by mistake would be
    // recorded rather than lost.
    prefs.setString(u"net_printer_ip"_s, u"127.0.0.1"_s);
    prefs.setInt(u"net_printer_port"_s, network.port());
    prefs.setString(u"printerSize"_s, u"80mm"_s);
    const auto before = jobFiles();
    printFromTheLabelPage(3, "label-dest-thermal");
    const SpooledJob job = spooledJob(before);
    ASSERT_FALSE(job.file.isEmpty());
    EXPECT_EQ(job.field(u"Title"_s), u"Document"_s) << job.info.toStdString();
    EXPECT_EQ(job.field(u"Pages"_s), u"3"_s) << job.info.toStdString();
    // 72 mm / 25.4 × 72 is about 204.1 points. Matching only the start leaves out the fraction and
    // the height.
    EXPECT_TRUE(job.field(u"Page size"_s).startsWith(u"204"_s)) << job.info.toStdString(); // 72 mm
    EXPECT_EQ(imagesPerPage(job.file, 3), (QList<int>{1, 1, 1}));
    // Lets waiting events run first, so that a connection made to the network printer has a chance
    // to show up before the check that it received nothing.
    testsupport::spin();
    EXPECT_TRUE(network.streams.empty());
}

TEST_F(CupsLabels, CatalogPrintsAsItsOwnA4Job)
{
    QList<core::Product> products;
    for (int i = 0; i < 3; ++i) {
        core::Product p(u"p%1"_s.arg(i), u"Item %1"_s.arg(i), testmoney::kip(2500), u"Food"_s, QString());
        // The third product has no brand, so the catalogue is printed with both branded and
        // unbranded goods.
        p.brand = i < 2 ? u"Acme"_s : QString();
        products << p;
    }
    ui::BrandCatalogScreen::Input in{products, {{u"Food"_s, u"ອາຫານ"_s, u"restaurant"_s}}, u"Shop"_s, u"020"_s, {},
            [](const core::Product &) {}};
    auto *screen = new ui::BrandCatalogScreen({printingServices, nullptr}, std::move(in));
    root->navigator()->push(screen);
    settle();
    // Taken after the screen has settled and just before the click, so the job found next is the
    // one this button started.
    const auto before = jobFiles();
    find<QToolButton>("catalogPrint")->click();
    const SpooledJob job = spooledJob(before);
    ASSERT_FALSE(job.file.isEmpty());
    EXPECT_EQ(job.field(u"Title"_s), u"Vexlo_Catalog"_s) << job.info.toStdString();
    EXPECT_TRUE(job.field(u"Page size"_s).contains(u"(A4)"_s)) << job.info.toStdString();
    EXPECT_EQ(job.field(u"Pages"_s), u"1"_s) << job.info.toStdString();
    // The job can be in the spool before the screen has finished its own work, so the test waits
    // for the export to end before the fixture takes the screen down.
    ASSERT_TRUE(testsupport::spinUntil([&] { return !screen->isExporting(); }));
}

TEST_F(CupsLabels, ParcelLabelsOnA4AreOneJobOfFourAPage)
{
    QList<core::ShippingLabel> labels;
    // Five labels at four a sheet fill one page and leave one label for a second, 4 + 1.
    for (int i = 0; i < 5; ++i) {
        core::ShippingLabel l;
        l.orderNo = u"A%1"_s.arg(i);
        l.recipient = u"Kham"_s;
        l.courierName = u"ອານຸສິດ"_s;
        labels << l;
    }
    core::BluetoothPrintService receipts(printingServices.printContext());
    core::PrintSystem system = printingServices.system();
    core::SystemLabelOutput output(system, receipts);
    core::LabelLayout a4;
    a4.format = core::LabelFormat::A4;
    const auto before = jobFiles();
    EXPECT_FALSE(testsupport::run(core::printShippingLabels(labels, a4, prefs, output)));
    const SpooledJob job = spooledJob(before);
    ASSERT_FALSE(job.file.isEmpty());
    EXPECT_EQ(job.field(u"Title"_s), u"Vexlo_Shipping_A4"_s) << job.info.toStdString();
    EXPECT_TRUE(job.field(u"Page size"_s).contains(u"(A4)"_s)) << job.info.toStdString();
    ASSERT_EQ(job.field(u"Pages"_s), u"2"_s) << job.info.toStdString();
    EXPECT_EQ(imagesPerPage(job.file, 2), (QList<int>{4, 1}));
    // The page count alone would not show whether other jobs were sent too; the number of spool
    // files rising by exactly one does.
    EXPECT_EQ(jobFiles().size(), before.size() + 1) << "one job for the batch";
}

} // namespace
