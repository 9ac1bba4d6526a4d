// The documents and suppliers tabs on records from the stand-in: groups, search, rows, the
// supplier form and archive through the server, and the ledger's narrow layout.

#include "ui/purchasing/purchasing_fixture.h"

#include <QAction>
#include <QLabel>

namespace {

using base::Json;

// Adds row reading, searching and waiting to the purchasing fixture. The tests seed records with
// command(), open a tab with showTab(), work the widgets by object name and then compare either
// the widgets or the stored records.
class TabViewsUi : public uitest::PurchasingUiTest
{
protected:
    // The id is what follows "docRow_" in the object name, whose length is the 7 passed to mid():
    // "docRow_p1" yields "p1". Visibility is asked relative to the screen, so a row hidden inside
    // it is left out even though it still exists as a child.
    QStringList rowIds() const
    {
        QStringList out;
        for (QPushButton *b : screen->findChildren<QPushButton *>())
            if (b->objectName().startsWith(QLatin1String("docRow_")) && b->isVisibleTo(screen.get()))
                out << b->objectName().mid(7);
        return out;
    }
    void search(const QString &text)
    {
        part<QLineEdit>(QStringLiteral("purchasingSearch"))->setText(text);
        testsupport::spin();
    }
    // Waits for the model to have loaded a record for which `done` holds.
    void reloadAndWait(ui::PurchasingModel &model, const std::function<bool(const Json &)> &done)
    {
        // A timeout is recorded with EXPECT, so the calling test runs on and its later checks may
        // fail as well.
        EXPECT_TRUE(testsupport::spinUntil(
                [&] {
                    // While the model is busy a matching record does not end the wait, so the test
                    // goes on from a finished load.
                    if (model.busy())
                        return false;
                    // With no supplier loaded `done` is not called at all. A predicate that
                    // returns true for anything therefore means "at least one supplier has
                    // arrived".
                    for (const Json &r : model.records().of(QStringLiteral("supplier")))
                        if (done(r))
                            return true;
                    return false;
                },
                10000));
        // One more turn of the event loop lets the widgets catch up with the records before they
        // are read.
        testsupport::spin();
    }
};

TEST_F(TabViewsUi, DocumentsByGroupAndSearchWithStruckReversals)
{
    const std::string farm = command("supplier.create", Json{{"name", "Farm"}, {"creditDays", 0}})["id"];
    const std::string mill = command("supplier.create", Json{{"name", "Mill"}, {"creditDays", 0}})["id"];
    product("rice", "Rice", 0, 0);
    // Nothing is paid here, so the purchase adds no payment of its own to the payment group
    // counted below.
    const Json quick = command("purchase.quick", Json{{"supplierId", mill},
                                                      {"lines", Json::array({Json{{"productId", "rice"}, {"quantity", 1}, {"unitCost", 500}}})},
                                                      {"payAmount", 0}, {"dueMs", 0}, {"number", "BILL-2024-77"}, {"reference", ""}});
    // The loop keeps the last invoice it meets, which is enough because this single purchase is
    // the source of the stored invoices.
    std::string invoice;
    for (const Json &r : storedOf("invoice"))
        invoice = r["id"];
    // The payment names the invoice's revision as stored at that moment, while the reversal passes
    // 1 for the payment just created.
    const std::string pay = command("payment.create", Json{{"invoiceId", invoice}, {"revision", stored(invoice)["revision"]}, {"amount", 200}, {"reference", "T1"}})["id"];
    command("payment.reverse", Json{{"id", pay}, {"revision", 1}, {"reason", "wrong"}});
    const std::string po = command("po.create", Json{{"supplierId", farm}, {"lines", Json::array({Json{{"productId", "rice"}, {"quantity", 2}, {"unitCost", 5}}})}})["id"];
    ui::PurchasingModel &model = showTab("docs");

    EXPECT_TRUE(part<QPushButton>(QStringLiteral("docsNewOrder"))->isEnabled());
    part<QPushButton>(QStringLiteral("docsGroup_payment"))->click();
    testsupport::spin();
    const QStringList payments = rowIds();
    ASSERT_EQ(payments.size(), 2); // the payment and its reversal
    EXPECT_TRUE(payments.contains(QString::fromStdString(pay)));
    // The strike-out is checked on the original payment's row, found by its id, not on the row of
    // the reversal.
    auto *payRow = part<QPushButton>(QStringLiteral("docRow_") + QString::fromStdString(pay));
    EXPECT_TRUE(payRow->findChild<QLabel *>(QStringLiteral("docRowTitle"))->font().strikeOut());
    EXPECT_TRUE(payRow->findChild<QLabel *>(QStringLiteral("docRowAmount")));

    // Back to the whole list first, since the searches below look for an invoice and an order,
    // which the payment group would hide. "2024-7" sits in the middle of BILL-2024-77, so a match
    // need not start at the beginning of the number.
    part<QPushButton>(QStringLiteral("docsGroup_all"))->click();
    search(QStringLiteral("2024-7"));
    EXPECT_EQ(rowIds(), QStringList{QString::fromStdString(invoice)});
    // Spaces and case are dropped: " FARM " becomes the query "farm". It finds the order through
    // its supplier's name; the invoice and payments belong to Mill.
    search(QStringLiteral(" FARM "));
    EXPECT_EQ(rowIds(), QStringList{QString::fromStdString(po)});
    EXPECT_EQ(model.query(), QStringLiteral("farm"));
    search(QStringLiteral("nothing like it"));
    EXPECT_TRUE(part(QStringLiteral("docsEmpty")));

    // A new search field shows the query the lists are filtered by.
    search(QStringLiteral("Mill"));
    model.setTab(QStringLiteral("home"));
    model.setTab(QStringLiteral("docs"));
    testsupport::spin();
    // The field comes back with the normalised "mill", not with "Mill" as it was typed.
    EXPECT_EQ(part<QLineEdit>(QStringLiteral("purchasingSearch"))->text(), QStringLiteral("mill"));
    (void)quick;
}

// An order needs a supplier to go to, so with an empty store the button is disabled; the test
// above sees it enabled once two suppliers exist.
TEST_F(TabViewsUi, NoSupplierNoOrder)
{
    showTab("docs");
    EXPECT_FALSE(part<QPushButton>(QStringLiteral("docsNewOrder"))->isEnabled());
    EXPECT_TRUE(part(QStringLiteral("docsEmpty")));
}

// One supplier goes through its whole life, and each step builds on the record the step before
// left: created, edited to revision 2, then archived.
TEST_F(TabViewsUi, SupplierIsCreatedEditedAndArchivedThroughTheServer)
{
    ui::PurchasingModel &model = showTab("suppliers");
    EXPECT_TRUE(part(QStringLiteral("suppliersEmpty")));
    part<QPushButton>(QStringLiteral("suppliersAdd"))->click();
    testsupport::spin();
    type("purchaseField_name", QStringLiteral(" Farm "));
    type("purchaseField_phone", QStringLiteral("020 5555"));
    press("purchaseSave");
    // The list was empty before the save, so the first supplier to appear must be the new one.
    reloadAndWait(model, [](const Json &) { return true; });
    const std::vector<Json> suppliers = storedOf("supplier");
    ASSERT_EQ(suppliers.size(), 1u);
    const std::string id = suppliers[0]["id"];
    // The name was typed with spaces around it and is stored trimmed; the credit days were left
    // untouched and are stored as 0.
    EXPECT_EQ(suppliers[0]["name"], "Farm");
    EXPECT_EQ(suppliers[0]["creditDays"], 0);

    auto *card = part<QPushButton>(QStringLiteral("supplierCard_") + QString::fromStdString(id));
    ASSERT_TRUE(card);
    card->click();
    testsupport::spin();
    EXPECT_EQ(part<QLabel>(QStringLiteral("ledgerName"))->text(), QStringLiteral("Farm"));
    EXPECT_EQ(ui::plainText(part<QLabel>(QStringLiteral("ledgerDebt"))), QStringLiteral("ບໍ່ມີໜີ້ຄ້າງ ✓"));
    part<QAction>(QStringLiteral("ledger_edit"))->trigger();
    testsupport::spin();
    EXPECT_EQ(find<QLineEdit>("purchaseField_phone")->text(), QStringLiteral("020 5555"));
    // The grouping comma is accepted on input, and the number 1000 is stored.
    type("purchaseField_creditDays", QStringLiteral("1,000"));
    press("purchaseSave");
    // The supplier is already loaded from before the edit, so the wait must ask for the new
    // revision. A predicate that took any record could end on the old one.
    reloadAndWait(model, [](const Json &r) { return r["revision"] == 2; });
    EXPECT_EQ(stored(id)["creditDays"], 1000);
    EXPECT_EQ(stored(id)["revision"], 2);
    EXPECT_TRUE(ui::plainText(part<QLabel>(QStringLiteral("ledgerInfo"))).contains(QStringLiteral("ຈ່າຍພາຍໃນ 1000 ມື້")));

    part<QAction>(QStringLiteral("ledger_archive"))->trigger();
    testsupport::spin();
    press("purchaseConfirm");
    reloadAndWait(model, [](const Json &r) { return r["active"] == false; });
    EXPECT_EQ(stored(id)["active"], false);
    EXPECT_TRUE(part<QAction>(QStringLiteral("ledger_edit")));
    EXPECT_FALSE(part<QAction>(QStringLiteral("ledger_archive"))); // no way back to active
    EXPECT_FALSE(part<QPushButton>(QStringLiteral("ledgerBuy"))->isEnabled());
    EXPECT_FALSE(part<QPushButton>(QStringLiteral("ledgerOrder"))->isEnabled());
    EXPECT_FALSE(part<QPushButton>(QStringLiteral("ledgerPay"))->isEnabled()); // owes nothing
}

// Archiving stops new purchases but not the settling of old ones: the supplier owes 500, so paying
// stays enabled while buying is disabled.
TEST_F(TabViewsUi, ArchivedSupplierStillPaysItsDebtAndNarrowShowsTheLedgerAlone)
{
    const std::string id = command("supplier.create", Json{{"name", "Old"}, {"creditDays", 0}})["id"];
    product("rice", "Rice", 0, 0);
    command("purchase.quick", Json{{"supplierId", id},
                                   {"lines", Json::array({Json{{"productId", "rice"}, {"quantity", 1}, {"unitCost", 500}}})},
                                   {"payAmount", 0}, {"dueMs", 0}, {"number", ""}, {"reference", ""}});
    // Revision 1 dates from the supplier's creation; the purchase booked in between is not
    // expected to have raised it.
    command("supplier.archive", Json{{"id", id}, {"revision", 1}});
    ui::PurchasingModel &model = showTab("suppliers");
    part<QPushButton>(QStringLiteral("supplierCard_") + QString::fromStdString(id))->click();
    testsupport::spin();
    // At the starting width the list and the ledger stand side by side, so there is no need for a
    // back button.
    EXPECT_TRUE(part(QStringLiteral("suppliersList")));
    ASSERT_TRUE(part<QPushButton>(QStringLiteral("ledgerPay")));
    EXPECT_TRUE(part<QPushButton>(QStringLiteral("ledgerPay"))->isEnabled());
    EXPECT_FALSE(part<QPushButton>(QStringLiteral("ledgerBuy"))->isEnabled());
    EXPECT_FALSE(part(QStringLiteral("ledgerBack")));
    EXPECT_FALSE(part<QLabel>(QStringLiteral("ledgerEmpty")));

    // 899 is narrow enough for the ledger to replace the list, which is when the back button
    // appears.
    screen->resize(899, 800);
    testsupport::spin();
    testsupport::spin();
    EXPECT_FALSE(part(QStringLiteral("suppliersList")));
    ASSERT_TRUE(part<QPushButton>(QStringLiteral("ledgerBack")));
    EXPECT_EQ(part<QPushButton>(QStringLiteral("ledgerBack"))->text(), QStringLiteral("ຜູ້ສະໜອງທັງໝົດ"));
    part<QPushButton>(QStringLiteral("ledgerBack"))->click();
    testsupport::spin();
    // The width has not changed, so the list returns because going back cleared the selection.
    EXPECT_TRUE(part(QStringLiteral("suppliersList")));
    EXPECT_FALSE(model.selectedSupplier());
}

} // namespace
