// The record card against the stand-in: its confirmation and reason steps change the stored
// records, and printing hands the record's PDF over under its job name.

#include "ui/purchasing/document_card.h"
#include "ui/purchasing/purchasing_fixture.h"

#include <QAction>

namespace {

using base::Json;

// Each test builds its records with server commands first, then opens the purchasing screen and
// starts a card as a coroutine kept in a local variable. Clicks and triggers go to the live
// widgets, and the outcome is read back from the stored records, not from the card. flows() swaps
// the print step for one that fills printedJob and printedPages, so a test can see what would have
// been printed. step() must come between an action and the next lookup, and the coroutine is run
// to its end before the test finishes.
class DocumentCardUi : public uitest::PurchasingUiTest
{
protected:
    void SetUp() override
    {
        PurchasingUiTest::SetUp();
        supplier = command("supplier.create", Json{{"name", "Farm"}, {"creditDays", 15}})["id"];
        product("rice", "Rice", 0, 0);
    }
    std::string draft()
    {
        return command("po.create", Json{{"supplierId", supplier},
                                         {"lines", Json::array({Json{{"productId", "rice"}, {"quantity", 10}, {"unitCost", 100}, {"name", "Rice"}}})}})["id"];
    }
    ui::PurchasingFlows flows()
    {
        ui::PurchasingFlows f = screen->flows();
        // Job is written after the page count, so a test that waits for a non-empty printedJob can
        // read printedPages at once.
        f.print = [this](core::PageDocument doc, QString job) -> QCoro::Task<> {
            printedPages = int(doc.pages().size());
            printedJob = job;
            co_return;
        };
        return f;
    }
    void step()
    {
        testsupport::spin();
        uitest::flushDeletes();
        testsupport::spin();
    }

    std::string supplier;
    QString printedJob;
    int printedPages = 0;
};

TEST_F(DocumentCardUi, ApprovingADraftFromItsCardChangesTheStoredOrder)
{
    const std::string po = draft();
    ui::PurchasingModel &model = openScreen();
    auto sheet = ui::openDocument(flows(), stored(po));
    step();
    ASSERT_TRUE(find("documentCard"));
    // Compares only the tail of the label, so text before the reference does not matter. Taking
    // the size of left(8) keeps this right for a short id: "po1" gives 3 characters on both sides.
    EXPECT_EQ(labelText("cardReference").right(QString::fromStdString(po).left(8).size()), QString::fromStdString(po).left(8));
    find<QPushButton>("card_approve")->click(); // closes the sheet, then asks
    step();
    EXPECT_FALSE(find("documentCard"));
    press("purchaseConfirm");
    EXPECT_TRUE(testsupport::spinUntil([&] { return stored(po)["status"] == "approved"; }, 10000));
    EXPECT_TRUE(testsupport::spinUntil([&] { return !model.busy(); }, 10000));
    testsupport::run(std::move(sheet));
}

TEST_F(DocumentCardUi, ReversingAPaymentNeedsAReason)
{
    const std::string po = draft();
    command("po.approve", Json{{"id", po}, {"revision", 1}});
    // The order was approved at revision 1, so the receipt names revision 2. The line id is read
    // from the stored order because the create command did not supply one.
    const std::string receipt = command("receipt.create", Json{{"poId", po}, {"revision", 2}, {"lines", Json::array({Json{{"lineId", stored(po)["lines"][0]["lineId"]}, {"quantity", 10}}})}})["id"];
    const std::string invoice = command("invoice.create", Json{{"receiptId", receipt}, {"revision", 1}, {"number", "B1"}, {"dueMs", 0}})["id"];
    // Ten at 100 make a bill of 1000, so 400 is a part payment, and reversing it must bring the
    // paid figure back to 0.
    const std::string payment = command("payment.create", Json{{"invoiceId", invoice}, {"revision", 1}, {"amount", 400}, {"reference", "T"}})["id"];
    ui::PurchasingModel &model = openScreen();
    auto sheet = ui::openDocument(flows(), stored(payment));
    step();
    root->findChild<QAction *>(QStringLiteral("card_reversePayment"))->trigger();
    step();
    // The refusal leaves the same form open, which is why the reason can be typed and saved below
    // without triggering the action again.
    press("purchaseSave"); // no reason
    EXPECT_EQ(labelText("purchaseFormError"), QStringLiteral("ກະລຸນາໃສ່ຂໍ້ມູນ"));
    type("purchaseField_reason", QStringLiteral("typed twice"));
    press("purchaseSave");
    EXPECT_TRUE(testsupport::spinUntil([&] { return stored(payment)["reversed"] == true; }, 10000));
    EXPECT_TRUE(testsupport::spinUntil([&] { return !model.busy(); }, 10000));
    EXPECT_EQ(stored(invoice)["paid"], 0);
    testsupport::run(std::move(sheet));
}

TEST_F(DocumentCardUi, PrintHandsThePdfOverUnderItsJobNameAndRefusalsShowTheirText)
{
    const std::string po = draft();
    openScreen();
    auto sheet = ui::openDocument(flows(), stored(po));
    step();
    root->findChild<QAction *>(QStringLiteral("card_print"))->trigger();
    EXPECT_TRUE(testsupport::spinUntil([&] { return !printedJob.isEmpty(); }, 10000));
    EXPECT_EQ(printedJob, QStringLiteral("Vexlo-po-") + QString::fromStdString(po));
    EXPECT_EQ(printedPages, 1);
    testsupport::run(std::move(sheet));

    // A record the document cannot be made of: the card's print shows why.
    auto bad = ui::printRecord(flows(), Json{{"kind", "invoice"}, {"id", "I"}, {"total", 5}});
    // This record was never stored and no card is open for it. printRecord() is called directly,
    // and its coroutine ends by itself after putting the refusal in the bar.
    testsupport::run(std::move(bad));
    EXPECT_EQ(barText(), QStringLiteral("ສ້າງ PDF ບໍ່ໄດ້: ຂໍ້ມູນເອກະສານບໍ່ຄົບ"));
}

} // namespace
