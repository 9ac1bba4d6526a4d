// The storefront's printed outputs as the real print queue receives them
// (tests/system/cups_queue.h), read back from the spool copy with pdfinfo and by scanning its
// codes (both are pictures, so pdftotext has nothing to read): the store QR's tent card, whose
// code must scan as the tent's link, and parcel labels on A4, whose tracking codes must scan as
// the orders' pages.

#include "core/online/shipping_label.h"
#include "core/print/bluetooth_print_service.h"
#include "core/print/pages/page_document.h"
#include "core/print/pages/shipping_label_print.h"
#include "core/print/transport/print_compat_io.h"
#include "core/tables/table_qr_read.h"
#include "ui/kit/pages/navigator.h"
#include "ui/print_set.h"
#include "ui/printing/printing_services.h"
#include "ui/storefront/store_qr_screen.h"
#include "system/cups_queue.h"
#include "ui/store_page_fixture.h"
#include "support/system_services.h"

#include <QFile>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using namespace cupstest;

// The codes found on each page of the spooled PDF, drawn again at `dpi`.
std::vector<QStringList> spooledCodes(const QString &file, int dpi)
{
    // A file that can't be opened gives no pages at all, which the callers' size assertion turns
    // into a failure.
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    // Holds one entry per page in page order, an empty list for a page without a code, so the size
    // is the page count and an index is a page.
    std::vector<QStringList> out;
    const core::PageDocument pages = core::PageDocument::fromPdf(in.readAll(), testsupport::programModules(), dpi);
    for (const core::PageDocument::Page &page : pages.pages())
        out.push_back(tabletest::readQrCodes(page.raster));
    return out;
}

// Both tests print to the real queue in direct mode, one by clicking on a screen and one by
// calling the label printing itself, and then read the codes from the spooled file.
class CupsStorefront : public uitest::StorePageTest
{
protected:
    void SetUp() override
    {
        if (queueMissing())
            GTEST_SKIP() << "no print queue for this run";
        StorePageTest::SetUp();
        printingServices = uitest::onThisComputer({&prefs, &testsupport::platformPrinting(), &testsupport::platformUrls(),
                &testsupport::systemClock(), nullptr, nullptr, &printRelay});
        prefs.setString(u"doc_print_mode"_s, u"direct"_s);
        prefs.setString(u"doc_printer_name"_s, u"PDF"_s);
        prefs.setString(u"win_printer_name"_s, u"PDF"_s);
    }
    void TearDown() override
    {
        // googletest calls TearDown after a skipped SetUp too. StorePageTest::SetUp has not run
        // then, device is unset, and the base's TearDown has to be passed over.
        if (!device)
            return;
        StorePageTest::TearDown();
    }
};

TEST_F(CupsStorefront, TheTentCardIsOneA5PageWhoseCodeScansAsTheTentLink)
{
    shop->documents().saveShopConfig(base::Json{{"shopName", "ຮ້ານ ກາເຟ"}});
    ui::StoreQrOutputs outputs;
    const core::PrintSystem system = printingServices.system();
    // The print system is captured by value, so the callback the screen calls on the click does
    // not hang on a local variable.
    outputs.print = [system](core::PageDocument doc) { return core::printPdf(std::move(doc), system); };
    auto *screen = new ui::StoreQrScreen(*shop, u"https://s.example/q/abc"_s, QColor(0xF5, 0x7C, 0x00), outputs);
    root->navigator()->push(screen);
    settle();
    const auto before = jobFiles();
    click("qr-print-tent");
    // The screen is busy until its print is done. An empty message after that means it reported no
    // failure, and only then is the spool looked at.
    ASSERT_TRUE(testsupport::spinUntil([&] { return !screen->isBusy(); }, 30000));
    EXPECT_TRUE(screen->lastMessage().isEmpty()) << screen->lastMessage().toStdString();
    const SpooledJob job = spooledJob(before);
    ASSERT_FALSE(job.file.isEmpty());
    EXPECT_EQ(job.field(u"Pages"_s), u"1"_s) << job.info.toStdString();
    EXPECT_TRUE(job.field(u"Page size"_s).contains(u"(A5)"_s)) << job.info.toStdString();
    const std::vector<QStringList> codes = spooledCodes(job.file, 150);
    ASSERT_EQ(codes.size(), 1u);
    // The screen was given the link without a query, so the s=tent part is what the tent card adds
    // to it.
    EXPECT_EQ(codes[0], QStringList{u"https://s.example/q/abc?s=tent"_s});
}

TEST_F(CupsStorefront, ParcelLabelsOnA4CarryTheirOrdersTrackingCodes)
{
    QList<core::ShippingLabel> labels;
    QStringList tracked;
    // Five orders are enough to need a second A4 page. The ids sf-0 to sf-4 have one digit each,
    // so the links are already in sorted order, which the last comparison relies on.
    for (int i = 0; i < 5; ++i) {
        const base::Json order{{"id", u"sf-%1"_s.arg(i).toStdString()},
                {"customer", {{"name", "Kham"}, {"phone", "020 5555 1234"}}}, {"total", 45000}};
        labels << core::shippingLabelFor(order, base::Json{{"shopName", "Noy"}, {"phone", "020 1111"}},
                base::Json::object(), u"https://shop.example.la"_s);
        tracked << labels.back().trackUrl;
    }
    // Pins one link as literal text: the address given above, then /o/ and the order's id. Without
    // it the codes would be compared only with what shippingLabelFor itself made.
    ASSERT_EQ(tracked.front(), u"https://shop.example.la/o/sf-0"_s);
    core::BluetoothPrintService receipts(printingServices.printContext());
    core::PrintSystem system = printingServices.system();
    // The output is built from the system and the receipt service, which are declared before it
    // and so outlive it.
    core::SystemLabelOutput output(system, receipts);
    core::LabelLayout a4;
    a4.format = core::LabelFormat::A4;
    const auto before = jobFiles();
    EXPECT_FALSE(testsupport::run(core::printShippingLabels(labels, a4, prefs, output)));
    const SpooledJob job = spooledJob(before);
    ASSERT_FALSE(job.file.isEmpty());
    ASSERT_EQ(job.field(u"Pages"_s), u"2"_s) << job.info.toStdString();
    const std::vector<QStringList> codes = spooledCodes(job.file, 200);
    // Has to stop the test on a wrong count, since both pages are indexed next.
    ASSERT_EQ(codes.size(), 2u);
    QStringList found = codes[0] + codes[1];
    // The order in which codes are found on a page is not relied on. A missing, doubled or misread
    // code still makes the sorted list differ from the tracked one.
    found.sort();
    EXPECT_EQ(found, tracked) << "every label's tracking code scans as its order's page";
}

} // namespace
