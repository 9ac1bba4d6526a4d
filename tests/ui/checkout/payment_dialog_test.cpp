// The payment dialog's widgets over its model: the member slot, the method chips by
// permission, the QR panel's fallbacks and the currency chips.

#include "ui/checkout/payment_dialog.h"
#include "ui/checkout/payment_dialog_model.h"

#include "base/prefs.h"
#include "core/money/lao_qr.h"
#include "core/money/shop_currency.h"
#include "ui/ui_fixture.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QString shopEmv()
{
    const QString body = u"000201" "010211" "2904ABCD" "5303418" "5802LA" "6304"_s;
    return body + core::emvCrcHex(body);
}

class PaymentDialogTest : public uitest::RootTest
{
protected:
    void SetUp() override
    {
        RootTest::SetUp();
        core::ShopCurrency::setCode(std::nullopt);
    }

    ui::PaymentDialog *open(core::PaymentInputs in, std::optional<QString> qrPath = std::nullopt)
    {
        if (in.cart.isEmpty()) {
            in.cart = {core::CartItem(core::Product(u"p1"_s, u"Rice"_s, 50000, u"Food"_s, QString()),
                    u"M"_s, QString(), {}, 1, 50000)};
            in.total = 50000;
        }
        auto *model = new ui::PaymentDialogModel(in, clock, {});
        model->loadPrefs(prefs);
        auto *dialog = new ui::PaymentDialog(model, qrPath);
        dialog->open(root.get());
        testsupport::spin();
        return dialog;
    }
    bool shown(const char *name) const
    {
        auto *w = find<QWidget>(name);
        return w && w->isVisibleTo(root.get());
    }
    void click(const char *name)
    {
        auto *b = find<QAbstractButton>(name);
        ASSERT_TRUE(b) << name;
        b->click();
        testsupport::spin();
    }

    base::MemoryPrefs prefs;
};

} // namespace

TEST_F(PaymentDialogTest, MemberSearchCardAndRedeem)
{
    core::PaymentInputs in;
    in.pointValue = 100;
    core::Member keo(u"m1"_s, u"Keo Vong"_s, u"020 777"_s);
    keo.points = 800;
    keo.balance = 15000;
    in.members = {keo, core::Member(u"m2"_s, u"Bee"_s, u"030"_s)};
    open(in);
    EXPECT_TRUE(shown("payMemberSearch"));
    EXPECT_FALSE(shown("payMemberList")) << "a blank query offers nothing";
    QTest::keyClicks(find<QLineEdit>("payMemberSearch"), u"keo"_s);
    testsupport::spin();
    auto *list = find<QListWidget>("payMemberList");
    ASSERT_TRUE(list && list->isVisibleTo(root.get()));
    ASSERT_EQ(list->count(), 1);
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
    EXPECT_EQ(find<ui::PaymentDialog>("payDialog")->model()->state().pointsRedeemed, 500)
            << "cut to what the bill allows";
    EXPECT_EQ(labelText("payTotal"), u"0 ₭"_s);

    click("payMemberClear");
    EXPECT_TRUE(shown("payMemberSearch"));
    EXPECT_EQ(find<ui::PaymentDialog>("payDialog")->model()->state().pointsRedeemed, 0);
}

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
        d->done(false);
        testsupport::spin();
        uitest::flushDeletes();
    }
    prefs.setBool(u"multi_currency"_s, true);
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
    click("payCcyTHB");
    QTest::keyClicks(find<QLineEdit>("payCash"), u"100"_s);
    testsupport::spin();
    EXPECT_TRUE(shown("payForeignLine"));
    EXPECT_EQ(labelText("payForeignLine"), u"= 65,000 ກີບ  (1 THB = 650 ກີບ)"_s);
    EXPECT_EQ(labelText("payChange"), u"ເງິນທອນ: 15,000 ກີບ"_s);
    click("payMethodQr");
    EXPECT_TRUE(shown("payQrCode")) << "a valid payload draws the QR for the amount";
    EXPECT_EQ(labelText("payQrAmount"), u"50,000 ກີບ"_s);
    click("payMethodCredit");
    EXPECT_TRUE(shown("payCreditWarning"));
    EXPECT_EQ(labelText("payCreditLine"), u"💳 ຈະຕິດໜີ້: 50,000 ກີບ"_s);
}
