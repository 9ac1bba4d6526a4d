// The quick purchase and the purchase order form, driven by object name against the
// stand-in server on a real store.

#include "ui/purchasing/purchase_forms_ui.h"
#include "support/money_values.h"
#include "ui/purchasing/purchasing_fixture.h"

#include <QScrollArea>

namespace {

using base::Json;

// Drives the quick purchase dialog and the purchase order form through their widgets, then checks
// the store's catalogue and the records the model holds. The set-up leaves one archived and one
// active supplier on the server. Tests add their products and orders before opening the screen, so
// the first load already has them. Each form is a task: the test starts it, spins the event loop
// until the dialog exists, types and presses, then runs the task to its end before reading what
// was saved.
class PurchaseFormsUi : public uitest::PurchasingUiTest
{
protected:
    void SetUp() override
    {
        PurchasingUiTest::SetUp();
        inactive = command("supplier.create", Json{{"name", "Old"}, {"creditDays", 0}})["id"];
        // Revision 1 is what a newly created record carries, so the archive has to follow the
        // create with no other change between them.
        command("supplier.archive", Json{{"id", inactive}, {"revision", 1}});
        active = command("supplier.create", Json{{"name", "Farm"}, {"creditDays", 15}})["id"];
    }

    std::string inactive, active;
};

TEST_F(PurchaseFormsUi, QuickPurchaseOffersWhatCanBeBoughtChecksLinesAndUpdatesCostsAfterAcceptance)
{
    product("rice", "Rice", 10, 100);
    product("untracked", "Service", 0, 0, false);
    // Built by hand because product() sets a price of 1000 and no ingredient flag. An unpriced
    // ingredient must still be offered for buying, while the untracked service must not.
    core::Product milk(QStringLiteral("milk"), QStringLiteral("Milk"), testmoney::kip(0), QString(), QString());
    milk.trackStock = true;
    milk.isIngredient = true;
    shop->catalogue().saveProduct(milk);
    ui::PurchasingModel &model = openScreen();
    // The archived supplier is passed as the one to preselect; the form must fall back to the
    // active one, whose 15 credit days then fill the days field.
    auto task = ui::quickPurchase(screen.get(), &model, shop, &clock, QString::fromStdString(inactive));
    testsupport::spin();
    ASSERT_TRUE(find("quickPurchaseDialog"));
    EXPECT_EQ(find<QComboBox>("purchaseSupplier")->currentData().toString(), QString::fromStdString(active));
    // Milk comes before rice although rice was saved first. The index 1 chosen below relies on
    // this order.
    EXPECT_EQ(comboKeys("purchaseProduct"), (QStringList{QStringLiteral("milk"), QStringLiteral("rice")}));
    EXPECT_EQ(find<QLineEdit>("quickDays")->text(), QStringLiteral("15"));

    find<QComboBox>("purchaseProduct")->setCurrentIndex(1);
    EXPECT_EQ(find<QLineEdit>("purchaseUnitCost")->text(), QStringLiteral("100"));
    // "1.5" never reaches the form: the number field's formatter takes no decimal point (the
    // rule itself is tested with the form's core).
    for (const char *bad : {"0", ""}) {
        type("purchaseQuantity", QString::fromLatin1(bad));
        press("purchaseAddLine");
        EXPECT_EQ(labelText("purchaseError"), QStringLiteral("ກວດຈຳນວນ ແລະລາຄາ")) << bad;
    }
    type("purchaseQuantity", QStringLiteral("10"));
    type("purchaseUnitCost", QStringLiteral("200"));
    press("purchaseAddLine");
    EXPECT_TRUE(find("purchaseLine_rice"));
    // Rice is already a line, so this press is refused and adds nothing; the total stays 10 x 200
    // = 2000.
    press("purchaseAddLine");
    EXPECT_EQ(labelText("purchaseError"), QStringLiteral("ສິນຄ້ານີ້ມີໃນລາຍການແລ້ວ"));
    // Adding a line leaves the catalogue alone: the cost is still 100 while the dialog is open.
    EXPECT_EQ(shop->catalogue().productById(QStringLiteral("rice"), testmoney::lak)->cost.perUnit(), 100);
    press("purchaseSave");
    testsupport::run(std::move(task));

    // The new cost is the average over old and new stock: (10 x 100 + 10 x 200) / 20 = 150.
    EXPECT_EQ(shop->catalogue().productById(QStringLiteral("rice"), testmoney::lak)->cost.perUnit(),
            150); // written after the server took it
    // Counted because the checks inside the loop would pass unnoticed on an empty list.
    int invoices = 0;
    for (const Json &r : model.records().of(QStringLiteral("invoice"))) {
        ++invoices;
        EXPECT_EQ(r["total"], 2000);
        // No payment mode was pressed, so the purchase is saved as paid in full.
        EXPECT_EQ(r["paid"], 2000);
    }
    EXPECT_EQ(invoices, 1);
}

TEST_F(PurchaseFormsUi, OrderFormEditsADraftKeepingItsLines)
{
    product("rice", "Rice", 0, 0);
    product("beans", "Beans", 0, 0);
    command("supplier.update", Json{{"id", active}, {"revision", 1}, {"name", "Farm"}, {"creditDays", 15}});
    const std::string other = command("supplier.create", Json{{"name", "Second"}, {"creditDays", 0}})["id"];
    const std::string po = command("po.create", Json{{"supplierId", other},
                                                     {"lines", Json::array({Json{{"productId", "rice"}, {"quantity", 2}, {"unitCost", 50}, {"name", "Rice"}}})}})["id"];
    // Archived only once the draft refers to it, so the form opens on an order whose supplier can
    // no longer be chosen and selects the active one instead.
    command("supplier.archive", Json{{"id", other}, {"revision", 1}});
    ui::PurchasingModel &model = openScreen();
    auto task = ui::purchaseOrderForm(screen.get(), &model, shop, QString::fromStdString(po), std::nullopt);
    testsupport::spin();
    ASSERT_TRUE(find("purchaseOrderDialog"));
    EXPECT_EQ(find<QComboBox>("purchaseSupplier")->currentData().toString(), QString::fromStdString(active));
    EXPECT_TRUE(find("purchaseLine_rice"));
    auto *products = find<QComboBox>("purchaseProduct");
    // Looked up by product id, so the test does not depend on the order of the list.
    products->setCurrentIndex(products->findData(QStringLiteral("rice")));
    press("purchaseAddLine"); // rice is on the order already
    EXPECT_EQ(labelText("purchaseError"), QStringLiteral("ສິນຄ້າຊ້ຳ"));
    products->setCurrentIndex(products->findData(QStringLiteral("beans")));
    type("purchaseQuantity", QStringLiteral("0"));
    press("purchaseAddLine");
    EXPECT_EQ(labelText("purchaseError"), QStringLiteral("ກວດຈຳນວນ ແລະ ລາຄາ"));
    // Only the quantity changes after the refusal, which shows that the zero was its cause and not
    // the unit cost the form filled in.
    type("purchaseQuantity", QStringLiteral("3"));
    press("purchaseAddLine");
    press("purchaseSave");
    testsupport::run(std::move(task));
    for (const Json &r : model.records().of(QStringLiteral("po"))) {
        EXPECT_EQ(r["supplierId"], active);
        // The draft was created at revision 1, so 2 means that this order was edited once.
        EXPECT_EQ(r["revision"], 2);
        ASSERT_EQ(r["lines"].size(), 2u);
        EXPECT_EQ(r["lines"][0]["name"], "Rice");
        EXPECT_EQ(r["lines"][1]["productId"], "beans");
        EXPECT_EQ(r["note"], "");
    }
}

} // namespace

namespace {

TEST_F(PurchaseFormsUi, SavingWithTheLineFilledButNotAddedTakesItAndRefusalsStayInView)
{
    product("rice", "Rice", 0, 120);
    ui::PurchasingModel &model = openScreen();
    root->resize(1024, 600);
    testsupport::spin();
    // A quick purchase in part payment with too much paid: the refusal is in view without
    // scrolling the long form.
    auto quick = ui::quickPurchase(screen.get(), &model, shop, &clock, std::nullopt);
    testsupport::spin();
    ASSERT_TRUE(find("quickPurchaseDialog"));
    // The unit cost is left as filled from the product, so the line is worth 5 x 120 = 600, far
    // below the 999,999 typed as paid.
    type("purchaseQuantity", QStringLiteral("5"));
    press("quickMode_part");
    type("quickPaid", QStringLiteral("999,999"));
    press("purchaseSave");
    ASSERT_TRUE(find("purchaseLine_rice")) << "the filled line was taken";
    auto *error = find<QWidget>("purchaseError");
    ASSERT_TRUE(error && error->isVisibleTo(root.get()));
    EXPECT_TRUE(labelText("purchaseError").startsWith(QStringLiteral("ຍອດຈ່າຍຕ້ອງຢູ່ລະຫວ່າງ 0 ຫາ ")));
    // Mapped to the root's coordinates because a widget's own position is relative to its parent;
    // the whole label has to fit in the 600 high window.
    const QRect at(error->mapTo(root.get(), QPoint(0, 0)), error->size());
    EXPECT_TRUE(root->rect().contains(at)) << at.y() << " of " << root->height();
    auto *body = find<QScrollArea>("purchaseDialogBody");
    ASSERT_TRUE(body);
    EXPECT_FALSE(body->widget()->isAncestorOf(error)) << "the refusal is not in the scrolled part";
    // The dialog stayed open after the refusal and kept the line it had taken. Saving again must
    // not take it twice: the total is 600, not 1200.
    press("quickMode_full");
    press("purchaseSave");
    testsupport::run(std::move(quick));
    int invoices = 0;
    for (const Json &r : model.records().of(QStringLiteral("invoice"))) {
        ++invoices;
        EXPECT_EQ(r["total"], 600);
    }
    EXPECT_EQ(invoices, 1);

    // An order whose only line was filled in and never added is saved with it.
    auto order = ui::purchaseOrderForm(screen.get(), &model, shop, std::nullopt, std::nullopt);
    testsupport::spin();
    ASSERT_TRUE(find("purchaseOrderDialog"));
    type("purchaseQuantity", QStringLiteral("4"));
    type("purchaseUnitCost", QStringLiteral("100"));
    press("purchaseSave");
    testsupport::run(std::move(order));
    int orders = 0;
    for (const Json &r : model.records().of(QStringLiteral("po"))) {
        ++orders;
        ASSERT_EQ(r["lines"].size(), 1u);
        EXPECT_EQ(r["lines"][0]["productId"], "rice");
        EXPECT_EQ(r["lines"][0]["quantity"], 4);
    }
    EXPECT_EQ(orders, 1);
}

} // namespace
