/*
 * Drives the login page and its dialogs as a user would, with clicks, typed text and keys, and
 * finds widgets by object name in the fixture's root window. Sign-ins go to a real server process
 * shared by the suite, and their outcome shows in the top page, the open dialog, the focus and the
 * secret store. Network answers arrive in real time, so tests wait for them with spinUntil or
 * waitForTop, whereas the long press follows the test's clock and moves only when a test advances
 * it. The parameterised button tests need no server, since they look only at how the address in
 * use shapes the control.
 */
#include "ui/signin/cloud_login_screen.h"

#include "data/auth/pocketbase_auth.h"
#include "support/server_process.h"
#include "ui/pos/pos_screen.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/signin/cloud_login_model.h"
#include "ui/signin/server_settings_button.h"

#include <QAction>
#include <QNetworkAccessManager>
#include <QStackedWidget>
#include <QTest>

#include "signin_fixture.h"

using namespace Qt::StringLiterals;

namespace {

class LoginScreenTest : public signintest::SignInTest
{
protected:
    static void SetUpTestSuite() { server = std::make_unique<testsupport::ServerProcess>(); }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override
    {
        SignInTest::SetUp();
        // Faults live in the shared server process, so one left by an earlier test would otherwise
        // hit this one.
        server->clearFaults();
        serverUrl = server->baseUrl();
        // The address is looked up through the member when needed, so one saved in the server
        // dialog serves the next sign-in without a new backend.
        configureAuth(std::make_shared<data::LazyAuth>([this] { return serverUrl; }, nam));
    }

    // The login page as the only page of the stack.
    void openLogin()
    {
        root->navigator()->replaceAll(new ui::CloudLoginScreen(signInServices));
        testsupport::spin();
        uitest::flushDeletes();
    }

    // Only starts the attempt; the caller has to wait for the page or dialog that follows. Setting
    // the texts and clicking from code leaves the keyboard focus where it was.
    void signIn(const QString &email, const QString &password)
    {
        field("loginEmail")->setText(email);
        field("loginPassword")->setText(password);
        find<QPushButton>("loginButton")->click();
    }

    // Gives an empty string both when there is no message bar host and when no bar is showing, so
    // a test can wait for a bar by waiting for text.
    QString barText() const
    {
        auto *bars = root->messageBars();
        return bars && bars->isShowing() ? bars->currentText() : QString();
    }

    static inline std::unique_ptr<testsupport::ServerProcess> server;
    QNetworkAccessManager nam;
};

TEST_F(LoginScreenTest, ShowsTheProductTitleAndTheNewShopCard)
{
    openLogin();
    EXPECT_EQ(find<QLabel>("loginTitle")->text(), u"Vexlo Plondi POS"_s);
    find<QPushButton>("newShopButton")->click();
    testsupport::spin();
    EXPECT_EQ(topName(), u"shopSignUpScreen"_s);
    EXPECT_EQ(root->navigator()->depth(), 2) << "pushed over the login page";
}

TEST_F(LoginScreenTest, SignInTrimsTheFieldsAndReplacesTheStackWithTheSaleScreen)
{
    const auto owner = server->createShopOwner({}, u"secret123"_s, base::Json{{"name", "Noy"}});
    // Makes the final depth of 1 meaningful: the sale screen must replace the whole stack, not
    // just the login page.
    root->navigator()->push(new QWidget); // a page below the login page
    root->navigator()->push(new ui::CloudLoginScreen(signInServices));
    testsupport::spin();

    // The account's password has no blanks, so the sign-in works only if the page trims both
    // fields.
    signIn(u"  "_s + owner.email + u" "_s, u" secret123  "_s);
    ASSERT_TRUE(waitForTop("posScreen")) << topName().toStdString();
    EXPECT_EQ(root->navigator()->depth(), 1);
    auto *pos = qobject_cast<ui::PosScreen *>(top());
    EXPECT_EQ(pos->user().shopId, owner.shopId);
    EXPECT_EQ(pos->user().name, u"Noy"_s);
    EXPECT_EQ(pos->user().username, owner.email);
    const auto entry = base::parseJson(secrets.peek(ui::AuthService::kRememberedLoginKey)->toUtf8());
    EXPECT_EQ(signintest::text(entry, "secret"), u"secret123"_s) << "remembered trimmed";
}

TEST_F(LoginScreenTest, EnterInTheEmailFieldSignsIn)
{
    const auto owner = server->createShopOwner({}, u"secret123"_s);
    openLogin();
    field("loginEmail")->setText(owner.email);
    field("loginPassword")->setText(u"secret123"_s);
    QTest::keyClick(field("loginEmail"), Qt::Key_Return);
    ASSERT_TRUE(waitForTop("posScreen")) << topName().toStdString();
}

TEST_F(LoginScreenTest, AWrongPasswordShowsTheDialogAndAllowsAnotherTry)
{
    const auto owner = server->createShopOwner();
    openLogin();
    // Held until the busy state has been seen.
    server->addFault({.method = "POST", .path = u"/api/collections/users/auth-with-password"_s,
            .delayMs = 600000, .times = 1});
    signIn(owner.email, u"wrong-one"_s);
    testsupport::spin();
    // The ten-minute delay of the fault holds the answer back, so the busy state can be checked
    // without a race.
    EXPECT_FALSE(find<QPushButton>("loginButton")->isEnabled()) << "busy while signing in";
    EXPECT_FALSE(find<QPushButton>("forgotPassword")->isEnabled());
    EXPECT_TRUE(find("loginBusy")->isVisible()) << "a ring in the button's place";
    find<QPushButton>("loginButton")->click(); // ignored while busy
    // Lets the held answer go; otherwise the delay would outlast the 30-second wait below.
    server->releaseFaults();

    ASSERT_TRUE(testsupport::spinUntil([&] { return openDialog("actionDialog"); }, 30000));
    EXPECT_EQ(labelText("actionTitle"), u"ເຂົ້າລະບົບບໍ່ໄດ້"_s);
    EXPECT_EQ(labelText("actionMessage"), u"Login ບໍ່ຜ່ານ: ອີເມລ ຫຼື ລະຫັດຜ່ານບໍ່ຖືກຕ້ອງ"_s);
    EXPECT_EQ(find<QPushButton>("action-close")->text(), u"ລອງໃໝ່"_s);
    find<QPushButton>("action-close")->click();
    testsupport::spin();
    EXPECT_TRUE(find<QPushButton>("loginButton")->isEnabled());
    EXPECT_EQ(topName(), u"cloudLoginScreen"_s);
    // A refused login must leave no entry for a later automatic login to use.
    EXPECT_FALSE(secrets.peek(ui::AuthService::kRememberedLoginKey));
}

TEST_F(LoginScreenTest, TheEyeTogglesThePasswordAndItsIcon)
{
    openLogin();
    QLineEdit *password = field("loginPassword");
    auto *eye = password->findChild<QAction *>(u"loginEye"_s);
    ASSERT_TRUE(eye);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    // The icon tells the present state, not the one a press leads to: visibility_off goes with
    // hidden text.
    EXPECT_EQ(eye->property("iconName").toString(), u"visibility_off"_s);
    eye->trigger();
    EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(eye->property("iconName").toString(), u"visibility"_s);
    eye->trigger();
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
}

TEST_F(LoginScreenTest, ForgotPasswordChecksTheAddressSendsItTrimmedAndReportsRefusals)
{
    openLogin();
    // Typed with blanks on purpose; each pass checks that the dialog takes this address over
    // trimmed.
    field("loginEmail")->setText(u"  noy@shop.example "_s);
    struct Case
    {
        const char *name;
        QString typed;
        // True where the address is turned down in the dialog itself, which stays open for a
        // correction. An address that passes this check closes the dialog, even when the server
        // then refuses it, as with noy@shop.
        bool dialogStays;
        QString bar; // expected message bar, if any
        QString refusal; // expected refusal dialog message, if any
    };
    const Case cases[] = {
            {"no at sign", u"noy.shop.example"_s, true, u"ໃສ່ອີເມລໃຫ້ຖູກຕ້ອງກ່ອນ"_s, {}},
            {"blanks only", u"   "_s, true, u"ໃສ່ອີເມລໃຫ້ຖູກຕ້ອງກ່ອນ"_s, {}},
            {"sent trimmed", u"  noy@shop.example  "_s, false,
                    u"✅ ສ່ງລິງກ໌ຣີເຊັຕໄປທີ່ noy@shop.example ແລ້ວ — ເຊັຄອີເມລ (ຣວມກລ່ອງ Spam)"_s, {}},
            {"server refuses the form", u"noy@shop"_s, false, {}, u"ຮູປແບບອີເມລໄມ່ຖູກຕ້ອງ"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The first two cases expect the same text, so a bar left from the first would satisfy the
        // second one's wait at once.
        root->messageBars()->dismiss();
        find<QPushButton>("forgotPassword")->click();
        testsupport::spin();
        ASSERT_TRUE(openDialog("forgotPasswordDialog"));
        EXPECT_EQ(field("resetEmailField")->text(), u"noy@shop.example"_s) << "prefilled trimmed";
        EXPECT_EQ(root->focusWidget(), field("resetEmailField"));
        // Replaces the prefilled address, so the case's own text is what gets checked and sent.
        field("resetEmailField")->setText(c.typed);
        find<QPushButton>("resetSend")->click();
        // Each case expects either a message bar or a refusal dialog, so just one of these two
        // blocks runs per pass.
        if (!c.bar.isEmpty()) {
            ASSERT_TRUE(testsupport::spinUntil([&] { return !barText().isEmpty(); }));
            EXPECT_EQ(barText(), c.bar);
        }
        if (!c.refusal.isEmpty()) {
            ASSERT_TRUE(testsupport::spinUntil([&] { return openDialog("actionDialog"); }));
            EXPECT_EQ(labelText("actionTitle"), u"ສົ່ງລິ້ງປ່ຽນລະຫັດບໍ່ໄດ້"_s);
            EXPECT_EQ(labelText("actionMessage"), c.refusal);
            EXPECT_EQ(root->focusWidget(), find<QPushButton>("action-close"));
            // Sent to whichever widget holds the focus, so the key press also depends on the
            // dialog having moved the focus to its close button.
            QTest::keyClick(root->focusWidget(), Qt::Key_Return);
            uitest::flushDeletes();
            EXPECT_FALSE(openDialog("actionDialog")) << "Enter closes it";
            EXPECT_EQ(root->focusWidget(), field("loginEmail"));
        }
        testsupport::spin();
        EXPECT_EQ(bool(openDialog("forgotPasswordDialog")), c.dialogStays);
        // A dialog that stayed open is closed here, so the next pass starts from the login page
        // and opens a fresh one.
        if (auto *open = openDialog("forgotPasswordDialog"))
            open->done(false);
        testsupport::spin();
        uitest::flushDeletes();
    }
}

// One address and what the control should show for it. The name becomes part of the test's name,
// where googletest takes no spaces, hence the camel case.
struct ServerButtonCase
{
    const char *name;
    const char *url;
    bool buttonShown;
    const char *label;
};

// The built-in address hides the button, no address asks for one to be set, and a custom address
// shows the shorter label.
const ServerButtonCase serverButtonCases[] = {
        {"builtIn", "https://pos.vexlo.example", false, ""},
        {"none", "", true, "ຕັ້ງທີ່ຢູ່ເຊີເວີ"},
        {"custom", "http://192.168.1.20:8090", true, "ເຊີເວີ"},
};

// Built on SignInTest rather than LoginScreenTest, so these tests start no server process.
class ServerButtonTest : public signintest::SignInTest,
                         public testing::WithParamInterface<ServerButtonCase>
{ };

TEST_P(ServerButtonTest, ShowsForTheAddressInUse)
{
    serverUrl = QString::fromUtf8(GetParam().url);
    root->navigator()->replaceAll(new ui::CloudLoginScreen(signInServices));
    testsupport::spin();
    auto *control = find<ui::ServerSettingsButton>("serverSettingsButton");
    ASSERT_TRUE(control);
    EXPECT_EQ(control->isButtonShown(), GetParam().buttonShown);
    // With the button hidden the control still keeps an area of 160 by 36, so there is something
    // left to press for the long press that opens the dialog.
    if (GetParam().buttonShown)
        EXPECT_EQ(find<QPushButton>("serverButton")->text(), QString::fromUtf8(GetParam().label));
    else
        EXPECT_EQ(control->size(), QSize(160, 36));
}

INSTANTIATE_TEST_SUITE_P(All, ServerButtonTest, testing::ValuesIn(serverButtonCases),
        [](const auto &info) { return std::string(info.param.name); });

TEST_F(LoginScreenTest, ServerDialogOpensOnALongPressRefusesABadAddressAndSavesTheEmptyOne)
{
    serverUrl = u"https://pos.vexlo.example"_s;
    openLogin();
    auto *control = find<ui::ServerSettingsButton>("serverSettingsButton");
    QTest::mousePress(control, Qt::LeftButton);
    // The button is released one millisecond before the limit. Moving the clock 10 ms further
    // passes the limit by 9 ms, which shows that the release cancels the long press rather than
    // merely coming before it.
    clock.advance(ui::ServerSettingsButton::kLongPressMs - 1);
    QTest::mouseRelease(control, Qt::LeftButton);
    clock.advance(10);
    EXPECT_FALSE(openDialog("serverSettingsDialog")) << "a short press opens nothing";

    QTest::mousePress(control, Qt::LeftButton);
    // The full time passes while the button is still down, so the dialog is due before the
    // release.
    clock.advance(ui::ServerSettingsButton::kLongPressMs);
    QTest::mouseRelease(control, Qt::LeftButton);
    ASSERT_TRUE(openDialog("serverSettingsDialog"));
    EXPECT_EQ(field("serverUrlField")->text(), u"https://pos.vexlo.example"_s);

    field("serverUrlField")->setText(u"pos.vexlo.example"_s);
    find<QPushButton>("serverSave")->click();
    testsupport::spin();
    ASSERT_TRUE(openDialog("serverSettingsDialog"));
    EXPECT_FALSE(find<QLabel>("serverUrlError")->isHidden());
    EXPECT_EQ(find<QLabel>("serverUrlError")->text(),
            u"ທີ່ຢູ່ບໍ່ຖືກຕ້ອງ — ຕ້ອງຂຶ້ນຕົ້ນດ້ວຍ http:// ຫຼື https://"_s);
    // The refused text must not reach the stored address; only the error label changes.
    EXPECT_EQ(serverUrl, u"https://pos.vexlo.example"_s);

    // An empty address is accepted, unlike a malformed one: it clears the setting and closes the
    // dialog.
    field("serverUrlField")->setText(QString());
    find<QPushButton>("serverSave")->click();
    testsupport::spin();
    EXPECT_FALSE(openDialog("serverSettingsDialog"));
    EXPECT_TRUE(serverUrl.isEmpty());
    EXPECT_TRUE(control->isButtonShown()) << "the control rebuilds when the dialog closes";
    EXPECT_EQ(find<QPushButton>("serverButton")->text(), u"ຕັ້ງທີ່ຢູ່ເຊີເວີ"_s);

    // With no address a sign-in names the button to press.
    signIn(u"noy@shop.example"_s, u"secret123"_s);
    ASSERT_TRUE(testsupport::spinUntil([&] { return openDialog("actionDialog"); }));
    EXPECT_EQ(labelText("actionMessage"),
            u"Login ບໍ່ຜ່ານ: "_s + core::authtext::serverAddressNotSet());
}

TEST_F(LoginScreenTest, OpensOnTheEmailFieldAndTabWalksThePageTopToBottom)
{
    openLogin();
    EXPECT_EQ(root->focusWidget(), field("loginEmail"));
    // The walk starts from the e-mail field, which holds the focus on opening, so the list begins
    // with the widget after it.
    EXPECT_EQ(tabWalk(4),
            QStringList({u"loginPassword"_s, u"loginButton"_s, u"forgotPassword"_s,
                    u"newShopButton"_s}));
}

TEST_F(LoginScreenTest, EnterOrEscapeClosesTheFailureAndTheFocusGoesBackToTheField)
{
    const auto owner = server->createShopOwner();
    openLogin();
    const struct
    {
        const char *name;
        const char *typedIn;
        Qt::Key close;
    } cases[] = {
            {"from the password, closed with Enter", "loginPassword", Qt::Key_Return},
            {"from the e-mail, closed with Escape", "loginEmail", Qt::Key_Escape},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        field("loginEmail")->setText(owner.email);
        field("loginPassword")->setText(u"wrong-one"_s);
        // This is the field the focus has to return to once the failure dialog is closed.
        field(c.typedIn)->setFocus();
        QTest::keyClick(field(c.typedIn), Qt::Key_Return);
        ASSERT_TRUE(testsupport::spinUntil([&] { return openDialog("actionDialog"); }));
        EXPECT_EQ(root->focusWidget(), find<QPushButton>("action-close"));
        EXPECT_FALSE(find("action-primary")) << "a refused password offers no server address";
        QTest::keyClick(root->focusWidget(), c.close);
        testsupport::spin();
        // Clears away the closed dialog before the checks and before the next pass waits for a
        // dialog of the same name.
        uitest::flushDeletes();
        EXPECT_FALSE(openDialog("actionDialog"));
        EXPECT_EQ(root->focusWidget(), field(c.typedIn));
    }
}

TEST_F(LoginScreenTest, AnUnreachableServerOffersTheAddressDialogThatSavesOnEnter)
{
    // The account is made through the server process itself, so the wrong address set next does
    // not get in the way.
    const auto owner = server->createShopOwner({}, u"secret123"_s);
    serverUrl = u"http://127.0.0.1:9"_s; // nothing listens there
    openLogin();
    signIn(owner.email, u"secret123"_s);
    ASSERT_TRUE(testsupport::spinUntil([&] { return openDialog("actionDialog"); }, 20000));
    EXPECT_TRUE(labelText("actionMessage").startsWith(u"Login ບໍ່ຜ່ານ: ຕິດຕໍ່ເຊີເວີບໍ່ໄດ້"_s))
            << labelText("actionMessage").toStdString();
    // This second button is offered only for some failures: an unreachable server gets it, a
    // refused password does not.
    auto *settings = find<QPushButton>("action-primary");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->text(), u"ຕັ້ງທີ່ຢູ່ເຊີເວີ"_s);
    settings->click();
    testsupport::spin();
    // The failure dialog gives way to the address dialog, so its remains are cleared before the
    // new one and its focus are checked.
    uitest::flushDeletes();
    ASSERT_TRUE(openDialog("serverSettingsDialog"));
    EXPECT_EQ(root->focusWidget(), field("serverUrlField"));
    field("serverUrlField")->setText(server->baseUrl());
    QTest::keyClick(field("serverUrlField"), Qt::Key_Return);
    testsupport::spin();
    EXPECT_FALSE(openDialog("serverSettingsDialog"));
    EXPECT_EQ(serverUrl, server->baseUrl());
    // The focus never left the e-mail field it had on opening, because signIn fills the fields
    // from code; that is where it must return after two dialogs in a row.
    EXPECT_EQ(root->focusWidget(), field("loginEmail")) << "back to the field typed in";

    // The fields still hold the e-mail and password, so pressing the button is enough for another
    // try.
    find<QPushButton>("loginButton")->click();
    ASSERT_TRUE(waitForTop("posScreen")) << "the next attempt reaches the new address";
    EXPECT_NE(root->focusWidget(), find<QPushButton>("posSignOut"))
            << "the sale screen does not open on its sign-out button";
}

TEST_F(LoginScreenTest, ServerDialogShowsTheRealReasonAndStoresNothingForTheAddressInUse)
{
    serverUrl = u"https://shop.example.la"_s; // a custom address: the button shows
    openLogin();
    const struct
    {
        const char *name;
        QString typed;
        QString error; // empty: the dialog closes
        // How many times the address is saved in this pass, which tells an accepted but unchanged
        // address from a newly stored one.
        int saves;
        QString inUse;
    } cases[] = {
            {"an internet server over http", u"http://pos.example.la"_s,
                    u"ເຊີເວີທາງອິນເຕີເນັດຕ້ອງໃຊ້ https — http ໃຊ້ໄດ້ສະເພາະເຄືອຂ່າຍພາຍໃນ"_s, 0,
                    u"https://shop.example.la"_s},
            {"not a web address", u"pos.example.la"_s,
                    u"ທີ່ຢູ່ບໍ່ຖືກຕ້ອງ — ຕ້ອງຂຶ້ນຕົ້ນດ້ວຍ http:// ຫຼື https://"_s, 0,
                    u"https://shop.example.la"_s},
            {"the address in use, with a slash", u" https://shop.example.la/ "_s, {}, 0,
                    u"https://shop.example.la"_s},
            {"the shop's own server", u"http://192.168.1.20:8090"_s, {}, 1,
                    u"http://192.168.1.20:8090"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Counts the saves of this pass alone.
        serverUrlSaves = 0;
        find<QPushButton>("serverButton")->click();
        testsupport::spin();
        ASSERT_TRUE(openDialog("serverSettingsDialog"));
        field("serverUrlField")->setText(c.typed);
        QTest::keyClick(field("serverUrlField"), Qt::Key_Return);
        testsupport::spin();
        EXPECT_EQ(bool(openDialog("serverSettingsDialog")), !c.error.isEmpty());
        if (!c.error.isEmpty()) {
            EXPECT_EQ(find<QLabel>("serverUrlError")->text(), c.error);
            // A refused address leaves the dialog open, so it is closed here before the next pass
            // presses the button again.
            QTest::keyClick(field("serverUrlField"), Qt::Key_Escape);
            testsupport::spin();
            EXPECT_FALSE(openDialog("serverSettingsDialog")) << "Escape closes it";
        }
        uitest::flushDeletes();
        EXPECT_EQ(serverUrlSaves, c.saves);
        EXPECT_EQ(serverUrl, c.inUse);
    }
}

TEST_F(LoginScreenTest, TheDemoLoginSignsInOnceByItselfWhenNoLoginIsRemembered)
{
    const auto owner = server->createShopOwner();
    demoEmail = owner.email;
    demoPassword = owner.password;
    // Has to come after the demo fields are set and before the page is built, because the page
    // receives signInServices in its constructor.
    installServices();

    openLogin();
    ASSERT_TRUE(waitForTop("posScreen")) << topName().toStdString();
    EXPECT_TRUE(secrets.peek(ui::AuthService::kRememberedLoginKey)) << "remembered for next start";

    find<QPushButton>("posSignOut")->click();
    ASSERT_TRUE(waitForTop("cloudLoginScreen"));
    // Nothing is expected to happen, so there is no condition to wait for; the extra turns give an
    // unwanted second demo sign-in the chance to show itself.
    testsupport::spin(20);
    EXPECT_EQ(topName(), u"cloudLoginScreen"_s) << "after a sign-out the demo stays out";
    EXPECT_TRUE(field("loginEmail")->text().isEmpty());
}

TEST_F(LoginScreenTest, TheDemoLoginStaysOutWhenALoginIsRemembered)
{
    const auto owner = server->createShopOwner();
    // The remembered login names another account than the demo one; its presence alone must hold
    // the demo login back.
    testsupport::run(secrets.write(ui::AuthService::kRememberedLoginKey,
            uR"({"user":"someone@shop.example","secret":"x"})"_s));
    demoEmail = owner.email;
    demoPassword = owner.password;
    installServices();

    openLogin();
    testsupport::spin(20);
    EXPECT_EQ(topName(), u"cloudLoginScreen"_s);
    EXPECT_TRUE(field("loginEmail")->text().isEmpty());
    // Together with the empty field this shows that the page used neither the demo login nor the
    // remembered one by itself.
    EXPECT_FALSE(firebaseAuth.currentUser());
}

} // namespace
