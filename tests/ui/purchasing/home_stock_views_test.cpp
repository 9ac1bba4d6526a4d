// The purchasing home and the branch stock tab on records from the stand-in: figures, tasks,
// tiles, the branch link, transfers, quick receive, the guide and opening stock into lots.

#include "ui/kit/theme/app_colors.h"
#include "support/money_values.h"
#include "ui/purchasing/home_stock_views.h"
#include "ui/purchasing/purchasing_fixture.h"
#include "ui/purchasing/stock_flows.h"

#include <QAction>
#include <QCalendarWidget>
#include <QIcon>
#include <QImage>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

namespace {

using base::Json;

// Checks the purchasing home and the stock tab against real stored records: a test seeds
// suppliers, bills, orders or warehouses by command, shows a tab, and compares labels, buttons and
// icons with what those records should give. Longer flows such as transfers and opening stock are
// started as coroutines, walked through dialog by dialog with step() between presses, then run to
// their end before the storage is examined. Commands go round the screen's model, so a test that
// sends one after the tab is shown reloads the model before relying on it.
constexpr qint64 kDayMs = 86'400'000;

class HomeStockUi : public uitest::PurchasingUiTest
{
protected:
    // A label that does not exist gives "<missing>" instead of a null dereference, so the
    // comparison fails with readable text and the test carries on.
    QString partText(const QString &name) const
    {
        auto *label = part<QLabel>(name);
        return label ? ui::plainText(label) : QStringLiteral("<missing>");
    }
    // A bill of the supplier for `amount`, due `days` from the test clock's now.
    void bill(const std::string &supplier, qint64 amount, qint64 days)
    {
        // Quantity 1 makes the unit cost the whole bill, and a payAmount of 0 leaves all of it
        // owed. A negative day count gives a bill already overdue: -2 puts the due time
        // 172,800,000 ms before the clock's now. The product "rice" is created by the tests before
        // they call this.
        command("purchase.quick", Json{{"supplierId", supplier},
                                       {"lines", Json::array({Json{{"productId", "rice"}, {"quantity", 1}, {"unitCost", amount}}})},
                                       {"payAmount", 0}, {"dueMs", clock.nowMs() + days * kDayMs}, {"number", ""}, {"reference", ""}});
    }
    ui::PurchasingFlows flows() { return screen->flows(); }
    // The deletes are flushed between two spins, so widgets dropped by the last action are gone
    // and new ones have been laid out before the next lookup by name.
    void step()
    {
        testsupport::spin();
        uitest::flushDeletes();
        testsupport::spin();
    }
};

TEST_F(HomeStockUi, EmptyHomeGuidesToTheFirstSupplierAndTheBranchLinkOpensStock)
{
    // Nothing has been stored yet, so the home has to show its empty texts and the first step, and
    // leave out the task count altogether.
    ui::PurchasingModel &model = showTab("home");
    EXPECT_EQ(partText(QStringLiteral("homeOwed")), QStringLiteral("ບໍ່ມີໜີ້ຄ້າງ"));
    EXPECT_TRUE(part(QStringLiteral("homeFirstStep")));
    EXPECT_FALSE(part(QStringLiteral("homeTaskCount")));
    EXPECT_EQ(partText(QStringLiteral("homeNoTasks")), QStringLiteral("ຍັງບໍ່ມີວຽກ — ເພີ່ມຜູ້ສະໜອງ ແລ້ວສັ່ງຊື້ເຄື່ອງ"));
    part<QPushButton>(QStringLiteral("homeBranchLink"))->click();
    step();
    EXPECT_EQ(model.tab(), QStringLiteral("stock"));
    EXPECT_EQ(model.section(), QStringLiteral("warehouse"));
    EXPECT_TRUE(part(QStringLiteral("stockView")));
    // A shop without branch documents still makes a warehouse for the main branch.
    auto making = ui::createWarehouse(flows());
    step();
    press("purchaseChoice_main");
    step();
    type("purchaseField_name", QStringLiteral("Main"));
    press("purchaseSave");
    // Runs the flow to its end, so the create command has been answered before the stored
    // warehouses are counted.
    testsupport::run(std::move(making));
    ASSERT_EQ(storedOf("warehouse").size(), 1u);
    EXPECT_EQ(storedOf("warehouse")[0]["branchId"], "main");
}

TEST_F(HomeStockUi, OwedOverdueAndDueSoonWithTasksInOrder)
{
    product("rice", "Rice", 0, 0);
    const std::string a = command("supplier.create", Json{{"name", "Farm"}, {"creditDays", 0}})["id"];
    bill(a, 500, -2);
    bill(a, 200, 3);
    showTab("home");
    // Both bills count as owed whatever their due date: 500 + 200 = 700. The pills below split the
    // same sum into 500 overdue and 200 due soon.
    EXPECT_EQ(
            partText(QStringLiteral("homeOwed")), core::purchasing::moneyText(700, finance.code()));
    EXPECT_TRUE(partText(QStringLiteral("homeOverduePill"))
                        .contains(core::purchasing::moneyText(500, finance.code())));
    EXPECT_TRUE(partText(QStringLiteral("homeDueSoonPill"))
                        .contains(core::purchasing::moneyText(200, finance.code())));
    EXPECT_EQ(partText(QStringLiteral("homeTaskCount")), QStringLiteral("2"));
    // The overdue bill of 500 must stand in the first row, ahead of the one that falls due in
    // three days.
    EXPECT_TRUE(part<QPushButton>(QStringLiteral("taskRow_0"))
                        ->findChild<QLabel *>(QStringLiteral("taskTitle"))
                        ->text()
                        .contains(core::purchasing::moneyText(500, finance.code())));
    EXPECT_TRUE(part<QPushButton>(QStringLiteral("taskAction_0"))->isEnabled());
    auto *grid = static_cast<QGridLayout *>(part(QStringLiteral("homeTiles"))->layout());
    int row = -1, col = -1, rs = 0, cs = 0;
    // The position is read from the grid itself, not from pixels. The pay tile is the fourth, so a
    // single row puts it at row 0, column 3.
    grid->getItemPosition(grid->indexOf(part(QStringLiteral("homeTile_pay"))), &row, &col, &rs, &cs);
    EXPECT_EQ(row, 0); // one row from 900 wide
    EXPECT_EQ(col, 3);
    // 899 is one pixel under the limit. With two columns the fourth tile, index 3, lands at row 3
    // / 2 = 1 and column 3 % 2 = 1.
    screen->resize(899, 800);
    step();
    // The grid is looked up again so that the check does not depend on the old layout object
    // outliving the resize.
    grid = static_cast<QGridLayout *>(part(QStringLiteral("homeTiles"))->layout());
    grid->getItemPosition(grid->indexOf(part(QStringLiteral("homeTile_pay"))), &row, &col, &rs, &cs);
    EXPECT_EQ(row, 1); // two by two below
    EXPECT_EQ(col, 1);
    // A tap on the row opens the bill's card.
    part<QPushButton>(QStringLiteral("taskRow_0"))->click();
    step();
    EXPECT_TRUE(find("documentCard"));
}

// True when some pixel of the icon is painted in `colour` (its alpha aside).
bool iconHasColour(const QIcon &icon, const QColor &colour)
{
    // ARGB32 holds colours that are not multiplied by alpha, so a half-transparent pixel still
    // reads back near the colour it was painted in.
    const QImage image = icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Faint edge pixels are skipped by the alpha limit, and rgb() reports full opacity on
            // both sides, so only red, green and blue are compared. The match is exact; a blended
            // shade does not count.
            if (c.alpha() > 200 && c.rgb() == colour.rgb())
                return true;
        }
    return false;
}

TEST_F(HomeStockUi, WithoutWritingTilesAreGreyButtonsOffAndRowsStillOpen)
{
    product("rice", "Rice", 0, 0);
    const std::string a = command("supplier.create", Json{{"name", "Farm"}, {"creditDays", 0}})["id"];
    bill(a, 500, -2);
    ui::PurchasingModel &model = showTab("home");
    // Writing has to work first, otherwise the greyed state further down would prove nothing about
    // losing the server.
    ASSERT_TRUE(model.canWrite());
    EXPECT_TRUE(part<QPushButton>(QStringLiteral("taskAction_0"))->isEnabled());
    EXPECT_TRUE(iconHasColour(part<QToolButton>(QStringLiteral("homeTile_buy"))->icon(), ui::AppColors::brandOrange()));

    // The server goes away: the screen shows the kept copy and writes nothing.
    server.stop();
    // The model learns that the server is gone only by trying to load. The reload ends without
    // records from it, and the model turns offline while keeping what it had.
    testsupport::run(model.reload());
    step();
    ASSERT_TRUE(model.offline());
    ASSERT_FALSE(model.canWrite());
    EXPECT_EQ(
            partText(QStringLiteral("homeOwed")), core::purchasing::moneyText(500, finance.code()));
    for (const char *name : {"homeTile_buy", "homeTile_order", "homeTile_receive", "homeTile_pay"}) {
        auto *tile = part<QToolButton>(QString::fromLatin1(name));
        ASSERT_TRUE(tile) << name;
        EXPECT_FALSE(tile->isEnabled()) << name;
        // Both colours are checked: the absence of orange alone would also hold for an empty icon.
        EXPECT_FALSE(iconHasColour(tile->icon(), ui::AppColors::brandOrange())) << name;
        EXPECT_TRUE(iconHasColour(tile->icon(), ui::AppColors::textMuted())) << name;
    }
    ASSERT_TRUE(part<QPushButton>(QStringLiteral("taskAction_0")));
    EXPECT_FALSE(part<QPushButton>(QStringLiteral("taskAction_0"))->isEnabled());
    // The row still opens the bill's card, whose entries are all off but print.
    part<QPushButton>(QStringLiteral("taskRow_0"))->click();
    step();
    QWidget *card = find("documentCard");
    ASSERT_TRUE(card);
    // Counting the buttons keeps the loop from passing on a card that has none. Print is a
    // QAction, not a QPushButton, so it is not caught by this loop and is checked separately.
    int entries = 0;
    for (QPushButton *b : card->findChildren<QPushButton *>())
        if (b->objectName().startsWith(QStringLiteral("card_"))) {
            ++entries;
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        }
    EXPECT_GE(entries, 1);
    auto *print = card->findChild<QAction *>(QStringLiteral("card_print"));
    ASSERT_TRUE(print);
    EXPECT_TRUE(print->isEnabled());
}

TEST_F(HomeStockUi, QuickReceiveGoesStraightToTheOneWaitingOrder)
{
    product("rice", "Rice", 0, 0);
    const std::string a = command("supplier.create", Json{{"name", "Farm"}, {"creditDays", 0}})["id"];
    const std::string po = command("po.create", Json{{"supplierId", a}, {"lines", Json::array({Json{{"productId", "rice"}, {"quantity", 3}, {"unitCost", 5}}})}})["id"];
    showTab("home");
    auto drafts = ui::quickReceive(flows());
    // A draft is not yet waiting for goods, so the flow ends with a message and needs no press to
    // finish.
    testsupport::run(std::move(drafts));
    EXPECT_EQ(barText(), QStringLiteral("ບໍ່ມີໃບສັ່ງຊື້ທີ່ລໍຮັບເຄື່ອງ — ສັ່ງຊື້ ແລະກົດອະນຸມັດກ່ອນ"));
    command("po.approve", Json{{"id", po}, {"revision", 1}});
    // The approval was sent by command, so the model still holds the order as a draft until it is
    // reloaded.
    testsupport::run(screen->model().reload());
    auto receiving = ui::quickReceive(flows());
    step();
    EXPECT_EQ(labelText("purchaseDialogTitle"), QStringLiteral("ຮັບຂອງ — ໃສ່ 0 ຖ້າຍັງບໍ່ຮັບ")); // no choice first
    // Cancelling lets the coroutine finish; nothing is received here, as only the first dialog
    // matters.
    press("purchaseCancel");
    testsupport::run(std::move(receiving));
}

TEST_F(HomeStockUi, TransfersNeedTwoWarehousesAndAFreeLot)
{
    product("milk", "Milk", 0, 0);
    const std::string w1 = command("warehouse.create", Json{{"name", "Main"}, {"branchId", "main"}})["id"];
    command("inventory.open", Json{{"productId", "milk"}, {"warehouseId", w1}, {"lines", Json::array({Json{{"code", "A"}, {"quantity", 2000}}})}});
    ui::PurchasingModel &model = showTab("stock");
    model.setSection(QStringLiteral("transfer"));
    model.setTab(QStringLiteral("stock"));
    step();
    EXPECT_FALSE(part<QPushButton>(QStringLiteral("stockNewTransfer"))->isEnabled()); // one warehouse
    const std::string w2 = command("warehouse.create", Json{{"name", "Town"}, {"branchId", "town"}})["id"];
    // The button follows the model's copy of the warehouses, so the new one counts only after this
    // reload.
    testsupport::run(model.reload());
    step();
    EXPECT_TRUE(part<QPushButton>(QStringLiteral("stockNewTransfer"))->isEnabled());

    auto fromTown = ui::createTransfer(flows());
    step();
    // The first choice is the source and the second the destination. Town holds no lots, so the
    // flow stops after the two choices instead of asking for a lot.
    press(("purchaseChoice_" + w2).c_str());
    step();
    press(("purchaseChoice_" + w1).c_str());
    step();
    testsupport::run(std::move(fromTown));
    EXPECT_EQ(barText(), QStringLiteral("ຍັງບໍ່ມີລາຍການໃຫ້ເລືອກ")); // nothing free at the source

    std::string lotId;
    // The loop keeps the last balance it sees. One line was opened, for lot A, so that is the lot
    // offered when Main is the source.
    for (const Json &b : storedOf("balance"))
        lotId = b["lotId"];
    auto transfer = ui::createTransfer(flows());
    step();
    press(("purchaseChoice_" + w1).c_str());
    step();
    press(("purchaseChoice_" + w2).c_str());
    step();
    press(("purchaseChoice_" + lotId).c_str());
    step();
    // The separator must be taken as grouping: "1,200" is stored as the number 1200, which the
    // lot's 2000 can cover.
    type("purchaseField_quantity", QStringLiteral("1,200"));
    press("purchaseSave");
    testsupport::run(std::move(transfer));
    ASSERT_EQ(storedOf("transfer").size(), 1u);
    EXPECT_EQ(storedOf("transfer")[0]["lines"][0]["quantity"], 1200);
}

TEST_F(HomeStockUi, OpeningStockIntoALotOfTheDevicesWarehouse)
{
    // Products are built by hand because the cases differ in their flags: glass is plain counted
    // stock of 12, while flour is counted but marked as an ingredient.
    core::Product glass(QStringLiteral("glass"), QStringLiteral("Glass"), testmoney::kip(100), QString(), QString());
    glass.trackStock = true;
    glass.stock = 12;
    glass.unit = QStringLiteral("ແກ້ວ");
    shop->catalogue().saveProduct(glass);
    core::Product flour(QStringLiteral("flour"), QStringLiteral("Flour"), testmoney::kip(100), QString(), QString());
    flour.trackStock = true;
    flour.isIngredient = true;
    shop->catalogue().saveProduct(flour);
    const std::string wh = command("warehouse.create", Json{{"name", "Main"}, {"branchId", "main"}})["id"];
    ui::PurchasingModel &model = showTab("stock");
    EXPECT_EQ(partText(QStringLiteral("guideHeading")), QStringLiteral("ເຄື່ອງນີ້ຍັງບໍ່ໄດ້ເລືອກຄັງຂາຍ"));
    // A warehouse exists, but this device has not been given it, so the step that opens lots stays
    // locked and the step before it shows that it is waiting.
    EXPECT_FALSE(part<QPushButton>(QStringLiteral("guideStepButton_3"))->isEnabled());
    EXPECT_EQ(part<QPushButton>(QStringLiteral("guideStepButton_2"))->text(), QStringLiteral("ລໍເລືອກຄັງ"));
    // Ties this device's stock id to the warehouse; after the reload the guide offers opening
    // lots.
    command("inventory.device", Json{{"deviceId", shop->stockDeviceId().toStdString()}, {"warehouseId", wh}});
    testsupport::run(model.reload());
    model.setSection(QStringLiteral("balance"));
    model.setTab(QStringLiteral("stock"));
    step();
    ASSERT_TRUE(part<QPushButton>(QStringLiteral("guideOpenLots")));
    EXPECT_TRUE(part<QPushButton>(QStringLiteral("guideOpenLots"))->isEnabled());

    auto opening = ui::openLots(flows());
    step();
    EXPECT_FALSE(find("purchasePick_flour")); // ingredients are not opened
    press("purchasePick_glass");
    step();
    // Opening moves the existing 12 into a lot and does not add to it. The text contrasts 12 with
    // 24, the figure a doubled count would give, and the stored lot below must also hold 12.
    EXPECT_TRUE(labelText("openInfo").contains(QStringLiteral("12 (ບໍ່ແມ່ນ 24)")));
    // An empty code is refused inside the dialog, which stays open, so the same dialog takes the
    // expiry and the code afterwards.
    type("openLotCode", QString());
    press("openConfirm");
    EXPECT_EQ(labelText("openError"), QStringLiteral("ໃສ່ລະຫັດລັອດ"));
    press("openExpiryPick");
    step();
    // The date is picked on the calendar and taken over only by its OK button. It is stored as
    // year-month-day text, here 2027-05-06.
    find<QCalendarWidget>("openExpiryCalendar")->setSelectedDate(QDate(2027, 5, 6));
    press("openExpiryDateOk");
    step();
    type("openLotCode", QStringLiteral("L-12"));
    press("openConfirm");
    testsupport::run(std::move(opening));
    ASSERT_EQ(storedOf("inventory").size(), 1u);
    std::vector<Json> lots = storedOf("balance");
    ASSERT_EQ(lots.size(), 1u);
    EXPECT_EQ(lots[0]["quantity"], 12);
    EXPECT_EQ(lots[0]["expiry"], "2027-05-06");

    auto again = ui::openLots(flows());
    // Glass has been opened and flour is an ingredient, so there is nothing to pick and the flow
    // ends on its own with the message.
    testsupport::run(std::move(again));
    EXPECT_EQ(barText(), QStringLiteral("ບໍ່ມີສິນຄ້າທີ່ຍັງບໍ່ໄດ້ນຳເຂົ້າຄັງ (ຮອງຮັບສິນຄ້ານັບສະຕັອກທົ່ວໄປ)")); // glass opened
}

} // namespace
