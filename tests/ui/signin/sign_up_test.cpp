/*
 * Tests opening a shop account in two layers: the form model's static functions as plain calls,
 * then the page over a real server process. The screen tests share one server, while each test
 * gets its own window, stores and authentication facade. A test fills the form, sends it and turns
 * the event loop until a dialog or message bar shows, then reads the outcome from the window, the
 * memory backend or the server. Accounts outlive the test that made them, so a new account needs
 * an address not used before.
 */
#include "ui/signin/shop_sign_up_screen.h"

#include "data/auth/pocketbase_auth.h"
#include "support/server_process.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/signin/cloud_login_screen.h"
#include "ui/signin/shop_sign_up_model.h"

#include <QNetworkAccessManager>
#include <QTest>

#include "signin_fixture.h"

using namespace Qt::StringLiterals;

namespace {

TEST(ShopSignUpModel, RefusesAnIncompleteFormOrAShortPhoneBeforeAnyCall)
{
    const QString incomplete = u"ກະລຸນາປ້ອນຂໍ້ມູນໃຫ້ຄົບ!"_s;
    const QString phone = u"ກະລຸນາໃສ່ເບີໂທໃຫ້ຖືກ (ເຊັ່ນ 020 5555 1234)"_s;
    struct Case
    {
        const char *name;
        ui::ShopSignUpModel::Form form;
        QString refusal;
    };
    // An empty refusal means the form is accepted. The phone rule counts ASCII digits and ignores
    // other characters: "555 1234" has 7 and is refused, "(21) 555-123" has 2 + 3 + 3 = 8 and
    // passes, and eleven Lao digits count as none. The password need only be non-empty, so three
    // spaces pass.
    const Case cases[] = {
            {"no name", {u""_s, u"02055551234"_s, u"a@b.la"_s, u"secret1"_s}, incomplete},
            {"no e-mail", {u"Noy"_s, u"02055551234"_s, u""_s, u"secret1"_s}, incomplete},
            {"no password", {u"Noy"_s, u"02055551234"_s, u"a@b.la"_s, u""_s}, incomplete},
            {"seven digits", {u"Noy"_s, u"555 1234"_s, u"a@b.la"_s, u"secret1"_s}, phone},
            {"Lao digits do not count", {u"Noy"_s, u"໐໒໐໕໕໕໕໑໒໓໔"_s, u"a@b.la"_s, u"secret1"_s}, phone},
            {"eight digits", {u"Noy"_s, u"(21) 555-123"_s, u"a@b.la"_s, u"secret1"_s}, {}},
            {"dashes ignored", {u"Noy"_s, u"020-5555-1234"_s, u"a@b.la"_s, u"secret1"_s}, {}},
            {"blank password passes", {u"Noy"_s, u"02055551234"_s, u"a@b.la"_s, u"   "_s}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ui::ShopSignUpModel::check(c.form), c.refusal);
    }
}

TEST(ShopSignUpModel, FailureTextsFollowTheErrorKind)
{
    using core::FirebaseAuthException;
    // The error code picks this text: the exception's own message is worded differently and is
    // dropped.
    EXPECT_EQ(ui::ShopSignUpModel::failureText(FirebaseAuthException(
                      u"email-already-in-use"_s, u"ອີເມລນີ້ມີຄົນໃຊ້ແລ້ວ"_s)),
            u"ອີເມວນີ້ຖືກໃຊ້ໄປແລ້ວ"_s);
    // For this code the message the exception carries is shown as it is, without a prefix.
    EXPECT_EQ(ui::ShopSignUpModel::failureText(
                      FirebaseAuthException(u"weak-password"_s, u"ລະຫັດຜ່ານສັ້ນເກີນໄປ"_s)),
            u"ລະຫັດຜ່ານສັ້ນເກີນໄປ"_s);
    EXPECT_EQ(ui::ShopSignUpModel::failureText(base::Error(u"ບັນທຶກບໍ່ໄດ້"_s)),
            u"ເກີດຂໍ້ຜິດພາດ: ບັນທຶກບໍ່ໄດ້"_s);
    // A plain exception has no code field, so the code is looked for inside its text, even in the
    // middle.
    EXPECT_EQ(ui::ShopSignUpModel::failureText(std::runtime_error("x email-already-in-use y")),
            u"ອີເມວນີ້ຖືກໃຊ້ໄປແລ້ວ"_s);
}

class SignUpScreenTest : public signintest::SignInTest
{
protected:
    static void SetUpTestSuite() { server = std::make_unique<testsupport::ServerProcess>(); }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override
    {
        SignInTest::SetUp();
        // The fixture starts with another address, so the server's own must be put in before the
        // page is used; LazyAuth gets a function that reads it when called.
        serverUrl = server->baseUrl();
        configureAuth(std::make_shared<data::LazyAuth>([this] { return serverUrl; }, nam));
        // The form is opened from the login page, as a user does, so that there is a page to go
        // back to.
        root->navigator()->replaceAll(new ui::CloudLoginScreen(signInServices));
        testsupport::spin();
        find<QPushButton>("newShopButton")->click();
        testsupport::spin();
        ASSERT_EQ(topName(), u"shopSignUpScreen"_s);
    }

    void fill(const QString &name, const QString &phone, const QString &email, const QString &password)
    {
        field("signUpName")->setText(name);
        field("signUpPhone")->setText(phone);
        field("signUpEmail")->setText(email);
        field("signUpPassword")->setText(password);
    }

    // Gives an empty string both with no bar and with a bar that is not showing, so callers can
    // wait for a non-empty text.
    QString barText() const
    {
        auto *bars = root->messageBars();
        return bars && bars->isShowing() ? bars->currentText() : QString();
    }

    static inline std::unique_ptr<testsupport::ServerProcess> server;
    QNetworkAccessManager nam;
};

TEST_F(SignUpScreenTest, OpensTheShopWritesBothDocumentsAndReturnsToTheLoginPage)
{
    const QString email = u"new.%1@shop.example"_s.arg(clock.nowMs());
    // The spaces at the ends are deliberate: the profile document must keep them, while the server
    // account must not.
    fill(u"Noy "_s, u"020 5555 1234"_s, email + u" "_s, u" secret123 "_s);
    find<QPushButton>("signUpConfirm")->click();
    ASSERT_TRUE(testsupport::spinUntil([&] { return openDialog("signUpDoneDialog"); }));
    EXPECT_EQ(labelText("signUpDoneTitle"), u"ສຳເລັດ! 🎉"_s);
    EXPECT_EQ(labelText("signUpDoneText"), u"ເປີດຮ້ານສຳເລັດແລ້ວ!"_s);

    const auto user = firebaseAuth.currentUser();
    ASSERT_TRUE(user) << "the new account is signed in";
    const base::Json profile = profileOf(user->uid);
    EXPECT_EQ(signintest::text(profile, "name"), u"Noy "_s);
    EXPECT_EQ(signintest::text(profile, "email"), email + u" "_s) << "stored as typed";
    EXPECT_EQ(signintest::text(profile, "phone"), u"020 5555 1234"_s);
    EXPECT_EQ(signintest::text(profile, "role"), u"Admin"_s);
    // The shop takes its owner's uid as its id, which is why the shop document is read under that
    // uid below.
    EXPECT_EQ(signintest::text(profile, "shopId"), user->uid);
    EXPECT_TRUE(profile.contains("createdAt"));
    const auto shop = backend->get({u"shops"_s, user->uid});
    ASSERT_TRUE(shop);
    // Two spaces: the name as typed, "Noy ", followed by " Shop".
    EXPECT_EQ(signintest::text(shop->data, "shopName"), u"Noy  Shop"_s);
    EXPECT_EQ(signintest::text(shop->data, "ownerId"), user->uid);

    // The server account has the trimmed e-mail, password and name.
    const auto account = server->signIn(email, u"secret123"_s);
    EXPECT_EQ(signintest::text(account.record, "name"), u"Noy"_s);
    EXPECT_EQ(signintest::text(account.record, "phone"), u"020 5555 1234"_s);
    EXPECT_EQ(account.shopId, user->uid);

    // A tap beside the dialog does not close it; its one button goes back to the login page.
    auto *dialog = openDialog("signUpDoneDialog");
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
    testsupport::spin();
    ASSERT_TRUE(openDialog("signUpDoneDialog"));
    find<QPushButton>("signUpDoneLogin")->click();
    ASSERT_TRUE(waitForTop("cloudLoginScreen"));
    EXPECT_EQ(root->navigator()->depth(), 1);
}

TEST_F(SignUpScreenTest, ATakenEmailShowsItsMessageAndKeepsTheForm)
{
    const auto owner = server->createShopOwner();
    fill(u"Noy"_s, u"02055551234"_s, owner.email, u"secret123"_s);
    find<QPushButton>("signUpConfirm")->click();
    // Checked before the event loop turns again, so the press itself must show the busy sign.
    EXPECT_TRUE(find("signUpBusy")->isVisible());
    ASSERT_TRUE(testsupport::spinUntil([&] { return !barText().isEmpty(); }));
    EXPECT_EQ(barText(), u"ອີເມວນີ້ຖືກໃຊ້ໄປແລ້ວ"_s);
    EXPECT_FALSE(find("signUpBusy")->isVisible());
    EXPECT_EQ(field("signUpEmail")->text(), owner.email);
    EXPECT_EQ(topName(), u"shopSignUpScreen"_s);
    EXPECT_FALSE(openDialog("signUpDoneDialog"));
}

TEST_F(SignUpScreenTest, AShortPhoneIsRefusedWithoutAServerCall)
{
    const QString email = u"short.%1@shop.example"_s.arg(clock.nowMs());
    fill(u"Noy"_s, u"555-1234"_s, email, u"secret123"_s);
    find<QPushButton>("signUpConfirm")->click();
    testsupport::spin();
    EXPECT_EQ(barText(), u"ກະລຸນາໃສ່ເບີໂທໃຫ້ຖືກ (ເຊັ່ນ 020 5555 1234)"_s);
    EXPECT_THROW(server->signIn(email, u"secret123"_s), std::runtime_error) << "no account made";
}

TEST_F(SignUpScreenTest, OpensOnTheNameFieldTabWalksTheFormAndEnterSendsIt)
{
    EXPECT_EQ(root->focusWidget(), field("signUpName"));
    EXPECT_EQ(tabWalk(4),
            QStringList({u"signUpPhone"_s, u"signUpEmail"_s, u"signUpPassword"_s,
                    u"signUpConfirm"_s}));
    // Enter walks down the form and sends it from the last field.
    fill(u"Noy"_s, u"555-1234"_s, u"noy@shop.example"_s, u"secret123"_s);
    // The short phone makes the last Enter end in a message instead of an account, so this test
    // leaves nothing on the server.
    field("signUpName")->setFocus();
    for (const char *name : {"signUpName", "signUpPhone", "signUpEmail", "signUpPassword"}) {
        ASSERT_EQ(root->focusWidget(), field(name));
        QTest::keyClick(field(name), Qt::Key_Return);
    }
    testsupport::spin();
    EXPECT_EQ(barText(), u"ກະລຸນາໃສ່ເບີໂທໃຫ້ຖືກ (ເຊັ່ນ 020 5555 1234)"_s);
}

TEST_F(SignUpScreenTest, EnterOrEscapeInTheSuccessDialogGoesOnToTheLogin)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        // The first round starts on the form from SetUp; the second starts on the login page,
        // where the first one ended.
        if (topName() != u"shopSignUpScreen"_s) {
            find<QPushButton>("newShopButton")->click();
            testsupport::spin();
        }
        ASSERT_EQ(topName(), u"shopSignUpScreen"_s);
        // The key's number is part of the address because the manual clock may not have moved
        // between the rounds: Return gives 16777220 and Escape 16777216.
        fill(u"Noy"_s, u"020 5555 1234"_s,
                u"keys.%1.%2@shop.example"_s.arg(clock.nowMs()).arg(int(key)), u"secret123"_s);
        find<QPushButton>("signUpConfirm")->click();
        ASSERT_TRUE(testsupport::spinUntil([&] { return openDialog("signUpDoneDialog"); }));
        EXPECT_EQ(root->focusWidget(), find<QPushButton>("signUpDoneLogin"));
        QTest::keyClick(root->focusWidget(), key);
        ASSERT_TRUE(waitForTop("cloudLoginScreen"));
        EXPECT_FALSE(openDialog("signUpDoneDialog"));
        // Clears the closed dialog and page, so the next round's lookups by name do not meet the
        // old widgets.
        uitest::flushDeletes();
    }
}

} // namespace
