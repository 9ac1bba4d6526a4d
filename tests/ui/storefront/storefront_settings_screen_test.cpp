// The storefront settings page offscreen over a real local store, with the stand-in server
// for the storefront link and a picture picker that hands over a fixed picture.

#include "ui/storefront/storefront_settings_screen.h"
#include "support/money_values.h"

#include "base/json_reader.h"
#include "core/money/lao_qr.h"
#include "core/money/shop_currency.h"
#include "data/images/image_picker.h"
#include "data/repo_fixture.h"
#include "data/storefront/storefront_settings_store.h"
#include "support/server_process.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/root_window.h"
#include "ui/kit/inputs/text_field.h"
#include "ui/storefront/coupons_editor.h"

#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

using base::Json;
using ui::StorefrontSettingsModel;
using ui::StorefrontSettingsScreen;

// A 40 × 20 picture of one colour, as PNG bytes.
QByteArray sfSolidPng(Qt::GlobalColor colour)
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    // The picture is written into the byte array through the buffer, which has to be open for
    // writing first.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Answers any request for a picture with the same red PNG and waits for nothing, so a test gets
// its picture without a file dialog.
class FixedPicturePicker : public data::ImagePicker
{
public:
    QCoro::Task<std::optional<data::PickedFile>> pickImage(data::PickSource) override
    {
        // The path is just a label here: the picture travels as bytes and no file is written.
        co_return data::PickedFile{QStringLiteral("/tmp/banner.png"), sfSolidPng(Qt::red)};
    }
};

// Fixture for the settings page over the shop's local store. open() builds the page on the store
// and the link client held here, while the tests that go through create() leave both empty.
// Settings put in with setStored() must be there before the page is opened, and stored() shows
// what a save has really written.
class StorefrontSettingsScreenTest : public repotest::RepoTest
{
protected:
    void SetUp() override
    {
        RepoTest::SetUp();
        _root = std::make_unique<ui::RootWindow>(clock, ui::RootWindow::Options{[] { return new QWidget; }});
        _root->resize(900, 1400);
        _root->show();
        testsupport::spin();
    }
    void TearDown() override
    {
        // The pointer is borrowed and the page goes with the root window, so it is cleared first.
        _screen = nullptr;
        _root.reset();
        testsupport::spin();
        // Pages waiting for deletion are destroyed while the shop still exists;
        // RepoTest::TearDown() comes after them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        RepoTest::TearDown();
    }

    void setStored(const Json &doc)
    {
        shop->documents().setDoc(QStringLiteral("config"), QStringLiteral("storefront"), doc);
    }
    Json stored()
    {
        Json doc = shop->documents()
                           .doc(QStringLiteral("config"), QStringLiteral("storefront"))
                           .value_or(Json::object());
        // The id is taken off so that the result can be compared directly with what a test put in.
        doc.erase("id");
        return doc;
    }

    // Opens the page; with `server`, the link comes from the stand-in as `owner`.
    StorefrontSettingsScreen &open(const QString &serverUrl = QStringLiteral("http://127.0.0.1:1"),
                                   const QString &token = QStringLiteral("none"))
    {
        // The store and the link client are members because the page's model is built on them and
        // goes on working after open() returns. The default address belongs to no server started
        // here, so tests that do not care about the link run without one.
        _store = std::make_unique<data::StorefrontSettingsStore>(*shop, clock, testmoney::lak);
        _api = std::make_unique<data::StorefrontApi>(serverUrl, [token] { return std::optional<QString>(token); }, _nam);
        auto model = std::make_unique<StorefrontSettingsModel>(*_store, *_api, clock, &_picker);
        _screen = new StorefrontSettingsScreen(std::move(model), core::ShopCurrency::kip);
        _root->navigator()->push(_screen);
        testsupport::spin();
        return *_screen;
    }

    template<typename T = QWidget>
    T *find(const QString &name)
    {
        // Looks below the page and counts a missing widget as a failure. Tests that expect a
        // widget not to exist call findChild() on the page instead.
        T *w = _screen->findChild<T *>(name);
        EXPECT_TRUE(w) << name.toStdString();
        return w;
    }
    // Tells a hidden widget from a shown one; a widget that does not exist fails the test through
    // find(). Visibility is asked relative to the page, so the state of the window around it does
    // not count.
    bool shown(const QString &name) { return find(name)->isVisibleTo(_screen); }
    void typeInto(const QString &field, const QString &text)
    {
        auto *edit = find<ui::kit::TextField>(field)->edit();
        edit->setFocus();
        // Sent key by key, so the field's own rules apply to the text as they do for a user. An
        // empty text presses no key.
        QTest::keyClicks(edit, text);
    }
    // A real mouse click in the middle of the widget, which is fine for push buttons.
    void click(const QString &name) { QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton); }
    // Used for check boxes: the middle of a wide one can lie outside its box and label, where a
    // mouse click would not change it.
    void toggle(const QString &name) { find<QAbstractButton>(name)->click(); }

    // Declared ahead of the link client that uses it, so it is destroyed after it.
    QNetworkAccessManager _nam;
    FixedPicturePicker _picker;
    std::unique_ptr<ui::RootWindow> _root;
    std::unique_ptr<data::StorefrontSettingsStore> _store;
    std::unique_ptr<data::StorefrontApi> _api;
    StorefrontSettingsScreen *_screen = nullptr;
};

TEST_F(StorefrontSettingsScreenTest, OpensOnDefaultsAndSavesTheTenFieldsAlone)
{
    StorefrontSettingsScreen &screen = open();
    // Nothing has been stored, so the states checked here are the defaults that the page shows by
    // itself.
    EXPECT_TRUE(find<QCheckBox>(QStringLiteral("sfEnabled"))->isChecked());
    EXPECT_TRUE(find<QCheckBox>(QStringLiteral("sfQrSwitch"))->isChecked());
    EXPECT_FALSE(find<QCheckBox>(QStringLiteral("sfCodSwitch"))->isChecked());
    EXPECT_FALSE(find<QCheckBox>(QStringLiteral("sfListAll"))->isChecked());
    EXPECT_TRUE(find<QCheckBox>(QStringLiteral("sfCourieranousith"))->isChecked());
    EXPECT_TRUE(find<QCheckBox>(QStringLiteral("sfCourierhal"))->isChecked());
    EXPECT_FALSE(find<QCheckBox>(QStringLiteral("sfCouriermixay"))->isChecked());
    EXPECT_TRUE(find<QRadioButton>(QStringLiteral("sfShipDestination"))->isChecked());
    EXPECT_EQ(find<ui::kit::TextField>(QStringLiteral("sfFieldtagline"))->text(), QString());
    EXPECT_FALSE(screen.model().isDirty());

    screen.save();
    EXPECT_EQ(screen.lastMessage(), QStringLiteral("ບັນທຶກແລ້ວ"));
    // The exact text shows what is left out: the switches, couriers and shipping choice seen above
    // are defaults and are not written until someone changes them. The time stamp comes from the
    // manual clock, so it can be compared as well.
    EXPECT_EQ(stored().dump(),
              R"({"tagline":"","contactPhone":"","facebook":"","note":"","otherCourier":"","flatFee":0,)"
              R"("announce":"","freeShipOver":0,"minOrder":0,"codDeposit":0,"updatedMs":)"
                      + std::to_string(clock.nowMs()) + "}");
}

TEST_F(StorefrontSettingsScreenTest, TracksUnsavedChanges)
{
    StorefrontSettingsScreen &screen = open();
    typeInto(QStringLiteral("sfFieldtagline"), QStringLiteral("ab"));
    EXPECT_TRUE(screen.model().isDirty());
    auto *tagline = find<ui::kit::TextField>(QStringLiteral("sfFieldtagline"))->edit();
    QTest::keyClick(tagline, Qt::Key_Backspace);
    QTest::keyClick(tagline, Qt::Key_Backspace);
    // Two letters typed and two removed give the stored text again, and the page counts as
    // unchanged.
    EXPECT_FALSE(screen.model().isDirty());

    toggle(QStringLiteral("sfCouriermixay"));
    toggle(QStringLiteral("sfCouriermixay"));
    // Switching a courier on and off again ends with the same ticks but still counts as a change,
    // unlike a text that is typed and removed.
    EXPECT_TRUE(screen.model().isDirty());
    toggle(QStringLiteral("sfCourieranousith"));
    // With the first courier already off, this would leave none, so the page refuses and keeps the
    // tick.
    toggle(QStringLiteral("sfCourierhal")); // the last one stays
    EXPECT_TRUE(find<QCheckBox>(QStringLiteral("sfCourierhal"))->isChecked());
    EXPECT_EQ(screen.model().couriers(), QStringList{QStringLiteral("hal")});

    // Leaving asks while dirty.
    click(QStringLiteral("sfBack"));
    testsupport::spin();
    // The page is still on top after the back button, because the unsaved changes hold it there.
    EXPECT_EQ(_root->navigator()->top(), _screen);
    screen.save();
    EXPECT_FALSE(screen.model().isDirty());
}

TEST_F(StorefrontSettingsScreenTest, RefusesSavesItCannotKeep)
{
    // One refusal: the settings stored beforehand, the field and the text typed into it, and the
    // message that the save must answer with.
    struct Case
    {
        const char *name;
        Json doc;
        const char *field;
        const char *text;
        const char *message;
    };
    // The first case types nothing, so the flat fee stays empty. The last one shows that the start
    // of the link is compared with its letter case, since capital HTTPS is refused just like http.
    const Case cases[] = {
            {"flat without a fee", Json{{"shippingMode", "flat"}}, "sfFieldflatFee", "", "ກະລຸນາໃສ່ຄ່າສົ່ງ"},
            {"http link", Json::object(), "sfFieldfacebook", "http://fb.com/a", "ລິ້ງ Facebook ຕ້ອງຂຶ້ນຕົ້ນດ້ວຍ https://"},
            {"capital HTTPS", Json::object(), "sfFieldfacebook", "HTTPS://fb.com/a", "ລິ້ງ Facebook ຕ້ອງຂຶ້ນຕົ້ນດ້ວຍ https://"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setStored(c.doc);
        StorefrontSettingsScreen &screen = open();
        typeInto(QString::fromUtf8(c.field), QString::fromUtf8(c.text));
        screen.save();
        EXPECT_EQ(screen.lastMessage(), QString::fromUtf8(c.message));
        // Equal to what was there before, without even a new time stamp, so a refused save writes
        // nothing at all.
        EXPECT_EQ(stored(), c.doc);
        _root->navigator()->pop();
    }
}

TEST_F(StorefrontSettingsScreenTest, EditsBanners)
{
    // Of the three products just Tea may be offered as a link. Pearls is in the topping category,
    // spelled with spaces and a capital, and Water has a price of 0.
    shop->catalogue().saveProduct(core::Product(
            QStringLiteral("p1"), QStringLiteral("Tea"), testmoney::kip(10000), QStringLiteral("Drink"), {}));
    shop->catalogue().saveProduct(core::Product(QStringLiteral("top"), QStringLiteral("Pearls"),
            testmoney::kip(5000), QStringLiteral(" Topping "), {}));
    shop->catalogue().saveProduct(core::Product(
            QStringLiteral("free"), QStringLiteral("Water"), testmoney::kip(0), QStringLiteral("Drink"), {}));
    Json banners = Json::array();
    // Five banners fill the list, which hides the button for adding. Each picture ends with its
    // product's id, so a banner can be recognised after it has moved, and "gone" is a product that
    // the catalogue does not have.
    for (const char *id : {"p1", "gone", "", "", ""})
        banners.push_back(Json{{"image", std::string("data:image/png;base64,") + id}, {"productId", id}});
    setStored(Json{{"banners", banners}});
    StorefrontSettingsScreen &screen = open();
    EXPECT_FALSE(shown(QStringLiteral("sfAddBanner")));
    EXPECT_EQ(find<QPushButton>(QStringLiteral("sfBanner0Link"))->text(), QStringLiteral("ລິ້ງໄປ: Tea"));
    // The link to a product that does not exist reads as no link in the button's text.
    EXPECT_EQ(find<QPushButton>(QStringLiteral("sfBanner1Link"))->text(), QStringLiteral("ແຕະເພື່ອລິ້ງໄປສິນຄ້າ (ບໍ່ບັງຄັບ)"));
    // The first banner has nowhere to go, so its button for moving up is not made.
    EXPECT_FALSE(_screen->findChild<QPushButton *>(QStringLiteral("sfBanner0Up")));

    // A banner links to a sellable product, or nowhere.
    click(QStringLiteral("sfBanner1Link"));
    ASSERT_TRUE(screen.linkSheet());
    // One entry, number 0, is all the sheet holds; the topping and the free product would have
    // been numbers 1 and 2.
    EXPECT_FALSE(screen.linkSheet()->findChild<QPushButton *>(QStringLiteral("sfBannerLinkProduct1")));
    QPushButton *tea = screen.linkSheet()->findChild<QPushButton *>(QStringLiteral("sfBannerLinkProduct0"));
    ASSERT_TRUE(tea);
    EXPECT_EQ(tea->text(), QStringLiteral("Tea"));
    tea->click();
    testsupport::spin();
    EXPECT_EQ(screen.model().banners()[1]["productId"], "p1");
    // Choosing a link changes the product and leaves the picture alone.
    EXPECT_EQ(screen.model().banners()[1]["image"], "data:image/png;base64,gone");
    click(QStringLiteral("sfBanner1Link"));
    screen.linkSheet()->findChild<QPushButton *>(QStringLiteral("sfBannerLinkNone"))->click();
    testsupport::spin();
    // Having no link is stored as an empty text, not by taking the field away.
    EXPECT_EQ(screen.model().banners()[1]["productId"], "");

    click(QStringLiteral("sfBanner1Up"));
    testsupport::spin();
    // The whole banner has moved, with its picture and the link that was emptied just before.
    EXPECT_EQ(screen.model().banners()[0]["productId"], "");
    EXPECT_EQ(screen.model().banners()[0]["image"], "data:image/png;base64,gone");
    // Four are left after this, so there is room again and the button for adding comes back.
    click(QStringLiteral("sfBanner4Delete"));
    testsupport::spin();
    EXPECT_TRUE(shown(QStringLiteral("sfAddBanner")));
    click(QStringLiteral("sfAddBanner"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return screen.model().banners().size() == 5; }));
    // The picker gave a PNG and the banner holds a JPEG, so the picture is encoded again before it
    // goes into the settings.
    EXPECT_TRUE(base::jAnyText(screen.model().banners()[4], "image").startsWith(QStringLiteral("data:image/jpeg;base64,")));
}

TEST_F(StorefrontSettingsScreenTest, ClaimsTheLinkOnTheServer)
{
    testsupport::ServerProcess server;
    const auto owner = server.createShopOwner();
    StorefrontSettingsScreen &screen = open(server.baseUrl(), owner.token);
    // The link field appears once the server has answered, so the test has to wait for it.
    ASSERT_TRUE(testsupport::spinUntil([&] { return shown(QStringLiteral("sfSlug")); }));
    EXPECT_EQ(find<QPushButton>(QStringLiteral("sfClaim"))->text(), QStringLiteral("ຈອງລິ້ງນີ້"));
    EXPECT_FALSE(shown(QStringLiteral("sfCopy")));

    typeInto(QStringLiteral("sfSlug"), QStringLiteral("My-Shop_1"));
    // Capitals become small letters and the underscore is dropped, so "My-Shop_1" turns into
    // "my-shop1" while it is typed.
    EXPECT_EQ(find<ui::kit::TextField>(QStringLiteral("sfSlug"))->text(), QStringLiteral("my-shop1"));
    click(QStringLiteral("sfClaim"));
    // No message has been shown so far, so the first one to appear is the answer to the claim.
    ASSERT_TRUE(testsupport::spinUntil([&] { return !screen.lastMessage().isEmpty(); }));
    EXPECT_TRUE(screen.lastMessage().endsWith(QStringLiteral("/s/my-shop1"))) << screen.lastMessage().toStdString();
    EXPECT_EQ(find<QPushButton>(QStringLiteral("sfClaim"))->text(), QStringLiteral("ປ່ຽນລິ້ງ"));
    EXPECT_EQ(find<ui::kit::TextField>(QStringLiteral("sfSlug"))->text(), QStringLiteral("my-shop1"));
    EXPECT_TRUE(shown(QStringLiteral("sfCopy")));
    // The link is kept by the server and not among the settings being edited, so claiming it
    // leaves nothing to save.
    EXPECT_FALSE(screen.model().isDirty());
}

TEST_F(StorefrontSettingsScreenTest, APageMadeForAShopOwnsWhatItWorksThrough)
{
    testsupport::ServerProcess server;
    const auto owner = server.createShopOwner();
    const QString token = owner.token;
    // create() is given the shop, the address and a maker for the picker, and builds the rest
    // itself; the fixture's own store and link client are not used. The token is copied into the
    // function, which may be called long after this statement.
    _screen = StorefrontSettingsScreen::create(
            *shop, server.baseUrl(), [token] { return std::optional<QString>(token); }, clock,
            core::ShopCurrency::kip,
            [](QWidget *) { return std::make_unique<FixedPicturePicker>(); });
    _root->navigator()->push(_screen);
    ASSERT_TRUE(testsupport::spinUntil([&] { return shown(QStringLiteral("sfSlug")); }));
    // With no public address set, the prefix is made from the server's own address and "/s/".
    EXPECT_EQ(find<QLabel>(QStringLiteral("sfSlugPrefix"))->text(), server.baseUrl() + QStringLiteral("/s/"));
    click(QStringLiteral("sfAddBanner"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return _screen->model().banners().size() == 1; }));
    _root->navigator()->pop(); // clean: leaves at once
    testsupport::spin();
    // Carries out the deletion of the popped page now, while the server of this test is still
    // running.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The page is gone, so the pointer must not be used after this.
    _screen = nullptr;
}

TEST_F(StorefrontSettingsScreenTest, ChoosesHowCustomersPay)
{
    // The checksum is calculated over the text including its closing "6304" and added behind it,
    // which makes the payment text one that the page accepts.
    const QString payload = QStringLiteral("00020101021153034185802LA6304");
    shop->documents().saveShopConfig(
            Json{{"paymentEmv", (payload + core::emvCrcHex(payload)).toStdString()}});
    // Both a fixed deposit and a percentage are stored. The percentage wins: its button is checked
    // and the field for the amount is hidden.
    setStored(Json{{"cod", true}, {"codDeposit", 30000}, {"codDepositPct", 20}});
    StorefrontSettingsScreen &screen = open();
    EXPECT_TRUE(shown(QStringLiteral("sfEmvBox")));
    EXPECT_FALSE(shown(QStringLiteral("sfQrNote")));
    EXPECT_FALSE(shown(QStringLiteral("sfDepNoQr")));
    EXPECT_TRUE(find<QPushButton>(QStringLiteral("sfDep20"))->isChecked());
    EXPECT_FALSE(shown(QStringLiteral("sfFieldcodDeposit")));
    screen.save();
    // The fixed amount is kept in the store although the percentage is the one in force.
    EXPECT_EQ(stored()["codDeposit"], 30000);
    EXPECT_EQ(stored()["codDepositPct"], 20);

    click(QStringLiteral("sfDep30"));
    // 30 percent of the 500,000 in the example is 150,000.
    EXPECT_EQ(find<QLabel>(QStringLiteral("sfDepExample"))->text(), QStringLiteral("ຕົວຢ່າງ: ຍອດ 500,000 ກີບ ມັດຈຳ 150,000 ກີບ"));
    click(QStringLiteral("sfDepFixed"));
    // Without a flat delivery fee the fixed deposit starts at 20000, and the 30000 stored at the
    // beginning does not come back.
    EXPECT_EQ(find<ui::kit::TextField>(QStringLiteral("sfFieldcodDeposit"))->text(), QStringLiteral("20000"));
    // The deposit is switched off first, so that choosing the fixed one again works out a new
    // starting amount.
    click(QStringLiteral("sfDepNone"));
    click(QStringLiteral("sfShipFlat"));
    typeInto(QStringLiteral("sfFieldflatFee"), QStringLiteral("25000"));
    click(QStringLiteral("sfDepFixed"));
    // Now there is a flat fee of 25000, and the deposit starts at that amount instead of 20000.
    EXPECT_EQ(find<ui::kit::TextField>(QStringLiteral("sfFieldcodDeposit"))->text(), QStringLiteral("25000"));
    EXPECT_TRUE(shown(QStringLiteral("sfDepFee")));

    // The number is brought to its local form before it is kept: "+856" becomes "0" and the spaces
    // go, which gives 02055551234.
    EXPECT_TRUE(screen.model().block(QStringLiteral("+856 20 5555 1234")));
    // A number of seven digits is turned down, and the count on the button below stays at 1.
    EXPECT_FALSE(screen.model().block(QStringLiteral("5551234")));
    EXPECT_TRUE(find<QPushButton>(QStringLiteral("sfBlocked"))->text().startsWith(QStringLiteral("ເບີທີ່ບລັອກ COD (1)")));
    EXPECT_EQ(screen.model().blockedPhones()[0]["phone"], "02055551234");
}

TEST_F(StorefrontSettingsScreenTest, AnInvalidPaymentTextLeavesTheDepositUnpayable)
{
    shop->documents().saveShopConfig(Json{{"paymentEmv", "0002010102113867001612345"}});
    setStored(Json{{"cod", true}});
    StorefrontSettingsScreen &screen = open();
    // A payment text that does not hold up is treated like none at all: its box is hidden and the
    // note about the missing QR appears.
    EXPECT_FALSE(shown(QStringLiteral("sfEmvBox")));
    EXPECT_EQ(find<QLabel>(QStringLiteral("sfQrNote"))->text(), QStringLiteral("ຍັງບໍ່ມີຮູບ QR ຮັບເງິນ — ລູກຄ້າຈະໂອນບໍ່ໄດ້"));
    EXPECT_TRUE(shown(QStringLiteral("sfDepNoQr")));
    click(QStringLiteral("sfDep10"));
    // A deposit of 10 percent needs a way to be paid, so this save is refused.
    screen.save();
    EXPECT_EQ(screen.lastMessage(), QStringLiteral("ມັດຈຳ COD ຕ້ອງມີ QR ຮັບເງິນ — ເລືອກຮູບ QR ກ່ອນ"));
    click(QStringLiteral("sfPickQr"));
    // A chosen picture is enough to pay by, although the payment text is still the invalid one.
    ASSERT_TRUE(testsupport::spinUntil([&] { return !shown(QStringLiteral("sfDepNoQr")); }));
    screen.save();
    EXPECT_EQ(screen.lastMessage(), QStringLiteral("ບັນທຶກແລ້ວ"));
}

TEST_F(StorefrontSettingsScreenTest, AShopWithoutCouponsGetsTheHintAndMakesItsFirstCode)
{
    StorefrontSettingsScreen &screen = open();
    EXPECT_TRUE(shown(QStringLiteral("sfCouponsHint")));
    ASSERT_TRUE(shown(QStringLiteral("sfAddCoupon")));
    click(QStringLiteral("sfAddCoupon"));
    // The dialog is reached through the coupons editor that opened it, not by searching the page.
    ui::CouponDialog *dialog = find<ui::CouponsEditor>(QStringLiteral("sfCoupons"))->dialog();
    ASSERT_TRUE(dialog);
    QTest::keyClicks(dialog->findChild<ui::kit::TextField *>(QStringLiteral("sfCouponCode"))->edit(),
            QStringLiteral("FIRST1"));
    QTest::keyClicks(dialog->findChild<ui::kit::TextField *>(QStringLiteral("sfCouponValue"))->edit(),
            QStringLiteral("10"));
    dialog->confirm();
    testsupport::spin();
    // The list's replaced widgets may still be waiting for deletion, and findChild() would go on
    // finding them. Carrying the deletions out here makes the check for a vanished hint mean
    // something.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown(QStringLiteral("sfCoupon0")));
    EXPECT_FALSE(_screen->findChild<QLabel *>(QStringLiteral("sfCouponsHint")));
    screen.save();
    ASSERT_EQ(stored()["coupons"].size(), 1u);
    EXPECT_EQ(stored()["coupons"][0]["code"], "FIRST1");
    click(QStringLiteral("sfCoupon0Delete"));
    testsupport::spin();
    // Again needed so that the old row and the new hint are not looked up side by side.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown(QStringLiteral("sfCouponsHint"))) << "the last one gone, the hint is back";
}

TEST_F(StorefrontSettingsScreenTest, CouponsAndTheDeliveryWindowAreSavedWithTheRest)
{
    // Three orders used the code but one of them was rejected, and the summary counts 2.
    for (const char *status : {"rejected", "new", "new"})
        shop->documents().addDoc(QStringLiteral("online_orders"),
                Json{{"status", status}, {"coupon", Json{{"code", "LIVE20"}}}});
    setStored(Json{{"coupons", Json::array({Json{{"code", "LIVE20"}, {"type", "amount"}, {"value", 10000}}})}});
    StorefrontSettingsScreen &screen = open();
    EXPECT_EQ(find<QLabel>(QStringLiteral("sfCoupon0Summary"))->text(), QStringLiteral("ຫຼຸດ 10,000 ກີບ · ໃຊ້ແລ້ວ 2"));

    click(QStringLiteral("sfAddCoupon"));
    ui::CouponDialog *dialog = find<ui::CouponsEditor>(QStringLiteral("sfCoupons"))->dialog();
    ASSERT_TRUE(dialog);
    auto *code = dialog->findChild<ui::kit::TextField *>(QStringLiteral("sfCouponCode"))->edit();
    QTest::keyClicks(code, QStringLiteral("live20"));
    // The field turns the code into capitals while it is typed, so "live20" meets the existing
    // LIVE20 and is refused as a duplicate.
    EXPECT_EQ(code->text(), QStringLiteral("LIVE20"));
    QTest::keyClicks(dialog->findChild<ui::kit::TextField *>(QStringLiteral("sfCouponValue"))->edit(), QStringLiteral("15"));
    dialog->confirm();
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("sfCouponError"))->text(), QStringLiteral("ມີໂຄ້ດນີ້ແລ້ວ"));
    // The refused dialog stays open with its contents, so changing the last character gives LIVE25
    // and the value of 15 need not be typed again.
    QTest::keyClick(code, Qt::Key_Backspace);
    QTest::keyClicks(code, QStringLiteral("5"));
    dialog->confirm();
    testsupport::spin();
    EXPECT_TRUE(screen.model().isDirty());

    toggle(QStringLiteral("sfEtaOn"));
    testsupport::spin();
    EXPECT_TRUE(shown(QStringLiteral("sfEtaPreset1")));
    EXPECT_TRUE(find<QPushButton>(QStringLiteral("sfEtaPreset1"))->isChecked()); // (1, 3) as read
    screen.save();
    const Json saved = stored();
    ASSERT_EQ(saved["coupons"].size(), 2u);
    // The new coupon is added behind the one that was already stored.
    EXPECT_EQ(saved["coupons"][1]["code"], "LIVE25");
    EXPECT_EQ(saved["coupons"][1]["value"], 15);
    EXPECT_EQ(saved["etaOn"], true);
    // Nobody chose these days: switching the window on writes the pair it was showing, 1 to 3,
    // along with the switch.
    EXPECT_EQ(saved["etaMin"], 1);
    EXPECT_EQ(saved["etaMax"], 3);

    toggle(QStringLiteral("sfCoupon0Active"));
    testsupport::spin();
    // The page takes the editor's changed list into its working copy at once; the stored settings
    // wait for the next save.
    EXPECT_EQ(screen.model().copy()["coupons"][0]["active"], false);
    click(QStringLiteral("sfCoupon0Delete"));
    testsupport::spin();
    EXPECT_EQ(screen.model().copy()["coupons"].size(), 1u);
}

} // namespace

TEST_F(StorefrontSettingsScreenTest, TemplateSectionChoosesCoverAndCategoryPictures)
{
    shop->catalogue().saveProduct(core::Product(
            QStringLiteral("p1"), QStringLiteral("a"), testmoney::kip(1000), QStringLiteral("Drinks"), QString()));
    // Two products give two categories, and this one also has a picture of its own, which the
    // category can go back to when a chosen picture is reset.
    shop->catalogue().saveProduct(core::Product(QStringLiteral("p2"), QStringLiteral("b"), testmoney::kip(1000),
            QStringLiteral("Food"), QStringLiteral("https://img/b.png")));
    // Starts from a template id with a capital and from a cover that is present but empty, two
    // values that must be read as their plain defaults.
    setStored({{"template", "Premium"}, {"cover", ""}});
    open();
    auto *basic = find<QPushButton>(QStringLiteral("tpl-basic"));
    EXPECT_TRUE(basic->isChecked()) << "an id in other case is basic";
    // The basic template has no cover, so the button for choosing one does not exist.
    EXPECT_FALSE(_screen->findChild<QWidget *>(QStringLiteral("cover-pick")));

    click(QStringLiteral("tpl-premium"));
    testsupport::spin();
    EXPECT_EQ(find<QPushButton>(QStringLiteral("cover-pick"))->text(), QStringLiteral("ເລືອກຮູບ"));
    EXPECT_FALSE(_screen->findChild<QWidget *>(QStringLiteral("cover-remove"))) << "an empty cover is no cover";
    click(QStringLiteral("cover-pick"));
    testsupport::spin();
    // Searching backwards from position 0 can match at the start alone, so this asks whether the
    // text begins with the prefix.
    ASSERT_TRUE(_screen->model().copy()["cover"].get<std::string>().rfind("data:image/", 0) == 0);
    click(QStringLiteral("cover-remove"));
    testsupport::spin();
    EXPECT_EQ(_screen->model().copy()["cover"], "") << "deleting stores the empty text";

    click(QStringLiteral("cat-img-Food"));
    testsupport::spin();
    // One entry, for Food; the category that was left alone gets none.
    EXPECT_EQ(_screen->model().copy()["catImages"].size(), 1);
    EXPECT_EQ(find<QWidget>(QStringLiteral("cat-Food"))->findChild<QLabel *>(QStringLiteral("catSource"))->text(),
            QStringLiteral("ຮູບທີ່ເລືອກເອງ"));
    click(QStringLiteral("cat-reset-Food"));
    testsupport::spin();
    // Resetting takes the entry out and leaves an empty list behind, not a missing field.
    EXPECT_EQ(_screen->model().copy()["catImages"], Json::array());

    click(QStringLiteral("tpl-lookbook"));
    testsupport::spin();
    EXPECT_TRUE(_screen->findChild<QWidget *>(QStringLiteral("tplLookbookTip")));
    // The cover belongs to the premium template and its button goes when another one is chosen;
    // the tip takes over for this template.
    EXPECT_FALSE(_screen->findChild<QWidget *>(QStringLiteral("cover-pick")));
    EXPECT_EQ(stored().value("template", ""), "Premium") << "nothing is written before the save";
}

#include "data/images/net_image_cache.h"
#include "support/stub_server.h"
#include "ui/images/cached_net_image.h"
#include "ui/kit/theme/courier_logo.h"

#include <QTemporaryDir>

#include <httplib.h>

TEST_F(StorefrontSettingsScreenTest, ShowsCourierLogosWebPicturesAndTheLinkPrefix)
{
    const QByteArray png = sfSolidPng(Qt::blue);
    // Declared after the picture that its handler refers to, so it is destroyed first and never
    // answers with bytes that are gone.
    testsupport::StubServer stub;
    stub.get("/img/banner.png", [&](const httplib::Request &, httplib::Response &res) {
        res.set_content(png.toStdString(), "image/png");
    });
    stub.start();
    const std::string url = stub.baseUrl() + "/img/banner.png";
    setStored(Json{{"banners", Json::array({Json{{"image", url}, {"productId", ""}}})}, {"qrImage", url}});
    QTemporaryDir dir;
    // The cache starts in an empty folder, so the pictures have to come from the stub server the
    // first time.
    data::NetImageCache cache(dir.path());
    StorefrontSettingsScreen &screen = open();
    // Given to a page that is already open, which must switch its web pictures over to the cache.
    screen.setNetImages(&cache);

    // Pictures stored as web links load through the network pictures.
    for (const char *name : {"sfBanner0Thumb", "sfQrThumb"}) {
        auto *view = _screen->findChild<ui::CachedNetImage *>(QString::fromLatin1(name));
        ASSERT_TRUE(view) << name;
        EXPECT_EQ(view->size(), QString::fromLatin1(name) == QLatin1String("sfQrThumb") ? QSize(84, 84) : QSize(112, 56));
        ASSERT_TRUE(testsupport::spinUntil([&] {
            // Looked up again on every round, because a row that is rebuilt in the meantime would
            // leave the old pointer dangling.
            view = _screen->findChild<ui::CachedNetImage *>(QString::fromLatin1(name));
            return view && view->state() == ui::ImagePane::State::Picture;
        })) << name;
    }

    // Each courier row ends with its logo; a courier without one shows the truck.
    for (const char *code : {"anousith", "hal", "mixay"}) {
        auto *logo = find<ui::CourierLogo>(QStringLiteral("sfCourierLogo") + QString::fromLatin1(code));
        ASSERT_TRUE(logo);
        // These three couriers have a logo of their own; the one checked after the loop has none.
        EXPECT_FALSE(logo->logo().isNull()) << code;
        EXPECT_EQ(logo->size(), QSize(32, 32));
    }
    EXPECT_TRUE(find<ui::CourierLogo>(QStringLiteral("sfCourierLogoother"))->logo().isNull());

    // Each swatch shows its colour.
    for (int i : {0, 9}) {
        // The middle of an icon of 22 by 22 is taken, well away from its smooth edge, for the
        // swatches at 0 and 9.
        const QImage dot = find<QPushButton>(QStringLiteral("sfSwatch%1").arg(i))->icon().pixmap(QSize(22, 22)).toImage();
        EXPECT_EQ(dot.pixelColor(11, 11).rgb(), core::storefrontSwatches()[size_t(i)].rgb()) << i;
    }

    // The link field starts with the storefront's public address and "/s/".
    screen.setPublicAddress(QStringLiteral("https://shop.example.la/"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("sfSlugPrefix"))->text(), QStringLiteral("https://shop.example.la/s/"));
}

TEST_F(StorefrontSettingsScreenTest, LinkFieldCountsItsLettersAndQrMaterialsWaitForAClaimedLink)
{
    testsupport::ServerProcess server;
    const auto owner = server.createShopOwner();
    StorefrontSettingsScreen &screen = open(server.baseUrl(), owner.token);
    ASSERT_TRUE(testsupport::spinUntil([&] { return shown(QStringLiteral("sfSlug")); }));
    EXPECT_EQ(find<QLabel>(QStringLiteral("sfSlugCounter"))->text(), QStringLiteral("0/30"));
    EXPECT_FALSE(shown(QStringLiteral("sfQrMaterials"))) << "no link claimed yet";
    typeInto(QStringLiteral("sfSlug"), QStringLiteral("My-Shop_1"));
    // Nine characters were typed but the underscore was dropped, so the counter shows the 8 that
    // remain in the field.
    EXPECT_EQ(find<QLabel>(QStringLiteral("sfSlugCounter"))->text(), QStringLiteral("8/30"));
    click(QStringLiteral("sfClaim"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return !screen.lastMessage().isEmpty(); }));
    // The first message marks the end of the claim, and from then on there is a link to make QR
    // materials for.
    EXPECT_TRUE(shown(QStringLiteral("sfQrMaterials")));
}


#include "data/store/repository_catalogue.h"
#include "support/async_test.h"
#include "ui/storefront/listings_screen.h"
#include "ui/storefront/post_image_flow.h"

TEST_F(StorefrontSettingsScreenTest, ListingsAndPostsOpenedFromThePageLoadWebPhotos)
{
    const QByteArray png = sfSolidPng(Qt::blue);
    testsupport::StubServer stub;
    stub.get("/img/shirt.png", [&](const httplib::Request &, httplib::Response &res) {
        res.set_content(png.toStdString(), "image/png");
    });
    stub.start();
    const std::string url = stub.baseUrl() + "/img/shirt.png";
    // The product has no picture itself. The web address is in its listing, so what the row shows
    // can come from there alone.
    shop->catalogue().saveProduct(core::Product(QStringLiteral("p1"), QStringLiteral("ເສື້ອ"), testmoney::kip(50000),
            QStringLiteral("Other"), QString()));
    shop->documents().setDoc(QStringLiteral("listings"), QStringLiteral("p1"),
            {{"visible", true}, {"images", Json::array({url})}});

    testsupport::ServerProcess server;
    const auto owner = server.createShopOwner();
    const QString token = owner.token;
    QTemporaryDir dir;
    data::NetImageCache cache(dir.path());
    // No maker for a picker is passed, as this test chooses no pictures.
    _screen = StorefrontSettingsScreen::create(*shop, server.baseUrl(),
            [token] { return std::optional<QString>(token); }, clock, core::ShopCurrency::kip, {});
    // Set before anything is opened from the page, so that the listings and the post preview can
    // load through the same cache.
    _screen->setNetImages(&cache);
    _root->navigator()->push(_screen);
    ASSERT_TRUE(testsupport::spinUntil([&] { return shown(QStringLiteral("sfSlug")); }));
    typeInto(QStringLiteral("sfSlug"), QStringLiteral("web-photo"));
    click(QStringLiteral("sfClaim"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return !_screen->lastMessage().isEmpty(); }));

    click(QStringLiteral("sfListings"));
    testsupport::spin();
    // Searched from the root window, since the listings are a page of their own beside the
    // settings page.
    auto *listings = _root->findChild<ui::ListingsScreen *>();
    ASSERT_TRUE(listings);
    auto *row = listings->findChild<QPushButton *>(QStringLiteral("listing-p1"));
    ASSERT_TRUE(row);
    auto *thumb = row->findChild<ui::CachedNetImage *>(QStringLiteral("listingThumb"));
    ASSERT_TRUE(thumb) << "a web photo is no bare icon";
    // The thumbnail exists before its picture does; the state changes once the stub server has
    // delivered it.
    EXPECT_TRUE(testsupport::spinUntil([&] { return thumb->state() == ui::ImagePane::State::Picture; }));

    row->click();
    testsupport::spin();
    auto *editor = _root->findChild<ui::ListingEditor *>();
    ASSERT_TRUE(editor);
    // Runs the coroutine to its end, which comes while the preview is still open, so the finished
    // picture can be read from it.
    testsupport::run(editor->makePost());
    auto *preview = _root->findChild<ui::PostPreviewDialog *>(QStringLiteral("postPreview"));
    ASSERT_TRUE(preview);
    const QImage post = QImage::fromData(preview->png());
    ASSERT_FALSE(post.isNull());
    // Half the width and a quarter of the height is a point inside the photo. The web picture is
    // plain blue, so the colour there can be compared exactly.
    EXPECT_EQ(post.pixelColor(post.width() / 2, post.height() / 4).rgb(), QColor(Qt::blue).rgb())
            << "the post's photo is the web picture";
    // Closes the preview, so that no dialog is left open when the window is taken down.
    preview->done(false);
}
