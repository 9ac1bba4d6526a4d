// A5 job tickets through a real print queue (tests/system/cups_queue.h).

#include "base/prefs.h"
#include "core/holds/hold_form.h"
#include "core/money/shop_currency.h"
#include "core/print/bluetooth_print_service.h"
#include "core/sale/cart_item.h"
#include "support/async_test.h"
#include "support/money_values.h"
#include "support/print_devices.h"
#include "ui/holds/hold_outputs.h"

#include <gtest/gtest.h>

#include <memory>

#include "system/cups_queue.h"

namespace {

using namespace cupstest;
using namespace Qt::StringLiterals;

// A repair ticket with one cart line whose price equals the total. It is numbered 1, and the test
// expects that number padded to four digits in the job's title, "Vexlo_R-0001".
core::HoldTicket ticketOne()
{
    core::Product p(u"p1"_s, u"Phone screen"_s, testmoney::kip(450000), u"Service"_s, QString());
    core::HoldForm::Inputs in;
    in.cart = {core::CartItem(p, QString(), QString(), {}, 1,
            base::Money::fromDouble(450000, core::ShopCurrency::kip))};
    in.total = testmoney::kip(450000);
    in.staffName = u"Noy"_s;
    in.kind = u"repair"_s;
    core::HoldForm form(std::move(in));
    form.name = u"Kham"_s;
    return form.newTicket(u"HLD-1-abcdefabcdef"_s, 1, 1'700'000'000'000);
}

struct PaperCase
{
    const char *name;
    const char *paper; // null: the preference is not set
    const char *pageSize; // as pdfinfo names the paper
    bool landscape;
};
// The order matters: the cases share one set of preferences and nothing clears the paper again, so
// the case without a preference has to come before the one that sets "a5".
const PaperCase paperCases[] = {
        {"defaultTwoPerA4Landscape", nullptr, "(A4)", true},
        {"a5", "a5", "(A5)", false},
};

class CupsHolds : public testing::Test
{
protected:
    void SetUp() override
    {
        if (queueMissing())
            GTEST_SKIP() << "no print queue for this run";
        prefs.setString(u"doc_print_mode"_s, u"direct"_s);
        prefs.setString(u"doc_printer_name"_s, u"PDF"_s);
    }
    // Builds the outputs with a fixed shop name and a made-up status address; only the printing is
    // real. The print context captures the fixture, so the result must not outlive it. The test
    // uses it as a temporary, which lives until run() has returned.
    std::shared_ptr<ui::HoldOutputs> outputs()
    {
        ui::HoldOutputs::Services s;
        s.shop = [] {
            ui::HoldOutputShop shop;
            shop.name = u"Shop"_s;
            return shop;
        };
        s.statusUrl = [](const core::HoldTicket &t) { return u"https://web.example/s/_j/s1."_s + t.id; };
        s.printContext = [this] { return testsupport::platformPrintContext(prefs); };
        return std::make_shared<ui::HoldOutputs>(std::move(s));
    }
    base::MemoryPrefs prefs;
};

TEST_F(CupsHolds, TheA5TicketPrintsOnThePaperOfThePreferenceUnderItsLabel)
{
    for (const PaperCase &c : paperCases) {
        SCOPED_TRACE(c.name);
        if (c.paper)
            prefs.setString(u"hold_a5_paper"_s, QString::fromLatin1(c.paper));
        // Taken anew for each case, or the second case could pick up the first one's job.
        const auto before = jobFiles();
        testsupport::run(outputs()->printHoldA5(nullptr, ticketOne()));
        const QString file = newJobFile(before);
        ASSERT_FALSE(file.isEmpty());
        const QString info = tool(u"pdfinfo"_s, {file});
        EXPECT_EQ(infoField(info, u"Title"_s), u"Vexlo_R-0001"_s) << info.toStdString();
        EXPECT_EQ(infoField(info, u"Pages"_s), u"1"_s);
        const QString size = infoField(info, u"Page size"_s);
        EXPECT_TRUE(size.contains(QString::fromLatin1(c.pageSize))) << size.toStdString();
        // pdfinfo writes the size as "841.89 x 595.276 pts (A4)", so split at the spaces, part 0
        // is the width, part 1 the "x" and part 2 the height. Here 841.89 > 595.276 means
        // landscape; A5 upright, about 420 by 595, gives false. The length check above the
        // comparison keeps the indexing within the list.
        const QStringList wh = size.split(u' ');
        ASSERT_GE(wh.size(), 3);
        EXPECT_EQ(wh[0].toDouble() > wh[2].toDouble(), c.landscape) << size.toStdString();
    }
}

} // namespace
