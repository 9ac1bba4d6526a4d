// The live setup page offscreen: the picker, the rows and the checks before anything is sent.
#include "ui/storefront/live_setup_screen.h"
#include "support/money_values.h"

#include "base/async.h"
#include "core/money/shop_currency.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/root_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "storefront_root_fixture.h"

namespace {

// A product with three sizes whose stock is 2, 0 and -1, so that exactly one of them, S, has a
// stock above zero.
core::Product liveSetupShirt()
{
    core::Product p(QStringLiteral("p1"), QStringLiteral("ເສື້ອ"), testmoney::kip(50000), QStringLiteral("Other"), QString());
    for (const auto &[size, stock] : {std::pair{"S", 2.0}, std::pair{"M", 0.0}, std::pair{"L", -1.0}}) {
        core::ProductVariant v;
        v.size = QString::fromLatin1(size);
        v.color = QStringLiteral("ແດງ");
        v.stock = stock;
        p.variants << v;
    }
    return p;
}

// The base supplies the window root. The page from open() has no API behind it, so it suits only
// tests in which every save is stopped before a request.
class LiveSetupScreenTest : public storefronttest::StorefrontRootTest
{
protected:
    ui::LiveSetupScreen *open()
    {
        core::Product cup(QStringLiteral("p2"), QStringLiteral("ຈອກ"), testmoney::kip(1000), QStringLiteral("Other"), QString());
        // The category "Topping" is what keeps this product out of the picker: three products go
        // in and two are listed.
        core::Product topping(QStringLiteral("t"), QStringLiteral("ໄຂ່ມຸກ"), testmoney::kip(1), QStringLiteral("Topping"), QString());
        // The null is the live API and std::nullopt means there is no open live to add to, so the
        // page sets up a new one.
        auto *s = new ui::LiveSetupScreen(
                {liveSetupShirt(), cup, topping}, nullptr, std::nullopt, core::ShopCurrency::kip);
        root->navigator()->push(s);
        testsupport::spin();
        return s;
    }
};

} // namespace

// Takes one row from the picker through every check that can stop a save: more than the stock, a
// quantity of zero, and no rows at all.
TEST_F(LiveSetupScreenTest, PickerPreselectsAndRowsFollowTheDraft)
{
    ui::LiveSetupScreen *s = open();
    EXPECT_TRUE(s->findChild<QLabel *>(QStringLiteral("liveRowsHint")));
    s->findChild<QPushButton *>(QStringLiteral("liveAddProducts"))->click();
    testsupport::spin();
    auto *sheet = root->findChild<ui::LivePickerSheet *>(QStringLiteral("livePicker"));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->findChild<QListWidget *>(QStringLiteral("livePickerList"))->count(), 2) << "no topping";
    // Index 0 is the shirt, the first of the two products listed.
    sheet->choose(0);
    // Only sizes with stock above zero start out ticked: S with 2 is, M with 0 and L with -1 are
    // not.
    EXPECT_TRUE(sheet->findChild<QCheckBox *>(QStringLiteral("livePickerVariant-0"))->isChecked());
    EXPECT_FALSE(sheet->findChild<QCheckBox *>(QStringLiteral("livePickerVariant-1"))->isChecked());
    EXPECT_FALSE(sheet->findChild<QCheckBox *>(QStringLiteral("livePickerVariant-2"))->isChecked());
    sheet->findChild<QPushButton *>(QStringLiteral("livePickerAdd"))->click();
    testsupport::spin();
    // One ticked size gives one row, and its quantity is filled in from the stock of 2.
    ASSERT_EQ(s->draft().rows.size(), 1);
    EXPECT_EQ(s->draft().rows[0].qty, QStringLiteral("2"));
    EXPECT_EQ(s->findChild<QLabel *>(QStringLiteral("liveRowsHeading"))->text(), QStringLiteral("ສິນຄ້າໃນໄລບ໌ (1)"));

    auto *qty = s->findChild<QWidget *>(QStringLiteral("liveRow-0"))->findChild<QLineEdit *>(QStringLiteral("liveRowQty"));
    // Setting the text is enough for the draft to follow, without leaving the field or pressing
    // Enter. The save below relies on it.
    qty->setText(QStringLiteral("5"));
    auto *code = s->findChild<QWidget *>(QStringLiteral("liveRow-0"))->findChild<QLineEdit *>(QStringLiteral("liveRowCode"));
    code->setText(QStringLiteral("a7"));
    // The draft holds the code in capitals, whatever case was typed.
    EXPECT_EQ(s->draft().rows[0].code, QStringLiteral("A7"));
    s->findChild<QPushButton *>(QStringLiteral("liveSave"))->click();
    testsupport::spin();
    // Too large a quantity is a question and not an error: the seller may go on or go back and
    // correct it.
    auto *ask = root->findChild<ui::ModalDialog *>(QStringLiteral("liveOverStock"));
    ASSERT_TRUE(ask) << "stock 2, quantity 5 asks";
    ask->done(false); // "ແກ້ຈຳນວນ"
    testsupport::spin();
    EXPECT_EQ(s->draft().rows.size(), 1) << "the page stays with its rows";

    // Reuses the field found earlier, so the row's widgets have to survive the refused save.
    // Unlike 5 against a stock of 2, zero is turned down outright with a message that names the
    // product.
    qty->setText(QStringLiteral("0"));
    s->findChild<QPushButton *>(QStringLiteral("liveSave"))->click();
    testsupport::spin();
    EXPECT_EQ(s->lastMessage(), QStringLiteral("ຈຳນວນຂອງ ເສື້ອ ຕ້ອງ 1 ຂຶ້ນໄປ"));
    // Removing the only row leaves the draft empty, which the next save reports as its own case.
    s->findChild<QWidget *>(QStringLiteral("liveRow-0"))->findChild<QAbstractButton *>(QStringLiteral("liveRowRemove"))->click();
    testsupport::spin();
    s->findChild<QPushButton *>(QStringLiteral("liveSave"))->click();
    testsupport::spin();
    EXPECT_EQ(s->lastMessage(), QStringLiteral("ເລືອກສິນຄ້າຢ່າງໜ້ອຍ 1 ລາຍການ"));
}

#include "data/storefront/live_api.h"
#include "data/storefront/storefront_api.h"
#include "support/server_process.h"

#include <QNetworkAccessManager>

TEST_F(LiveSetupScreenTest, OpensALiveThenAddsItemsAfterTheOpenOnes)
{
    // Each object below uses those declared before it. Locals are destroyed in reverse order, so
    // none of these outlives what it depends on.
    testsupport::ServerProcess server;
    const auto owner = server.createShopOwner();
    QNetworkAccessManager nam;
    const QString token = owner.token;
    // The lambda captures its own copy of the token and returns it for each request that asks.
    data::StorefrontApi storefront(server.baseUrl(), [token] { return std::optional<QString>(token); }, nam);
    data::LiveApi live(storefront);
    // The half in 1000.5 is there for the rounding: the live stores whole kip, so the item comes
    // back at 1001.
    core::Product cup(QStringLiteral("p2"), QStringLiteral("ຈອກ"), testmoney::money(1000.5, "LAK"), QStringLiteral("Other"), QString());
    core::Product bowl(QStringLiteral("p3"), QStringLiteral("ຖ້ວຍ"), testmoney::kip(2000), QStringLiteral("Other"), QString());

    // Filled only by the saved signal. If a save is refused it stays empty, and the assertion then
    // prints the page's last message as the reason.
    std::optional<core::LiveDetail> made;
    auto *s = new ui::LiveSetupScreen({cup, bowl}, &live, std::nullopt, core::ShopCurrency::kip);
    QObject::connect(s, &ui::LiveSetupScreen::saved, [&](const core::LiveDetail &d) { made = d; });
    root->navigator()->push(s);
    testsupport::spin();
    s->findChild<QLineEdit *>(QStringLiteral("liveTitle"))->setText(QStringLiteral("  ໄລບ໌ຄືນນີ້ "));
    // Adds a row without the picker; the empty list stands for a product that has no variants.
    s->addPicked(cup, {});
    s->findChild<QWidget *>(QStringLiteral("liveRow-0"))->findChild<QLineEdit *>(QStringLiteral("liveRowCode"))->setText(QStringLiteral("b5"));
    testsupport::run(s->save());
    ASSERT_TRUE(made) << s->lastMessage().toStdString();
    EXPECT_EQ(made->title(), QStringLiteral("ໄລບ໌ຄືນນີ້"));
    ASSERT_EQ(made->items.size(), 1u);
    EXPECT_EQ(made->items[0].code(), QStringLiteral("B5"));
    EXPECT_EQ(made->items[0].price(), 1001) << "the price rounded half away";

    std::optional<core::LiveDetail> grown;
    // Passing the open live instead of std::nullopt puts the page in add mode, where saving
    // extends that live and does not open another.
    auto *add = new ui::LiveSetupScreen({cup, bowl}, &live, made, core::ShopCurrency::kip);
    QObject::connect(add, &ui::LiveSetupScreen::saved, [&](const core::LiveDetail &d) { grown = d; });
    root->navigator()->push(add);
    testsupport::spin();
    EXPECT_FALSE(add->findChild<QLineEdit *>(QStringLiteral("liveTitle"))) << "add mode asks no title";
    add->addPicked(bowl, {});
    testsupport::run(add->save());
    ASSERT_TRUE(grown) << add->lastMessage().toStdString();
    // The new page's draft held only the bowl, so the cup must come from the live itself.
    ASSERT_EQ(grown->items.size(), 2u);
    EXPECT_EQ(grown->items[0].code(), QStringLiteral("B5")) << "the open live's items first, codes kept";
    EXPECT_EQ(grown->items[1].productId(), QStringLiteral("p3"));
}

#include "ui/storefront/live_home_screen.h"

// Walks the home page through its three states, calling load() after each change on the server
// because the page is not expected to notice by itself.
TEST_F(LiveSetupScreenTest, HomeShowsTheIntroTheOpenLiveAndPastOnes)
{
    testsupport::ServerProcess server;
    const auto owner = server.createShopOwner();
    QNetworkAccessManager nam;
    const QString token = owner.token;
    data::StorefrontApi storefront(server.baseUrl(), [token] { return std::optional<QString>(token); }, nam);
    data::LiveApi live(storefront);

    auto *home = new ui::LiveHomeScreen({}, live, core::ShopCurrency::kip);
    root->navigator()->push(home);
    testsupport::run(home->load());
    // A newly created shop has no lives yet, and this is what brings up the introduction.
    EXPECT_TRUE(home->findChild<QWidget *>(QStringLiteral("liveHomeIntro")));
    EXPECT_TRUE(home->findChild<QWidget *>(QStringLiteral("liveHomeStart")));

    // Both the title and the item's code are left empty. The item still counts as one code on the
    // button below, and the missing title matters for the past entry at the end.
    const core::LiveDetail d = testsupport::run(
            live.create(QString(), {core::LiveItemInput{QStringLiteral("p1"), -1, 1, 1000, {}}}, 24, 0, false));
    testsupport::run(home->load());
    // Looked up only after the load, since the button exists only once an open live has been
    // fetched.
    auto *open = home->findChild<QPushButton *>(QStringLiteral("liveHomeOpen"));
    ASSERT_TRUE(open);
    EXPECT_TRUE(open->text().startsWith(QStringLiteral("ໄລບ໌ທີ່ເປີດຢູ່\n1 ລະຫັດ · CF 0 ຄັ້ງ")));
    QStringList chosen;
    // The page opens nothing itself: it emits the key of the chosen live and leaves the navigation
    // to whoever is connected.
    QObject::connect(home, &ui::LiveHomeScreen::liveChosen, [&](const QString &k) { chosen << k; });
    open->click();
    EXPECT_EQ(chosen, QStringList{d.key()});

    testsupport::run(live.close(d.key()));
    testsupport::run(home->load());
    // Past entries carry the live's key in their name, so this also shows that the closed live is
    // the one that moved here.
    auto *past = home->findChild<QPushButton *>(QStringLiteral("liveHomePast-") + d.key());
    ASSERT_TRUE(past);
    EXPECT_TRUE(past->text().startsWith(QStringLiteral("ໄລບ໌\n"))) << "an untitled past live";
}
