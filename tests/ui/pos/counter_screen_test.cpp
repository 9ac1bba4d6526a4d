/*
 * Drives the counter screen through its named child widgets and checks what the person at the till
 * sees and what ends up stored. A test seeds products, preferences or meta values first, since the
 * screen picks them up while opening, then calls `open` with a role and sometimes a width. After
 * that it acts by clicking widgets, by calling the `counter()` model directly, or by writing to
 * `backend` as another device would. The screen reacts through the event loop, so a test spins or
 * settles between an action and the expectation that depends on it. The screen, the cart and
 * `staff` are shared by the steps within a test, so later steps build on what earlier ones left.
 */
#include "counter_fixture.h"
#include "support/money_values.h"

#include "ui/cart/counter_settings.h"
#include "ui/pos/product_grid_model.h"
#include "ui/pos/product_grid_view.h"
#include "ui/kit/widgets/label_text.h"

#include "base/async.h"
#include "local_core/local_db.h"
#include "local_core/sync/sync_engine.h"
#include "data/images/image_picker.h"

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QTabBar>

using namespace Qt::StringLiterals;
using countertest::CounterScreenTest;

namespace {

// The price is in LAK. `id` and `category` are read as Latin-1, so they must stay plain ASCII,
// while `name` is read as UTF-8 and may hold Lao text.
core::Product plain(const char *id, const char *name, double price, const char *category = "Food")
{
    return core::Product(QString::fromLatin1(id), QString::fromUtf8(name), testmoney::money(price, "LAK"),
            QString::fromLatin1(category), QString());
}

// Adds the two gestures the fixture lacks. Both spin the event loop before returning, so the
// caller can check the result straight away.
class CounterScreen : public CounterScreenTest
{
protected:
    // Taps the card of `row` in the category grid, in its middle.
    void tapCard(int row, const char *grid = "posCategoryGrid")
    {
        auto *view = find<ui::ProductGridView>(grid);
        // A failed assertion here leaves this helper alone; the calling test carries on with its
        // next line.
        ASSERT_TRUE(view);
        // `visualRect` answers in viewport coordinates, which is why the click goes to the
        // viewport and not to the view itself. Sent to the view, the point would be off by any
        // frame or margin.
        const QRect r = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
        testsupport::spin();
    }
    // Looks the tab up by the category's stored value, relying on the tabs standing in the same
    // order as `categories()`. A value that matches nothing leaves the current tab selected.
    void selectTab(const char *value)
    {
        const auto &cats = screen()->model()->settings()->categories();
        for (int i = 0; i < cats.size(); ++i)
            if (cats.at(i).value() == QLatin1String(value))
                find<QTabBar>("posCategoryTabs")->setCurrentIndex(i);
        testsupport::spin();
    }
};

TEST_F(CounterScreen, WidthDecidesBetweenThePanelAndTheBadgeAndBottomButton)
{
    shop->catalogue().saveProduct(plain("p1", "ເຂົ້າຜັດ", 25000));
    open("Admin", 1200);
    struct Case
    {
        const char *name;
        int width;
        bool withLine;
        bool panel, badge, bottom;
    };
    // The two widths sit on either side of the limit: 799 is still narrow and 800 is already wide.
    // Narrow with an empty cart shows none of the three, because the badge and the bottom button
    // also need a line.
    const Case cases[] = {
            {"narrow, empty cart", 799, false, false, false, false},
            {"narrow with a line", 799, true, false, true, true},
            {"wide with a line", 800, true, true, false, false},
            {"wide, empty cart", 800, false, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One screen serves the whole table, so the cart is emptied first; otherwise the line from
        // the second case would still be there in the third and fourth.
        counter().clearCart();
        if (c.withLine)
            counter().openProductForSale(plain("p1", "ເຂົ້າຜັດ", 25000));
        resizeTo(c.width);
        // Stops when the window did not take the asked width, for instance because of a minimum
        // size, as the case would then measure the wrong side of the limit.
        ASSERT_EQ(screen()->width(), c.width);
        EXPECT_EQ(shown("posCartPanel"), c.panel);
        EXPECT_EQ(shown("posCartBadge"), c.badge);
        EXPECT_EQ(shown("posBottomCart"), c.bottom);
        if (c.bottom)
            EXPECT_EQ(find<QPushButton>("posBottomCart")->text(), u"ເບິ່ງກະຕ່າ (25,000 ₭)"_s);
    }
}

TEST_F(CounterScreen, PlusFollowsTheAccountsRoleFromAnotherDeviceUnlessACashierIsSwitchedIn)
{
    open("Cashier");
    EXPECT_FALSE(shown("posAddProduct"));

    // `Merge` changes the role and leaves the other fields of the user document in place. The
    // change arrives asynchronously, hence the wait of up to 3 seconds for the button.
    backend->set({u"users"_s, u"uid1"_s}, base::Json{{"role", "Manager"}}, core::FsSetMode::Merge);
    ASSERT_TRUE(testsupport::spinUntil([&] { return shown("posAddProduct"); }, 3000));
    EXPECT_EQ(staff.perms.role(), u"Manager"_s);

    // Sets by hand the two things a switch to another cashier changes: who is at the till and
    // whose role decides the permissions.
    staff.cashier.set(u"c2"_s, u"Bee"_s, u"Cashier"_s);
    staff.perms.setRole(u"Cashier"_s);
    backend->set({u"users"_s, u"uid1"_s}, base::Json{{"role", "Admin"}}, core::FsSetMode::Merge);
    // That something stays unchanged cannot be waited for, so a short spin gives the write time to
    // arrive. The `loginRole` check below then proves it did arrive, and that the role at the till
    // did not stay merely because the news was late.
    testsupport::spin(20);
    EXPECT_EQ(staff.perms.role(), u"Cashier"_s) << "the switched-in cashier's role stays";
    EXPECT_EQ(staff.cashier.loginRole(), u"Admin"_s);
}

TEST_F(CounterScreen, BarShowsTheShopNameOrTheDefaultAndButtonsByPermission)
{
    // The stored name is two blanks, which counts as no name and gives the default. The owner key
    // must match the shop `s1`, or opening would discard the header as another shop's and the
    // blank name would go untested.
    prefs.setString(u"shop_name"_s, u"  "_s);
    prefs.setString(u"shop_prefs_owner"_s, u"s1"_s);
    open("Cashier");
    EXPECT_EQ(labelText("posShopName"), u"Vexlo Plondi"_s);
    EXPECT_EQ(find<QPushButton>("posCashierChip")->text(), u"Noy (ພະນັກງານຂາຍ)"_s);
    EXPECT_TRUE(shown("posScan"));
    EXPECT_TRUE(shown("posSignOut"));
    EXPECT_FALSE(shown("posReport")) << "a cashier may not view reports";
    EXPECT_FALSE(shown("posBranch"));

    // Saved while the screen is open: the new name has to reach the label without opening the
    // counter again.
    shop->documents().saveShopConfig({{"shopName", "ຮ້ານກາເຟ ນ້ອຍ"}});
    settle();
    EXPECT_EQ(labelText("posShopName"), u"ຮ້ານກາເຟ ນ້ອຍ"_s);
}

TEST_F(CounterScreen, SearchReplacesTheTabsAndTheCardAndShowsNoMatchInLowerCase)
{
    // Turns the getting-started card on for shop `s1`; without it the checks that a search hides
    // the card and clearing brings it back would have nothing to look at.
    prefs.setBool(u"gs_active_s1"_s, true);
    shop->catalogue().saveProduct(plain("p1", "Coke Zero", 10000, "Drink"));
    open("Admin");
    EXPECT_TRUE(shown("posGettingStarted"));
    EXPECT_TRUE(shown("posCategoryPage"));

    // Typed in capitals on purpose: the message below quotes the text as `abc`, so it shows the
    // lowered search text and not what was typed.
    find<QLineEdit>("posSearch")->setText(u"ABC"_s);
    testsupport::spin();
    EXPECT_FALSE(shown("posGettingStarted"));
    EXPECT_FALSE(shown("posCategoryPage"));
    EXPECT_TRUE(shown("posSearchEmpty"));
    EXPECT_EQ(labelText("posSearchEmptyText"), u"ບໍ່ພົບສິນຄ້າ \"abc\""_s);

    // Blanks around the text and its case are ignored: " COKE " finds "Coke Zero", the single row
    // expected below.
    find<QLineEdit>("posSearch")->setText(u" COKE "_s);
    testsupport::spin();
    EXPECT_TRUE(shown("posSearchGrid"));
    EXPECT_EQ(find<ui::ProductGridView>("posSearchGrid")->model()->rowCount(), 1);

    // The clear control is a `QAction` inside the line edit and not a widget of its own, so it is
    // triggered instead of clicked.
    auto *trailing = root->findChild<QAction *>(u"posSearchTrailing"_s);
    ASSERT_TRUE(trailing);
    EXPECT_EQ(trailing->toolTip(), u"ລ້າງ"_s);
    trailing->trigger();
    testsupport::spin();
    EXPECT_TRUE(find<QLineEdit>("posSearch")->text().isEmpty());
    EXPECT_TRUE(shown("posCategoryPage"));
    EXPECT_TRUE(shown("posGettingStarted"));
}

// A first pull's figure under the getting-started card: shown while the list is short of the
// server's count, and gone once the pull has read everything even when no product changes
// then (the server counted products it had deleted).
TEST_F(CounterScreen, TheFirstPullsFigureGoesWhenThePullEndsShortOfTheServersCount)
{
    for (const char *id : {"p1", "p2", "p3"})
        shop->catalogue().saveProduct(core::Product(
                QString::fromLatin1(id), QString::fromLatin1(id), testmoney::kip(1000), u"Food"_s, {}));
    local_core::LocalDb &db = device->localDb();
    const QString key = local_core::SyncEngine::firstPullTotalKey(u"s1"_s);
    // The server's count goes in before opening. With three products saved locally and 2000 here,
    // the figure reads "3 / 2,000".
    db.setMeta(key, u"2000"_s);
    open("Admin", 1024);
    auto *figure = find<QLabel>("posPullProgress");
    ASSERT_TRUE(figure);
    ASSERT_TRUE(testsupport::spinUntil([&] { return figure->isVisibleTo(root.get()); }));
    EXPECT_EQ(ui::plainText(figure), u"ກຳລັງດຶງສິນຄ້າ 3 / 2,000"_s);
    db.setMeta(key, QString()); // the stream read to its end, as the engine leaves it
    // Clearing the count changes no product, so no product update can hide the figure. The screen
    // notices at its periodic check, and the wait allows three of those intervals.
    EXPECT_TRUE(testsupport::spinUntil([&] { return !figure->isVisibleTo(root.get()); },
            3 * ui::PosScreen::kPullProgressCheckMs));
}

// The message uses the category's stored value `Food`, not the label its tab carries.
TEST_F(CounterScreen, AnEmptyCategoryNamesItsStoredValue)
{
    shop->catalogue().saveProduct(plain("p1", "Coke", 10000, "Drink"));
    open("Admin");
    selectTab("Food");
    EXPECT_TRUE(shown("posCategoryEmpty"));
    EXPECT_EQ(labelText("posCategoryEmptyText"), u"ຍັງບໍ່ມີເມນູໃນໝວດ Food"_s);
    selectTab("Drink");
    EXPECT_TRUE(shown("posCategoryGrid"));
}

TEST_F(CounterScreen, CardsPlusMinusDeleteAndClearWorkTheCart)
{
    shop->catalogue().saveProduct(plain("p1", "ເຂົ້າຜັດ", 25000));
    shop->catalogue().saveProduct(plain("p2", "ເຝີ", 30000));
    open("Admin");
    selectTab("Food");

    // Two taps on the same card join into one line of quantity 2: 2 x 25,000 = 50,000. The
    // header's (1) therefore counts lines, not pieces.
    tapCard(0);
    tapCard(0);
    ASSERT_EQ(counter().lineCount(), 1);
    EXPECT_EQ(counter().cart().lines().at(0).quantity, 2);
    EXPECT_DOUBLE_EQ(counter().cart().lines().at(0).totalPrice.toDouble(), 50000);
    EXPECT_EQ(inPanel<QLabel>("cartHeader")->text(), u"ລາຍການສັ່ງ (1)"_s);

    clickInPanel("cartLinePlus0");
    EXPECT_EQ(ui::plainText(inPanel<QLabel>("cartLineTotal0")), u"75,000 ກີບ"_s);
    // Plus had raised the quantity to 3, so the three clicks go 3, 2, 1 and then remove the line.
    clickInPanel("cartLineMinus0");
    clickInPanel("cartLineMinus0");
    clickInPanel("cartLineMinus0");
    EXPECT_EQ(counter().lineCount(), 0) << "minus on a single piece removes the line";

    tapCard(0);
    tapCard(1);
    clickInPanel("cartLineDelete0");
    ASSERT_EQ(counter().lineCount(), 1);
    EXPECT_EQ(counter().cart().lines().at(0).product.id, u"p2"_s);

    clickInPanel("cartClear");
    ui::ModalDialog *ask = openDialog("cartClearDialog");
    ASSERT_TRUE(ask) << "clearing asks first";
    EXPECT_EQ(counter().lineCount(), 1);
    // The cart is still untouched while the dialog is open; `done(true)` is the confirming answer
    // that empties it.
    ask->done(true);
    testsupport::spin();
    EXPECT_EQ(counter().lineCount(), 0);
}

TEST_F(CounterScreen, AnEmptyCartDisablesTheChipsDeleteAndMainButton)
{
    // The hold and table chips depend on these two preferences, and both are set before opening.
    // The loop below needs the chips to be visible but disabled.
    prefs.setBool(u"use_hold_bills"_s, true);
    prefs.setBool(u"use_table_orders"_s, true);
    shop->catalogue().saveProduct(plain("p1", "ເຂົ້າຜັດ", 25000));
    open("Admin");
    const char *controls[] = {"cartHoldChip", "cartTableChip", "cartDocChip", "cartClear",
            "cartMainButton"};
    for (const char *name : controls) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(inPanel<QWidget>(name));
        EXPECT_TRUE(inPanel<QWidget>(name)->isVisibleTo(root.get()));
        EXPECT_FALSE(inPanel<QWidget>(name)->isEnabled());
    }
    EXPECT_EQ(inPanel<QLabel>("cartHeader")->text(), u"ລາຍການສັ່ງ"_s);
    EXPECT_EQ(inPanel<QLabel>("cartTotal")->text(), u"0 ₭"_s);
    EXPECT_EQ(inPanel<QPushButton>("cartTableChip")->text(), u"ສົ່ງເຂົ້າໂຕະ"_s);

    counter().openProductForSale(plain("p1", "ເຂົ້າຜັດ", 25000));
    testsupport::spin();
    for (const char *name : controls) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(inPanel<QWidget>(name)->isEnabled());
    }
    // Counts the signal, so a button that asked for payment twice on one click would fail as well
    // as one that never asked.
    int pays = 0;
    QObject::connect(&counter(), &ui::CounterModel::payRequested, [&] { ++pays; });
    clickInPanel("cartMainButton");
    EXPECT_EQ(pays, 1);
}

TEST_F(CounterScreen, ClearingWhileOrderingForATableKeepsTheBannerAndTheSendButton)
{
    shop->catalogue().saveProduct(plain("p1", "ເຂົ້າຜັດ", 25000));
    // 700 is narrow, so the order first shows on the bottom button, with the table and the total
    // in its text.
    open("Admin", 700);
    counter().setOrderFor(u"Table 5"_s);
    counter().openProductForSale(plain("p1", "ເຂົ້າຜັດ", 25000));
    testsupport::spin();
    EXPECT_TRUE(shown("posTableBanner"));
    EXPECT_EQ(labelText("posTableBannerText"), u"ກຳລັງສັ່ງໃຫ້ ໂຕະ 5"_s);
    EXPECT_EQ(find<QPushButton>("posBottomCart")->text(), u"ເບິ່ງລາຍການ · ໂຕະ 5 (25,000 ₭)"_s);

    // The clear button belongs to the cart panel, which needs a wide window; the table order has
    // to survive the resize too.
    resizeTo(1200);
    clickInPanel("cartClear");
    openDialog("cartClearDialog")->done(true);
    testsupport::spin();
    EXPECT_EQ(counter().lineCount(), 0);
    EXPECT_TRUE(shown("posTableBanner"));
    // The pointer is used again after the cancel below, so the test also relies on the same button
    // being relabelled and not replaced.
    auto *main = inPanel<QPushButton>("cartMainButton");
    EXPECT_EQ(main->text(), u"ສົ່ງເຂົ້າຄົວ · ໂຕະ 5"_s);
    EXPECT_EQ(main->property("table").toBool(), true);
    EXPECT_FALSE(main->isEnabled());

    click("posTableBannerCancel");
    EXPECT_FALSE(shown("posTableBanner"));
    EXPECT_EQ(main->text(), u"ຄິດເງິນ"_s);
}

// The limit is inclusive: stock 0 counts as out, 3 with a threshold of 3 as low, and 4 with a
// threshold of 3 is left off the list.
TEST_F(CounterScreen, LowIngredientWarningNeedsStockManageAndColoursByStock)
{
    auto ingredient = [](const char *id, const char *name, qint64 stock, qint64 threshold) {
        core::Product p = plain(id, name, 0, "Ingredient");
        p.isIngredient = true;
        p.stock = stock;
        p.lowStockThreshold = threshold;
        p.unit = u"kg"_s;
        return p;
    };
    shop->catalogue().saveProduct(ingredient("i1", "ຊີ້ນໝູ", 0, 5));
    shop->catalogue().saveProduct(ingredient("i2", "ຜັກ", 3, 3));
    shop->catalogue().saveProduct(ingredient("i3", "ໄຂ່", 4, 3));
    core::Product soldOut = plain("p1", "ເຂົ້າ", 1000);
    soldOut.trackStock = true;
    shop->catalogue().saveProduct(soldOut); // not an ingredient: never listed

    open("Cashier");
    EXPECT_FALSE(shown("posLowIngredients")) << "a cashier may not manage stock";

    // The role rises to Admin from the backend while the screen is open, so the button has to
    // appear without a new sign-in.
    backend->set({u"users"_s, u"uid1"_s}, base::Json{{"role", "Admin"}}, core::FsSetMode::Merge);
    ASSERT_TRUE(testsupport::spinUntil([&] { return shown("posLowIngredients"); }, 3000));
    click("posLowIngredients");
    ui::ModalDialog *dialog = openDialog("lowIngredientsDialog");
    ASSERT_TRUE(dialog);
    // Gives null for a row that does not exist. Rows are numbered from 0, so a missing number 2
    // means that i3 and the sold-out product were both left out.
    auto stock = [&](const char *name) { return dialog->findChild<QLabel *>(QString::fromLatin1(name)); };
    ASSERT_TRUE(stock("lowIngredientStock0") && stock("lowIngredientStock1"));
    EXPECT_FALSE(stock("lowIngredientStock2"));
    EXPECT_EQ(stock("lowIngredientStock0")->text(), u"ເຫຼືອ 0 kg"_s);
    EXPECT_EQ(stock("lowIngredientStock0")->property("uiRole").toString(), u"stockOut"_s);
    EXPECT_EQ(stock("lowIngredientStock1")->property("uiRole").toString(), u"stockLow"_s);
}

TEST_F(CounterScreen, TheBranchButtonWaitsForAnOpenShift)
{
    open("Admin");
    EXPECT_FALSE(shown("posBranch"));
    EXPECT_EQ(find<QPushButton>("posShiftPill")->text(), u"ເປີດກະ"_s);
    // The shift is opened on the model directly, with no dialog; the branch button and the text of
    // the pill both follow this one flag.
    counter().setShiftOpen(true);
    testsupport::spin();
    EXPECT_TRUE(shown("posBranch"));
    EXPECT_EQ(find<QPushButton>("posShiftPill")->text(), u"ປິດກະ"_s);
}

} // namespace

namespace {

// Hands over one picture, or fails.
class FakePicker : public data::ImagePicker
{
public:
    // The source is ignored, so gallery and camera give the same picture. Since this is a
    // coroutine, the exception is kept in the task and reaches the caller when the task is
    // awaited, not at the call.
    QCoro::Task<std::optional<data::PickedFile>> pickImage(data::PickSource) override
    {
        if (fail)
            throw std::runtime_error("disk went away");
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        // The picture is handed over as PNG while the test expects a stored JPEG, so a photo kept
        // without converting would be noticed.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        co_return data::PickedFile{u"/tmp/me.png"_s, png};
    }
    bool fail = false;
};

QString storedPhoto(data::PosRepository *shop, const QString &uid)
{
    const auto doc = shop->documents().doc(u"profiles"_s, uid);
    return doc && doc->contains("photo") ? QString::fromStdString((*doc)["photo"].get<std::string>())
                                         : u"<none>"_s;
}

TEST_F(CounterScreen, TheProfilePhotoIsPickedRemovedAndKeptPerPersonAtTheCounter)
{
    FakePicker picker;
    open("Admin");
    screen()->setImagePicker(&picker);
    // Runs one round of the photo sheet and tells whether the option was offered, not whether a
    // photo was saved; it returns true for the failing pick as well.
    auto choose = [&](const char *option) {
        // Started detached because the edit waits for the sheet; waiting for it here would block
        // the click that answers it.
        base::spawn(screen()->editProfilePhoto(), u"photo"_s);
        testsupport::spin();
        ui::ModalDialog *sheet = openDialog("profilePhotoSheet");
        EXPECT_TRUE(sheet);
        if (!sheet)
            return false;
        auto *button = sheet->findChild<QPushButton *>(QString::fromLatin1(option));
        if (button)
            button->click();
        else
            sheet->done(false);
        testsupport::spinUntil([&] { return !openDialog("profilePhotoSheet"); }, 30000);
        // The sheet closes before the picking and saving are done, so a few more turns of the loop
        // let them finish.
        testsupport::spin(10);
        return button != nullptr;
    };
    EXPECT_FALSE(choose("photoRemove")) << "nothing to remove yet";
    ASSERT_TRUE(choose("photoGallery"));
    EXPECT_TRUE(storedPhoto(shop, u"uid1"_s).startsWith(u"data:image/jpeg;base64,"_s));
    EXPECT_EQ(counter().myPhoto(), storedPhoto(shop, u"uid1"_s));
    ASSERT_TRUE(choose("photoRemove"));
    EXPECT_EQ(storedPhoto(shop, u"uid1"_s), QString());

    // From here on the photo belongs to the person at the till, `c2`, and no longer to the account
    // `uid1`.
    staff.cashier.set(u"c2"_s, u"Bee"_s, u"Cashier"_s);
    ASSERT_TRUE(choose("photoCamera"));
    EXPECT_TRUE(storedPhoto(shop, u"c2"_s).startsWith(u"data:image/jpeg"_s));
    EXPECT_EQ(storedPhoto(shop, u"uid1"_s), QString()) << "the account's own photo stays";

    picker.fail = true;
    ASSERT_TRUE(choose("photoGallery"));
    EXPECT_TRUE(openDialog("actionDialog")) << "the error dialog";
    EXPECT_TRUE(storedPhoto(shop, u"c2"_s).startsWith(u"data:image/jpeg"_s)) << "kept on failure";
}

} // namespace
