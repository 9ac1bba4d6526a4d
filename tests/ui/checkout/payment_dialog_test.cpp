// The payment dialog's widgets over its model: the member slot, the method chips by
// permission, the QR panel's fallbacks and the currency chips.

#include "ui/checkout/payment_dialog.h"

#include "base/prefs.h"
#include "core/money/lao_qr.h"
#include "core/money/shop_currency.h"
#include "support/money_values.h"
#include "ui/checkout/payment_dialog_model.h"
#include "ui/kit/inputs/text_field.h"
#include "ui/ui_fixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Every field here is a two-digit tag, a two-digit length and a value: "2904ABCD" is tag 29 with
// the 4 characters "ABCD". Changing a value means changing its length as well.
QString shopEmv()
{
    const QString body = u"000201" "010211" "2904ABCD" "5303418" "5802LA" "6304"_s;
    // The checksum is taken over the body with its own "6304" header already in place, and its
    // digits follow that header. Leaving the header out of `body` would give a checksum that does
    // not match the payload.
    return body + core::emvCrcHex(body);
}

// Opens the dialog on the fixture's root window and reaches its widgets by object name. A test
// fills `prefs` and the inputs first, calls open(), then acts and looks through click() and
// shown().
class PaymentDialogTest : public uitest::RootTest
{
protected:
    // Takes the inputs by value, so the default cart filled in here does not reach the caller's
    // copy. Without a `qrPath` the dialog is given no picture for its QR panel.
    ui::PaymentDialog *open(core::PaymentInputs in, std::optional<QString> qrPath = std::nullopt)
    {
        // An empty cart becomes one line of 50,000 kip, the sum the expected texts in these tests
        // are worked from. The total is replaced with it, so a test that wants another total must
        // bring its own cart too.
        if (in.cart.isEmpty()) {
            in.cart = {core::CartItem(
                    core::Product(u"p1"_s, u"Rice"_s, testmoney::kip(50000), u"Food"_s, QString()), u"M"_s,
                    QString(), {}, 1, base::Money::fromDouble(50000, core::ShopCurrency::kip))};
            in.total = testmoney::kip(50000);
        }
        auto *model = new ui::PaymentDialogModel(in, clock, {});
        // The preferences are loaded before the dialog is built over the model, which is why tests
        // set them ahead of open().
        model->loadPrefs(prefs);
        auto *dialog = new ui::PaymentDialog(model, qrPath);
        dialog->open(root.get());
        testsupport::spin();
        return dialog;
    }
    // Gives false both for a widget that is hidden and for one that does not exist, so an
    // EXPECT_FALSE holds whichever way the dialog leaves it out. Visibility is asked relative to
    // the root: a hidden parent in between counts as hidden.
    bool shown(const char *name) const
    {
        auto *w = find<QWidget>(name);
        return w && w->isVisibleTo(root.get());
    }
    void click(const char *name)
    {
        auto *b = find<QAbstractButton>(name);
        // A failed ASSERT leaves this helper only, not the test that called it. The name is
        // printed because the reported line is the same for every caller.
        ASSERT_TRUE(b) << name;
        b->click();
        testsupport::spin();
    }

    // Starts without the keys the tests set, so `multi_currency` and the rates apply only where a
    // test writes them.
    base::MemoryPrefs prefs;
};

} // namespace

// Follows one member through the dialog: found by typing, chosen from the list, points redeemed,
// then cleared again. The search field and the member card take turns, so each step checks that
// one replaces the other.
TEST_F(PaymentDialogTest, MemberSearchCardAndRedeem)
{
    core::PaymentInputs in;
    // Each point pays 100 kip, so the default bill of 50,000 kip can take at most 500 points.
    in.pointValue = 100;
    core::Member keo(u"m1"_s, u"Keo Vong"_s, u"020 777"_s);
    keo.points = 800;
    // A positive balance is money the member owes, shown on the card as old debt.
    keo.balance = testmoney::kip(15000);
    // The second member does not match "keo", so a list of one row shows that the query filters.
    in.members = {keo, core::Member(u"m2"_s, u"Bee"_s, u"030"_s)};
    open(in);
    EXPECT_TRUE(shown("payMemberSearch"));
    EXPECT_FALSE(shown("payMemberList")) << "a blank query offers nothing";
    QTest::keyClicks(find<QLineEdit>("payMemberSearch"), u"keo"_s);
    testsupport::spin();
    auto *list = find<QListWidget>("payMemberList");
    ASSERT_TRUE(list && list->isVisibleTo(root.get()));
    ASSERT_EQ(list->count(), 1);
    // The list's signal is emitted directly, which runs the dialog's handler without needing the
    // row's position on the screen.
    Q_EMIT list->itemClicked(list->item(0));
    testsupport::spin();
    EXPECT_TRUE(shown("payMemberCard"));
    EXPECT_FALSE(shown("payMemberSearch"));
    EXPECT_EQ(labelText("payMemberName"), u"Keo Vong"_s);
    EXPECT_EQ(labelText("payMemberBalance"), u"💳 ຄ້າງເກົ່າ 15,000 ₭"_s);
    EXPECT_EQ(find<QLabel>("payMemberBalance")->property("uiRole").toString(), u"error"_s)
            << "the old debt in red";

    click("payRedeem");
    auto *points = find<QLineEdit>("payRedeemPoints");
    ASSERT_TRUE(points);
    QTest::keyClicks(points, u"600"_s);
    click("payRedeemOk");
    // Of 800 points the member asks for 600, worth 60,000 kip. The bill is 50,000, so 50,000 / 100
    // = 500 are taken and the total falls to 0.
    EXPECT_EQ(find<ui::PaymentDialog>("payDialog")->model()->state().pointsRedeemed, 500)
            << "cut to what the bill allows";
    EXPECT_EQ(labelText("payTotal"), u"0 ₭"_s);

    click("payMemberClear");
    EXPECT_TRUE(shown("payMemberSearch"));
    // Clearing the member must also give up the redeemed points, or the bill would stay reduced
    // with no member to charge them to.
    EXPECT_EQ(find<ui::PaymentDialog>("payDialog")->model()->state().pointsRedeemed, 0);
}

// Opens the dialog twice: first with the permissions, preferences and payload absent, then with
// all of them present. The same widgets are looked for in both, so each chip is seen to depend on
// its condition.
TEST_F(PaymentDialogTest, MethodChipsQrPanelAndCurrencies)
{
    {
        core::PaymentInputs in;
        in.canCredit = false;
        auto *d = open(in);
        EXPECT_FALSE(shown("payMethodCredit")) << "credit needs sale.credit";
        EXPECT_FALSE(shown("payDiscount")) << "the discount needs sale.discount";
        EXPECT_FALSE(shown("payCcyTHB")) << "one currency without multi_currency";
        click("payMethodQr");
        EXPECT_TRUE(shown("payQrPanel"));
        EXPECT_FALSE(shown("payQrCode"));
        EXPECT_TRUE(shown("payQrPlaceholder")) << "no payload and no picture";
        EXPECT_TRUE(shown("payAwaiting"));
        click("payAwaiting");
        EXPECT_EQ(find<QPushButton>("payConfirm")->text(), u"ບັນທຶກ (ລໍຖ້າຊຳລະ)"_s);
        // The first dialog has to be closed and deleted before the second opens. Both use the same
        // object names, and a lookup could otherwise find a widget of the old one.
        d->done(false);
        testsupport::spin();
        uitest::flushDeletes();
    }
    prefs.setBool(u"multi_currency"_s, true);
    // Only the baht gets a rate. That is what separates the THB chip, which is offered, from the
    // USD chip, which is not.
    prefs.setDouble(u"rate_thb"_s, 650);
    core::PaymentInputs in;
    in.canCredit = true;
    in.canDiscount = true;
    in.paymentEmv = shopEmv();
    open(in);
    EXPECT_TRUE(shown("payMethodCredit"));
    EXPECT_TRUE(shown("payDiscount"));
    EXPECT_TRUE(shown("payCcyTHB"));
    EXPECT_FALSE(shown("payCcyUSD")) << "a currency without a rate is not offered";
    // The currency is chosen before the amount is typed, so the 100 below is entered as baht.
    click("payCcyTHB");
    QTest::keyClicks(find<QLineEdit>("payCash"), u"100"_s);
    testsupport::spin();
    EXPECT_TRUE(shown("payForeignLine"));
    EXPECT_EQ(labelText("payForeignLine"), u"= 65,000 ກີບ  (1 THB = 650 ກີບ)"_s);
    // 100 THB at 650 is 65,000 kip; less the bill of 50,000 that leaves 15,000. The change is
    // given in kip although the cash came in baht.
    EXPECT_EQ(labelText("payChange"), u"ເງິນທອນ: 15,000 ກີບ"_s);
    click("payMethodQr");
    EXPECT_TRUE(shown("payQrCode")) << "a valid payload draws the QR for the amount";
    // The QR asks for the bill in kip, untouched by the baht chosen and typed for cash just
    // before.
    EXPECT_EQ(labelText("payQrAmount"), u"50,000 ກີບ"_s);
    click("payMethodCredit");
    EXPECT_TRUE(shown("payCreditWarning"));
    EXPECT_EQ(labelText("payCreditLine"), u"💳 ຈະຕິດໜີ້: 50,000 ກີບ"_s);
}

namespace {

// Whether `w` lies in a scrolling area of the dialog.
bool scrolls(const QWidget *w)
{
    // The walk starts at the parent, so a scroll area passed as `w` does not count as lying in
    // itself. It ends at the top-level widget, whose parent is null.
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QScrollArea *>(p))
            return true;
    return false;
}

struct WindowSize
{
    int width;
    int height;
};

// Joins the dialog fixture with a window size as the test parameter, so the TEST_P body runs once
// for each size listed in the instantiation.
class PaymentDialogAtSize : public PaymentDialogTest, public testing::WithParamInterface<WindowSize>
{};

} // namespace

// The dialog with everything it can show above the money: member search, discount, split,
// order types, car wash, methods.
TEST_P(PaymentDialogAtSize, DueReceivedAndChangeStayInSightOutsideTheScroll)
{
    // The window gets its size before the dialog opens, so the dialog is laid out for it from the
    // start.
    root->resize(GetParam().width, GetParam().height);
    testsupport::spin();
    core::PaymentInputs in;
    in.canDiscount = true;
    in.canCredit = true;
    in.canWholesale = true;
    in.carWashMode = true;
    in.carWashWorkers = {u"Keo"_s};
    in.members = {core::Member(u"m1"_s, u"Keo"_s, u"020"_s)};
    in.paymentEmv = shopEmv();
    open(in);
    QTest::keyClicks(find<QLineEdit>("payCash"), u"60000"_s);
    testsupport::spin();
    // 60,000 received against the default bill of 50,000 leaves 10,000.
    EXPECT_EQ(labelText("payChange"), u"ເງິນທອນ: 10,000 ກີບ"_s);
    EXPECT_EQ(find<QLabel>("payChange")->property("uiRole").toString(), u"displaySuccess"_s);
    const QRect window = root->rect();
    for (const char *name : {"payDue", "payCash", "payChange", "payConfirm"}) {
        auto *w = find<QWidget>(name);
        ASSERT_TRUE(w && w->isVisibleTo(root.get())) << name;
        EXPECT_FALSE(scrolls(w)) << name << " is in the fixed band";
        // A widget's own position is relative to its parent. Mapped to the root, it can be
        // compared with the window's rectangle, and contains() then demands the whole widget, not
        // just its corner.
        const QRect r(w->mapTo(root.get(), QPoint(0, 0)), w->size());
        EXPECT_TRUE(window.contains(r)) << name << " at " << r.y() << "+" << r.height()
                                        << " in a window of " << window.height();
    }
    EXPECT_EQ(labelText("payDue"), u"50,000 ₭"_s);

    click("payMethodQr");
    auto *amount = find<QWidget>("payQrAmount");
    auto *qr = find<QWidget>("payQrCode");
    ASSERT_TRUE(amount->isVisibleTo(root.get()) && qr->isVisibleTo(root.get()));
    // y grows downwards, so the smaller value is the higher widget.
    EXPECT_LT(amount->mapTo(root.get(), QPoint(0, 0)).y(), qr->mapTo(root.get(), QPoint(0, 0)).y())
            << "the QR's amount above the code";
    EXPECT_LT(find<QWidget>("payQrCaption")->mapTo(root.get(), QPoint(0, 0)).y(),
            qr->mapTo(root.get(), QPoint(0, 0)).y());
}

INSTANTIATE_TEST_SUITE_P(Windows, PaymentDialogAtSize,
        testing::Values(WindowSize{1024, 600}, WindowSize{1280, 800}),
        [](const testing::TestParamInfo<WindowSize> &info) {
            // Test names may hold only letters, digits and underscores, hence "W1024H600" rather
            // than "1024x600".
            return "W" + std::to_string(info.param.width) + "H" + std::to_string(info.param.height);
        });

// Drives the method chips through the accessibility interface, without mouse or keyboard, and
// expects the model and both chips to agree after each action. Press and toggle must each select
// the chip they are sent to.
TEST_F(PaymentDialogTest, ChipsFollowAccessibilityActionsAndInputsAreNamedByTheirLabels)
{
    core::PaymentInputs in;
    in.canDiscount = true;
    auto *dialog = open(in);
    // Runs a named action the way a screen reader would. The ASSERT leaves only the lambda, so the
    // expectations after a call still run.
    auto act = [](QWidget *w, const QString &action) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
        ASSERT_TRUE(iface && iface->actionInterface());
        iface->actionInterface()->doAction(action);
        testsupport::spin();
    };
    auto *cash = find<QPushButton>("payMethodCash");
    auto *qr = find<QPushButton>("payMethodQr");
    act(qr, QAccessibleActionInterface::pressAction());
    EXPECT_EQ(dialog->model()->state().method, u"QR"_s);
    EXPECT_TRUE(qr->isChecked());
    EXPECT_FALSE(cash->isChecked()) << "one method shows chosen";
    // Toggle is sent to an unchecked chip here, so it has to choose the method, just as press did
    // for QR.
    act(cash, QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(dialog->model()->state().method, u"Cash"_s);
    EXPECT_TRUE(cash->isChecked());
    EXPECT_FALSE(qr->isChecked());
    // A tap still chooses once.
    click("payTypeDineIn");
    EXPECT_EQ(dialog->model()->state().orderType, u"Dine-in"_s);
    EXPECT_TRUE(find<QPushButton>("payTypeDineIn")->isChecked());

    QAccessibleInterface *chip = QAccessible::queryAccessibleInterface(cash);
    EXPECT_TRUE(chip->state().checkable && chip->state().checked);
    EXPECT_EQ(chip->text(QAccessible::Name), u"ເງິນສົດ"_s);

    EXPECT_EQ(find<QLineEdit>("payCash")->accessibleName(), u"ຮັບເງິນມາ"_s);
    EXPECT_EQ(find<QLineEdit>("payDiscount")->accessibleName(), u"ສ່ວນຫຼຸດ"_s);
    EXPECT_EQ(find<QLineEdit>("payMemberSearch")->accessibleName(), u"ຄົ້ນຫາສະມາຊິກ (ຊື່/ເບີໂທ)"_s);
    ui::kit::TextField field(u"ຊື່ຮ້ານ:"_s);
    // The colon that ends the visible label is dropped from the name: "ຊື່ຮ້ານ:" is read as
    // "ຊື່ຮ້ານ".
    EXPECT_EQ(field.edit()->accessibleName(), u"ຊື່ຮ້ານ"_s);
}
