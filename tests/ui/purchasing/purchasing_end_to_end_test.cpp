// Branch stock end to end on a store that syncs with the stand-in server, driven through the
// purchasing screen: this device bound to its warehouse from the warehouse's card, its stock
// opened into a lot, then a transfer reserved, dispatched and received, with the counter's
// stock read from the store after each pull.

#include "data/sync/sync_links.h"
#include "support/money_values.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/purchasing/document_card.h"
#include "ui/purchasing/purchasing_fixture.h"
#include "ui/purchasing/settlement_flows.h"
#include "ui/purchasing/stock_flows.h"

#include <QLabel>

namespace {

using base::Json;

class PurchasingEndToEnd : public uitest::PurchasingUiTest
{
protected:
    void SetUp() override
    {
        PurchasingUiTest::SetUp();
        // The store of a real till: its pushes and pulls go to the stand-in.
        repo.reset();
        repo = testsupport::run(data::PosRepository::open({&clock, &random, nullptr, data::serverSyncLinks(clock)},
                                                          dir.filePath(QStringLiteral("till.db"))));
        shop = &repo->forShop(owner.shopId);
        shop->configureSync(server.baseUrl(), owner.token);
    }
    void TearDown() override
    {
        screen.reset();
        testsupport::spin();
        if (shop)
            shop->stopSync();
        PurchasingUiTest::TearDown();
    }
    void step()
    {
        testsupport::spin();
        uitest::flushDeletes();
        testsupport::spin();
    }
    ui::PurchasingFlows flows() { return screen->flows(); }
    // The counter's stock of the product after a pull from the server.
    double counterStockAfterPull(const char *id)
    {
        testsupport::run(shop->pullNow());
        return shop->catalogue().productById(QString::fromLatin1(id), testmoney::lak)->stock;
    }
    // {quantity, reserved} of the lot in the warehouse; {-1, -1} when it holds none.
    std::pair<qint64, qint64> balance(const std::string &warehouse, const std::string &lotCode)
    {
        for (const Json &b : storedOf("balance"))
            if (b.value("warehouseId", std::string()) == warehouse && b.value("lotCode", std::string()) == lotCode)
                return {b.value("quantity", qint64(0)), b.value("reserved", qint64(0))};
        return {-1, -1};
    }
    // Runs a card's entry that asks "are you sure" and waits for the stored change.
    void confirmOnCard(const std::string &id, const char *button, const std::function<bool()> &done)
    {
        auto sheet = ui::openDocument(flows(), stored(id));
        step();
        auto *b = find<QPushButton>(button);
        ASSERT_TRUE(b) << button;
        ASSERT_TRUE(b->isEnabled()) << button;
        b->click();
        step();
        press("purchaseConfirm");
        EXPECT_TRUE(testsupport::spinUntil(done, 10000)) << button;
        EXPECT_TRUE(testsupport::spinUntil([&] { return !screen->model().busy(); }, 10000));
        step();
        // An entry that leaves the sheet open: close it as its back button would.
        for (QObject *o = find("documentCard"); o; o = o->parent())
            if (auto *dialog = qobject_cast<ui::ModalDialog *>(o)) {
                dialog->done(false);
                break;
            }
        testsupport::run(std::move(sheet));
    }
};

TEST_F(PurchasingEndToEnd, BindOpenPullThenReserveDispatchAndReceiveATransfer)
{
    core::Product glass(QStringLiteral("glass"), QStringLiteral("Glass"), testmoney::kip(100), QString(), QString());
    glass.trackStock = true;
    glass.stock = 12;
    glass.unit = QStringLiteral("ແກ້ວ");
    shop->catalogue().saveProduct(glass);
    testsupport::run(shop->syncNow());
    ASSERT_FALSE(shop->lastError()) << shop->lastError()->toStdString();
    const std::string main = command("warehouse.create", Json{{"name", "Main"}, {"branchId", "main"}})["id"];
    ui::PurchasingModel &model = showTab("stock");
    const QString device = shop->stockDeviceId();

    // Bind: the warehouse's card makes it this device's.
    confirmOnCard(main, "cardDeviceWarehouse", [&] {
        return model.records().deviceWarehouse(device) == QString::fromStdString(main);
    });

    // Open the 12 on hand into a lot of that warehouse; the counter keeps 12, not 24.
    auto opening = ui::openLots(flows());
    step();
    press("purchasePick_glass");
    step();
    EXPECT_TRUE(labelText("openInfo").contains(QStringLiteral("12 (ບໍ່ແມ່ນ 24)")));
    find<QLineEdit>("openLotCode")->setText(QStringLiteral("OPEN-1"));
    press("openConfirm");
    testsupport::run(std::move(opening));
    ASSERT_TRUE(testsupport::spinUntil([&] { return !model.busy(); }, 10000));
    EXPECT_EQ(balance(main, "OPEN-1"), std::make_pair(qint64(12), qint64(0)));
    EXPECT_EQ(shop->catalogue().productById(QStringLiteral("glass"), testmoney::lak)->stock, 12);
    EXPECT_EQ(counterStockAfterPull("glass"), 12);

    // Reserve: the goods are held at the source, which still has them; the destination has none.
    const std::string town = command("warehouse.create", Json{{"name", "Town"}, {"branchId", "town"}})["id"];
    testsupport::run(model.reload());
    step();
    std::string lotId;
    for (const Json &b : storedOf("balance"))
        lotId = b["lotId"];
    auto reserving = ui::createTransfer(flows());
    step();
    press(("purchaseChoice_" + main).c_str());
    step();
    press(("purchaseChoice_" + town).c_str());
    step();
    press(("purchaseChoice_" + lotId).c_str());
    step();
    type("purchaseField_quantity", QStringLiteral("5"));
    press("purchaseSave");
    testsupport::run(std::move(reserving));
    ASSERT_TRUE(testsupport::spinUntil([&] { return !model.busy(); }, 10000));
    ASSERT_EQ(storedOf("transfer").size(), 1u);
    const std::string transfer = storedOf("transfer")[0]["id"];
    EXPECT_EQ(stored(transfer)["status"], "reserved");
    EXPECT_EQ(balance(main, "OPEN-1"), std::make_pair(qint64(12), qint64(5)));
    EXPECT_EQ(balance(town, "OPEN-1").first, -1);
    EXPECT_EQ(counterStockAfterPull("glass"), 12);

    // Dispatch: the goods leave the source; the destination has nothing until it receives.
    confirmOnCard(transfer, "card_dispatch", [&] { return stored(transfer)["status"] == "transit"; });
    EXPECT_EQ(balance(main, "OPEN-1"), std::make_pair(qint64(7), qint64(0)));
    EXPECT_EQ(balance(town, "OPEN-1").first, -1);
    EXPECT_EQ(counterStockAfterPull("glass"), 7);

    // Receive at the destination: the town's warehouse holds the five; this device sells from
    // the main warehouse, so its counter stays at 7.
    auto receiving = ui::receiveTransfer(flows(), stored(transfer), false);
    step();
    auto *line = root->findChild<QLineEdit *>(QStringLiteral("purchaseField_") + QString::fromStdString(lotId));
    ASSERT_TRUE(line);
    line->setText(QStringLiteral("5"));
    press("purchaseSave");
    testsupport::run(std::move(receiving));
    ASSERT_TRUE(testsupport::spinUntil([&] { return !model.busy(); }, 10000));
    EXPECT_EQ(stored(transfer)["lines"][0]["received"], 5);
    EXPECT_EQ(balance(town, "OPEN-1"), std::make_pair(qint64(5), qint64(0)));
    EXPECT_EQ(balance(main, "OPEN-1"), std::make_pair(qint64(7), qint64(0)));
    EXPECT_EQ(counterStockAfterPull("glass"), 7);
}

} // namespace
