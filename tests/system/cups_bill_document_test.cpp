// A bill made into a document end to end: the sale as the repository keeps it, read back,
// made into an invoice as the bill dialog does (`docFromOrder`), numbered, drawn as a PDF
// and printed to the real print queue (tests/system/cups_queue.h), whose spool copy reads back
// with the bill's Lao words whole.

#include "core/print/pages/doc_printer.h"
#include "base/clock.h"
#include "core/sale/order.h"
#include "data/documents/doc_store.h"
#include "docs/doc_bridge.h"
#include "docs/doc_pdf.h"
#include "support/money_values.h"
#include "support/print_devices.h"
#include "system/cups_queue.h"
#include "ui/documents/doc_preview_screen.h"
#include "ui/store_page_fixture.h"

#include <gtest/gtest.h>

namespace {

// The clock a record without a readable time is read on.
const base::ManualClock cupsBillReadClock;

} // namespace

using namespace Qt::StringLiterals;

namespace {

using namespace cupstest;

core::CartItem billLine(const QString &id, const QString &name, double price, qint64 qty)
{
    return core::CartItem(core::Product(id, name, testmoney::money(price, "LAK"), u"Food"_s, QString()), u"Normal"_s,
            QString(), {}, qty, base::Money::fromDouble(price * double(qty), testmoney::lak));
}

class CupsBillDocument : public uitest::StorePageTest
{
protected:
    void SetUp() override
    {
        if (queueMissing())
            GTEST_SKIP() << "no print queue for this run";
        StorePageTest::SetUp();
        prefs.setString(u"doc_print_mode"_s, u"direct"_s);
        prefs.setString(u"doc_printer_name"_s, u"PDF"_s);
    }
    void TearDown() override
    {
        if (!device)
            return;
        StorePageTest::TearDown();
    }
};

TEST_F(CupsBillDocument, ASaleMadeIntoAnInvoicePrintsWithItsLaoWordsWhole)
{
    const core::Order sale(u"o77"_s, u"Noy"_s, core::DateTime::fromMs(1741132800000),
            {billLine(u"p1"_s, u"ເຂົ້າຜັດໄກ່"_s, 35000, 2), billLine(u"p2"_s, u"ນ້ຳສົ້ມ"_s, 15000, 1)}, u"Cash"_s,
            testmoney::kip(85000), testmoney::kip(0), testmoney::kip(85000), 12);
    shop->orders().saveOrderMap(sale.toJson());
    const std::optional<base::Json> stored = shop->orders().orderDoc(u"o77"_s);
    ASSERT_TRUE(stored);
    const core::Order bill = core::Order::fromJson(*stored, testmoney::lak, cupsBillReadClock);
    ASSERT_EQ(bill.items.size(), 2);

    docs::DocHostSources sources;
    sources.repo = shop;
    sources.prefs = &prefs;
    sources.clock = &clock;
    sources.products = [] { return QList<core::Product>{}; };
    const data::DocHost host = docs::buildDocHost(sources);
    const core::InvoiceDoc doc = host.store->save(docs::docFromOrder(host, bill, core::DocType::invoice));
    ASSERT_FALSE(doc.number.isEmpty());
    EXPECT_EQ(doc.sourceOrderId, u"o77"_s);
    const core::CompanySettings company = testsupport::run(host.loadCompany(doc.type));
    const core::PageDocument pdf = testsupport::run(docs::buildInvoicePdfDocument(doc, company));

    const auto before = jobFiles();
    const auto services = ui::documents::docPreviewServices(testsupport::platformPrintSystem(prefs), nullptr);
    testsupport::run(services.print(pdf, doc.number, docs::docPageFormat(doc.paper)));
    const SpooledJob job = spooledJob(before);
    ASSERT_FALSE(job.file.isEmpty());
    EXPECT_EQ(job.field(u"Pages"_s), u"1"_s) << job.info.toStdString();
    const QString text = tool(u"pdftotext"_s, {job.file, u"-"_s});
    EXPECT_TRUE(text.contains(doc.number)) << text.toStdString();
    for (const QString &word : {u"ເຂົ້າຜັດໄກ່"_s, u"ນ້ຳສົ້ມ"_s, u"85,000"_s})
        EXPECT_TRUE(text.contains(word)) << word.toStdString() << " in\n" << text.toStdString();
}

} // namespace
