// Receiving and settling with a supplier, driven by object name against the stand-in server;
// each flow checked in what the server stored.

#include "ui/purchasing/purchasing_fixture.h"
#include "support/money_values.h"
#include "ui/purchasing/settlement_flows.h"

namespace {

using base::Json;

// Runs the flows for receiving, transfer, invoice, payment, return and credit through their
// dialogs, then checks what the server stored and, for receipts, the product cost in the store.
// Records a flow starts from are made by direct commands, in the order the server needs: an order
// is created and approved before its receipt, and a receipt exists before its invoice. The screen
// opens after that set-up, and flows() needs it open. Each flow is a task that may show several
// dialogs in turn, so the helpers step the event loop after each save or choice, and the test runs
// the task to its end before checking.
class SettlementFlows : public uitest::PurchasingUiTest
{
protected:
    void SetUp() override
    {
        PurchasingUiTest::SetUp();
        supplier = command("supplier.create", Json{{"name", "Farm"}, {"creditDays", 15}})["id"];
        other = command("supplier.create", Json{{"name", "Mill"}, {"creditDays", 0}})["id"];
    }
    // An approved order of the supplier; its lines as {productId, quantity, unitCost}.
    Json approvedOrder(const Json &lines)
    {
        const std::string id = command("po.create", Json{{"supplierId", supplier}, {"lines", lines}})["id"];
        // Approval takes the order from revision 1 to 2, which is why receipts made by command
        // pass revision 2.
        command("po.approve", Json{{"id", id}, {"revision", 1}});
        // Read back from the server because callers need the line ids and the revision after
        // approval.
        return stored(id);
    }
    // A lotted product opened in a new warehouse of the branch with lots {code, quantity}.
    std::string openLots(const char *productId, const char *branch, const Json &lots)
    {
        const std::string wh = command("warehouse.create", Json{{"name", branch}, {"branchId", branch}})["id"];
        // An empty list of lots is allowed: the product becomes lotted in this warehouse with
        // nothing in it yet.
        command("inventory.open", Json{{"productId", productId}, {"warehouseId", wh}, {"lines", lots}});
        return wh;
    }
    // Gives the first balance with that lot code in whichever warehouse it lies, or a null value
    // when there is none. Use codes that are unique within a test.
    Json balanceOf(const std::string &lotCode)
    {
        for (const Json &b : storedOf("balance"))
            if (b["lotCode"] == lotCode)
                return b;
        return Json();
    }
    ui::PurchasingFlows flows(ui::PurchasingModel &model)
    {
        return {screen.get(), &model, shop, &clock, {}, finance.code()};
    }
    // Lets the dialog that closed go and the next one open.
    void step()
    {
        // Dialogs in a flow share object names such as purchaseSave. The closed one has to be
        // deleted before the next lookup, or a search by name could find the old widget.
        testsupport::spin();
        uitest::flushDeletes();
        testsupport::spin();
    }
    QString field(const std::string &key)
    {
        auto *edit = root->findChild<QLineEdit *>(QStringLiteral("purchaseField_") + QString::fromStdString(key));
        // The marker keeps a field that does not exist apart from one that is empty.
        return edit ? edit->text() : QStringLiteral("<missing>");
    }
    void fill(const std::string &key, const QString &text)
    {
        auto *edit = root->findChild<QLineEdit *>(QStringLiteral("purchaseField_") + QString::fromStdString(key));
        // A fatal assertion in a helper leaves only the helper; the test goes on, so later
        // failures may follow from this one.
        ASSERT_TRUE(edit) << key;
        edit->setText(text);
    }
    void save()
    {
        press("purchaseSave");
        step();
    }
    void pick(const std::string &key)
    {
        auto *choice = root->findChild<QPushButton *>(QStringLiteral("purchaseChoice_") + QString::fromStdString(key));
        ASSERT_TRUE(choice) << key;
        choice->click();
        step();
    }
    bool offered(const std::string &key) const
    {
        return root->findChild<QPushButton *>(QStringLiteral("purchaseChoice_") + QString::fromStdString(key)) != nullptr;
    }

    std::string supplier, other;
};

TEST_F(SettlementFlows, ReceivingAsksOneWarehouseAndLotsOnlyForLottedLinesThenMovesTheCost)
{
    product("rice", "Rice", 10, 100);
    product("milk", "Milk", 0, 0);
    // Opening milk without lots makes it the lotted line of the order, while rice stays unlotted.
    const std::string wh = openLots("milk", "main", Json::array());
    const Json order = approvedOrder(Json::array({Json{{"productId", "rice"}, {"quantity", 10}, {"unitCost", 200}, {"name", "Rice"}},
                                                  Json{{"productId", "milk"}, {"quantity", 5}, {"unitCost", 50}, {"name", "Milk"}}}));
    const std::string riceLine = order["lines"][0]["lineId"], milkLine = order["lines"][1]["lineId"];
    ui::PurchasingModel &model = openScreen();

    auto task = ui::receiveOrder(flows(model), order);
    step();
    EXPECT_EQ(field(riceLine), QStringLiteral("0"));
    fill(riceLine, QStringLiteral("10"));
    // Quantities start at 0, so both lines are filled in to be received.
    fill(milkLine, QStringLiteral("5"));
    save();
    EXPECT_EQ(labelText("purchaseDialogTitle"), QStringLiteral("ຄັງຮັບສິນຄ້າ"));
    pick(wh);
    EXPECT_EQ(labelText("purchaseDialogTitle"), QStringLiteral("ລັອດ: Milk")); // once: rice is not lotted
    // The spaces are meant to be trimmed: the balance is looked up below as L-1.
    fill("lotCode", QStringLiteral(" L-1 "));
    // The last dialog is filled but not saved, so the cost must still be the old one.
    EXPECT_EQ(shop->catalogue().productById(QStringLiteral("rice"), testmoney::lak)->cost.perUnit(), 100);
    save();
    testsupport::run(std::move(task));

    const std::vector<Json> receipts = storedOf("receipt");
    ASSERT_EQ(receipts.size(), 1u);
    EXPECT_EQ(receipts[0]["warehouseId"], wh);
    EXPECT_FALSE(receipts[0]["lines"][0].contains("lotId"));
    EXPECT_TRUE(receipts[0]["lines"][1].contains("lotId"));
    const Json lot = balanceOf("L-1");
    EXPECT_EQ(lot["quantity"], 5);
    EXPECT_EQ(lot["expiry"], ""); // left empty
    // The average over 10 on hand and 10 received: (1000 + 2000) / 20 = 150.
    EXPECT_EQ(shop->catalogue().productById(QStringLiteral("rice"), testmoney::lak)->cost.perUnit(),
            150); // 10 at 100 and 10 at 200
}

TEST_F(SettlementFlows, ARefusedReceiptMovesNoCost)
{
    // (A negative cannot be typed: the number field drops the sign; the rule is tested in core.)
    product("rice", "Rice", 10, 100);
    const Json order = approvedOrder(Json::array({Json{{"productId", "rice"}, {"quantity", 10}, {"unitCost", 200}, {"name", "Rice"}}}));
    const std::string line = order["lines"][0]["lineId"];
    ui::PurchasingModel &model = openScreen();

    // Closed after the screen has loaded, so the flow works from an order that still looks
    // approved and carries an old revision. The refusal has to come from the server.
    command("po.close", Json{{"id", order["id"]}, {"revision", order["revision"]}}); // behind the screen's back
    auto refused = ui::receiveOrder(flows(model), order);
    step();
    fill(line, QStringLiteral("1,0"));
    save();
    testsupport::run(std::move(refused));
    EXPECT_TRUE(storedOf("receipt").empty());
    // Receiving 10 at 200 would have moved the cost; it stays at 100 because the receipt was not
    // accepted.
    EXPECT_EQ(shop->catalogue().productById(QStringLiteral("rice"), testmoney::lak)->cost.perUnit(), 100);
}

TEST_F(SettlementFlows, TransferLossAsksItsReasonAfterTheQuantitiesReceiveDoesNot)
{
    product("milk", "Milk", 0, 0);
    const std::string from = openLots("milk", "main", Json::array({Json{{"code", "A"}, {"quantity", 10}}}));
    const std::string to = command("warehouse.create", Json{{"name", "Town"}, {"branchId", "town"}})["id"];
    // The server assigns the lot's id, so it is read back through the balance; the transfer and
    // its quantity fields are keyed by it.
    const std::string lotId = balanceOf("A")["lotId"];
    const std::string tr = command("transfer.create", Json{{"fromId", from}, {"toId", to}, {"lines", Json::array({Json{{"lotId", lotId}, {"quantity", 6}}})}})["id"];
    // Dispatched first because loss and receipt are recorded against goods that have left the
    // source.
    command("transfer.dispatch", Json{{"id", tr}, {"revision", 1}});
    ui::PurchasingModel &model = openScreen();

    // The last argument turns the flow into a loss confirmation; the receive call further down
    // leaves it out.
    auto loss = ui::receiveTransfer(flows(model), stored(tr), false, true);
    step();
    EXPECT_EQ(labelText("purchaseDialogTitle"), QStringLiteral("ຢືນຢັນສູນເສຍລະຫວ່າງໂອນ"));
    fill(lotId, QStringLiteral("2"));
    save();
    EXPECT_EQ(labelText("purchaseDialogTitle"), QStringLiteral("ເຫດຜົນອະນຸມັດສູນເສຍ"));
    fill("reason", QStringLiteral("broken"));
    save();
    testsupport::run(std::move(loss));
    EXPECT_EQ(stored(tr)["lines"][0]["lost"], 2);

    // The transfer is read again because recording the loss changed it.
    auto receive = ui::receiveTransfer(flows(model), stored(tr), false);
    step();
    fill(lotId, QStringLiteral("3"));
    save();
    testsupport::run(std::move(receive)); // no reason asked: the quantities were the last step
    const Json after = stored(tr);
    EXPECT_EQ(after["lines"][0]["received"], 3);
    // Of the 6 sent, 2 are lost and 3 received; the 1 still outstanding keeps the transfer
    // partial.
    EXPECT_EQ(after["status"], "partial");
}

TEST_F(SettlementFlows, InvoiceKeepsItsDaysInAYearAndQuickPayGoesStraightToTheOneBill)
{
    product("rice", "Rice", 0, 0);
    const Json order = approvedOrder(Json::array({Json{{"productId", "rice"}, {"quantity", 10}, {"unitCost", 100}, {"name", "Rice"}}}));
    // No warehouse is named: rice was never opened into lots.
    const std::string receipt =
            command("receipt.create", Json{{"poId", order["id"]}, {"revision", 2}, {"lines", Json::array({Json{{"lineId", order["lines"][0]["lineId"]}, {"quantity", 10}}})}})["id"];
    ui::PurchasingModel &model = openScreen();

    auto tooLong = ui::invoiceReceipt(flows(model), stored(receipt));
    step();
    EXPECT_EQ(field("days"), QStringLiteral("15")); // the supplier's terms
    fill("number", QStringLiteral("B-1"));
    // One day over the limit of 365. The flow ends with a message and stores nothing, and the
    // second run shows that 365 itself is accepted.
    fill("days", QStringLiteral("366"));
    save();
    testsupport::run(std::move(tooLong));
    EXPECT_EQ(barText(), QStringLiteral("ໃສ່ 0–365 ວັນ"));
    EXPECT_TRUE(storedOf("invoice").empty());

    auto billed = ui::invoiceReceipt(flows(model), stored(receipt));
    step();
    fill("number", QStringLiteral("B-1"));
    fill("days", QStringLiteral("365"));
    save();
    testsupport::run(std::move(billed));
    ASSERT_EQ(storedOf("invoice").size(), 1u);
    const Json invoice = storedOf("invoice")[0];
    // Due 365 days of 86,400,000 ms after now. The LL suffix matters, as the product of about 31.5
    // billion does not fit in 32 bits.
    EXPECT_EQ(invoice["dueMs"], clock.nowMs() + 365LL * 86'400'000);

    // Mill has no bills, so the flow ends without a dialog and there is nothing to step through.
    auto none = ui::quickPay(flows(model), QString::fromStdString(other));
    testsupport::run(std::move(none));
    EXPECT_EQ(barText(), QStringLiteral("ບໍ່ມີໜີ້ຄ້າງ ✓")); // though Farm owes

    // Farm has a single open bill of 10 x 100 = 1000, so the flow skips the choice of bill and
    // offers the whole balance.
    auto pay = ui::quickPay(flows(model), QString::fromStdString(supplier));
    step();
    EXPECT_EQ(labelText("purchaseDialogTitle"), QStringLiteral("ບັນທຶກການໂອນຈ່າຍ")); // no choice first
    EXPECT_EQ(field("amount"), QStringLiteral("1,000")); // the balance, grouped as the field groups typing
    fill("amount", QStringLiteral("600"));
    fill("reference", QStringLiteral("T-1"));
    save();
    testsupport::run(std::move(pay));
    // Paying less than the balance is accepted: 600 of 1,000 is recorded on the bill.
    EXPECT_EQ(stored(invoice["id"])["paid"], 600);
}

TEST_F(SettlementFlows, ReturnOfALottedLineOffersOnlyItsLotThenTheCreditNamesTheBill)
{
    product("milk", "Milk", 0, 0);
    // Lot A comes from the opening and lot C from the receipt below, so the warehouse holds two
    // lots of the same product.
    const std::string wh = openLots("milk", "main", Json::array({Json{{"code", "A"}, {"quantity", 10}}}));
    const Json order = approvedOrder(Json::array({Json{{"productId", "milk"}, {"quantity", 4}, {"unitCost", 100}, {"name", "Milk"}}}));
    const std::string receipt = command("receipt.create", Json{{"poId", order["id"]},
                                                               {"revision", 2},
                                                               {"warehouseId", wh},
                                                               {"lines", Json::array({Json{{"lineId", order["lines"][0]["lineId"]}, {"quantity", 4}, {"lotCode", "C"}, {"expiry", ""}}})}})["id"];
    // Billed before the return, so that the credit has an invoice to be set against.
    const std::string invoice = command("invoice.create", Json{{"receiptId", receipt}, {"revision", 1}, {"number", "B-9"}, {"dueMs", 0}})["id"];
    ui::PurchasingModel &model = openScreen();
    const Json receiptRecord = stored(receipt);

    auto allZero = ui::returnGoods(flows(model), receiptRecord);
    step();
    // Only the reason is filled in; with the quantities left at zero the return is refused.
    fill("reason", QStringLiteral("bad"));
    save();
    testsupport::run(std::move(allZero));
    EXPECT_EQ(barText(), QStringLiteral("ໃສ່ຈຳນວນຄືນທີ່ຖືກຕ້ອງ"));

    auto giveBack = ui::returnGoods(flows(model), receiptRecord);
    step();
    fill(receiptRecord["lines"][0]["lineId"], QStringLiteral("2"));
    fill("reason", QStringLiteral("bad"));
    save();
    // The choices are keyed by the balance's id, not by the lot's.
    EXPECT_TRUE(offered(balanceOf("C")["id"]));
    EXPECT_FALSE(offered(balanceOf("A")["id"])); // another lot of the product
    pick(balanceOf("C")["id"]);
    testsupport::run(std::move(giveBack));
    ASSERT_EQ(storedOf("return").size(), 1u);
    const Json ret = storedOf("return")[0];
    EXPECT_EQ(ret["lines"][0]["quantity"], 2);
    // Lot C received 4 and gives back 2, so 2 remain.
    EXPECT_EQ(balanceOf("C")["quantity"], 2);

    auto credit = ui::creditReturn(flows(model), ret);
    step();
    fill("number", QStringLiteral("CN-1"));
    save();
    testsupport::run(std::move(credit));
    ASSERT_EQ(storedOf("credit").size(), 1u);
    // The test enters only a credit number; the flow finds the bill from the return itself.
    EXPECT_EQ(storedOf("credit")[0]["invoiceId"], invoice);
    // Two returned at the order's unit cost of 100 make a credit of 200.
    EXPECT_EQ(stored(invoice)["credited"], 200);
}

} // namespace
