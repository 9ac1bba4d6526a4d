/*
 * Checks the login and shop sign-up pages by what they draw: whole lines in the fields, controls
 * that can be scrolled to, glyphs for the texts and visible buttons. The fixture opens one page at
 * a time in the root window over an in-memory backend that accepts new accounts but holds none to
 * sign in with. That lets one test reach both the failure dialog of the login and the success
 * dialog of the sign-up. A page is measured after a turn of the event loop, so that its layout has
 * settled.
 */
#include "ui/kit/inputs/text_field.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/signin/cloud_login_screen.h"
#include "ui/signin/shop_sign_up_screen.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

#include <algorithm>
#include <functional>

#include "page_checks.h"
#include "signin_fixture.h"

using namespace Qt::StringLiterals;

namespace {

// Accounts are made at once, so the shop sign-up reaches its success dialog.
class OpeningBackend : public signintest::FakeAuthBackend
{
public:
    // Replaces the refusal of the base class; signing in is left as it is there. No record is
    // filled in, so the fixture's session hook falls back to the role Admin and to "owner-1" as
    // the shop id.
    QCoro::Task<core::AuthSession> createUser(
            QString email, QString, std::optional<QString>, std::optional<base::Json>) override
    {
        core::AuthSession session;
        session.uid = QStringLiteral("owner-1");
        session.email = email;
        session.token = QStringLiteral("token-owner-1");
        co_return session;
    }
};

class SignInPagesTest : public signintest::SignInTest
{
protected:
    void SetUp() override
    {
        SignInTest::SetUp();
        configureAuth(std::make_shared<OpeningBackend>());
    }

    // Replaces the whole stack and clears the old page, so that lookups by name or type find the
    // widgets of the new page alone. The returned pointer is good until the next call.
    QWidget *open(QWidget *page)
    {
        root->navigator()->replaceAll(page);
        testsupport::spin();
        uitest::flushDeletes();
        return page;
    }

    // Every text of the root window (pages, dialogs and message bars) draws whole.
    void expectNoMissingGlyph(const char *what)
    {
        SCOPED_TRACE(what);
        EXPECT_EQ(pagecheck::missingGlyphs(root.get()), QStringList());
    }
};

TEST_F(SignInPagesTest, AtSmallScreensFieldsHoldWholeLinesAndEveryControlScrollsIntoView)
{
    struct Page
    {
        const char *name;
        // A function, so that each page is made after the window has its size, and anew for each
        // size.
        std::function<QWidget *()> make;
        const char *last; // the lowest control of the page
    };
    const Page pagesToTry[] = {
            {"login", [this] { return new ui::CloudLoginScreen(signInServices); }, "newShopButton"},
            {"sign-up", [this] { return new ui::ShopSignUpScreen(signInServices); }, "signUpConfirm"},
    };
    for (const QSize size : {QSize(1024, 600), QSize(1920, 1080)}) {
        root->resize(size);
        for (const Page &p : pagesToTry) {
            SCOPED_TRACE(std::string(p.name) + " at " + std::to_string(size.width()));
            QWidget *page = open(p.make());
            const auto edits = page->findChildren<QLineEdit *>();
            ASSERT_FALSE(edits.isEmpty());
            for (QLineEdit *edit : edits) {
                SCOPED_TRACE(edit->objectName().toStdString());
                edit->setText(u"ປ້ອນຂໍ້ມູນໃຫ້ຄົບ ຖືກຕ້ອງ"_s); // marks above and below the line
                const QFontMetrics metrics = edit->fontMetrics();
                // The text band must be as high as the font's ascent plus descent; anything less
                // would cut the marks.
                EXPECT_GE(pagecheck::textBand(edit).height(), metrics.ascent() + metrics.descent());
            }
            auto *last = find(p.last);
            ASSERT_TRUE(last);
            auto *scroll = qobject_cast<QScrollArea *>(page->findChild<QScrollArea *>());
            ASSERT_TRUE(scroll);
            scroll->ensureWidgetVisible(last);
            testsupport::spin();
            // The control's rectangle in viewport coordinates; it must lie wholly inside, so a
            // partly cut control fails.
            const QRect shown(last->mapTo(scroll->viewport(), QPoint(0, 0)), last->size());
            EXPECT_TRUE(scroll->viewport()->rect().contains(shown))
                    << "the lowest control can be scrolled to";
            EXPECT_LE(page->height(), size.height()) << "the page fits the window";
        }
    }
}

TEST_F(SignInPagesTest, EveryTextOfTheSignInPagesAndTheirDialogsDraws)
{
    open(new ui::CloudLoginScreen(signInServices));
    expectNoMissingGlyph("login page");

    field("loginEmail")->setText(u"noy@shop.example"_s);
    find<QPushButton>("forgotPassword")->click();
    testsupport::spin();
    ASSERT_TRUE(openDialog("forgotPasswordDialog"));
    expectNoMissingGlyph("forgot-password dialog");
    find<QPushButton>("resetSend")->click();
    ASSERT_TRUE(testsupport::spinUntil([this] {
        auto *bars = root->messageBars();
        return bars && bars->isShowing();
    }));
    EXPECT_TRUE(root->messageBars()->currentText().startsWith(u"✅"_s));
    expectNoMissingGlyph("link sent bar");

    // No password was typed and the backend holds no account, so this press ends in the failure
    // dialog.
    find<QPushButton>("loginButton")->click();
    ASSERT_TRUE(testsupport::spinUntil([&] { return openDialog("actionDialog"); }));
    expectNoMissingGlyph("login failure");
    openDialog("actionDialog")->done(false);
    uitest::flushDeletes();

    open(new ui::ShopSignUpScreen(signInServices));
    expectNoMissingGlyph("sign-up page");
    field("signUpName")->setText(u"Noy"_s);
    field("signUpPhone")->setText(u"020 5555 1234"_s);
    field("signUpEmail")->setText(u"noy@shop.example"_s);
    field("signUpPassword")->setText(u"secret123"_s);
    find<QPushButton>("signUpConfirm")->click();
    ASSERT_TRUE(testsupport::spinUntil([&] { return openDialog("signUpDoneDialog"); }));
    EXPECT_EQ(labelText("signUpDoneTitle"), u"ສຳເລັດ! 🎉"_s);
    expectNoMissingGlyph("sign-up success");
}

// The pixels of `w` as the window draws it (its parents' background included) that stand
// out of its most common colour: its label, icon or frame.
int inkOf(QWidget *window, QWidget *w)
{
    const QImage shot =
            window->grab(QRect(w->mapTo(window, QPoint(0, 0)), w->size())).toImage();
    int counts[256] = {};
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            ++counts[qGray(shot.pixel(x, y))];
    // The most common grey level stands for the background; qGray gives 0 to 255, hence the 256
    // counters.
    const int common = int(std::max_element(std::begin(counts), std::end(counts)) - counts);
    int ink = 0;
    // A pixel counts when it differs from the background by more than 50 levels: on a background
    // of 255, grey 204 counts and 205 does not.
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (qAbs(qGray(shot.pixel(x, y)) - common) > 50)
                ++ink;
    return ink;
}

TEST_F(SignInPagesTest, EveryButtonOfTheSignInPagesShowsItsLabelOrIcon)
{
    for (const bool signUp : {false, true}) {
        QWidget *page = signUp ? open(new ui::ShopSignUpScreen(signInServices))
                               : open(new ui::CloudLoginScreen(signInServices));
        for (QPushButton *button : page->findChildren<QPushButton *>()) {
            // A hidden button is not drawn, so its place would show something else.
            if (!button->isVisible())
                continue;
            SCOPED_TRACE(button->objectName().toStdString());
            EXPECT_GT(inkOf(root.get(), button), 20);
        }
    }
}

} // namespace
