// The vendor console against the stand-in server: the shops and their cards, search and chips,
// the load errors, the storefront links kept over a failed reply, the test-shop purge, the two
// columns, and a shop created for a customer whose password reaches no log.

#include "ui/admin/admin_panel_screen.h"

#include "base/boot_log.h"
#include "base/random.h"
#include "core/print/transport/system_printing.h"
#include "support/server_process.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/navigator.h"
#include "ui/ui_fixture.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QUrlQuery>
#include <QWheelEvent>

using namespace Qt::StringLiterals;
using base::Json;
using testsupport::ServerAccount;
using testsupport::ServerProcess;

namespace {

// Each test starts its own server process, fills it with a vendor and two shop owners, and opens
// the console with the token of the account it wants to act as. It then works the page through
// widgets found by object name and checks labels, the model and the server. Opened links and Qt's
// messages are recorded instead of leaving the test. Replies come in through the event loop, so a
// test waits for a visible result before it checks the rest.
class ConsoleUrlRecorder : public core::UrlOpener
{
public:
    bool openUrl(const QUrl &url) override
    {
        opened << url;
        // Reports success without opening a browser, so the page goes on as if the link had
        // opened.
        return true;
    }
    QList<QUrl> opened;
};

// Every Qt message of the test, beside the boot log.
QStringList *g_consoleMessages = nullptr;
void recordConsoleMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    // A Qt message handler is a plain function and can't capture, hence the global list. While
    // that is null, messages are dropped.
    if (g_consoleMessages)
        g_consoleMessages->append(text);
}

// The page gets plain pointers to the clock, the random source and the link recorder, which are
// fixture members, so a test can move the time or read the links while the page is open.
class AdminPanelTest : public uitest::RootTest
{
protected:
    void SetUp() override
    {
        RootTest::SetUp();
        // Starts at the real time because the shops are created at the real time: they then count
        // as new, and their logins as today's.
        clock.setNowMs(QDateTime::currentMSecsSinceEpoch());
        ServerProcess::Options o;
        o.vendors = {u"staff@vendor.la"_s};
        server = std::make_unique<ServerProcess>(o);
        vendor = server->createVendor();
        // The first owner gets everything a card can show: name, phone, one staff member, a shop
        // name, one order and a storefront link. The second keeps the defaults and serves as the
        // shop a search leaves out.
        a = server->createShopOwner(u"owner-a@shop.la"_s, u"secret123"_s, Json{{"name", "Ana"}, {"phone", "020 1"}});
        b = server->createShopOwner(u"owner-b@shop.la"_s);
        server->createStaff(a, u"Cashier"_s, u"cashier-a@shop.la"_s);
        // The shop's name is kept in its config document, whose payload is JSON packed as a
        // string, hence the inner dump.
        server->createRecord("docs",
                Json{{"doc_uid", a.shopId.toStdString() + "/config/main"}, {"col", "config"},
                        {"payload", Json{{"shopName", "Noodles"}}.dump()}},
                a.token);
        server->createRecord("orders", Json{{"order_uid", "INV-1"}, {"payload", "{}"}}, a.token);
        server->post(u"/api/storefront/slug"_s, Json{{"slug", "noodles"}}, a.token);
    }
    void TearDown() override
    {
        // The list is a local of the test body and is gone by now, so recording must end before
        // RootTest::TearDown, where a message could still be written.
        qInstallMessageHandler(nullptr);
        g_consoleMessages = nullptr;
        RootTest::TearDown();
    }

    ui::AdminPanelScreen *open(const QString &token)
    {
        ui::AdminPanelTools tools;
        tools.api = std::make_shared<const data::AdminApi>(
                server->baseUrl(), [token] { return std::optional<QString>(token); }, nam);
        tools.clock = &clock;
        tools.random = &random;
        tools.urls = &urls;
        tools.downloadUrl = u"https://dl.example/app"_s;
        tools.chatLinkUrl = u"https://chat.example/"_s;
        auto *page = new ui::AdminPanelScreen(std::move(tools));
        root->navigator()->push(page);
        // Ends on a load error as well, so the same helper serves accounts that are refused.
        // EXPECT is used because ASSERT can't return from a function with a result.
        EXPECT_TRUE(testsupport::spinUntil([page] { return page->model().loaded() || page->model().error(); }));
        testsupport::spin();
        return page;
    }
    // Null when the filter or the search leaves the shop out, which the tests use to check that it
    // is not shown.
    QWidget *card(const QString &shopId) { return root->findChild<QWidget *>(u"admin-card-"_s + shopId); }
    QString cardLine(const QString &shopId, const char *line)
    {
        QWidget *c = card(shopId);
        auto *label = c ? c->findChild<QLabel *>(QString::fromLatin1(line)) : nullptr;
        return label ? label->text() : u"<none>"_s;
    }
    void click(const char *name)
    {
        auto *button = find<QAbstractButton>(name);
        ASSERT_TRUE(button) << name;
        // Qt ignores click() on a disabled button, so without this check the test would go on as
        // if the click had worked.
        ASSERT_TRUE(button->isEnabled()) << name;
        button->click();
        testsupport::spin();
        uitest::flushDeletes(); // a closed dialog goes
    }
    void type(const char *name, const QString &text)
    {
        auto *edit = find<QLineEdit>(name);
        ASSERT_TRUE(edit) << name;
        edit->clear();
        edit->insert(text); // as typed: sends textEdited
        testsupport::spin();
    }
    QString message() { return root->messageBars()->currentText(); }

    QNetworkAccessManager nam;
    // A fixed seed makes the draws repeat from run to run.
    base::SeededRandom random{5};
    ConsoleUrlRecorder urls;
    std::unique_ptr<ServerProcess> server;
    ServerAccount vendor, a, b;
};

TEST_F(AdminPanelTest, ShopsShowTheirCardsAndAreFoundBySearchAndChip)
{
    open(vendor.token);
    ASSERT_TRUE(card(a.shopId));
    EXPECT_EQ(cardLine(a.shopId, "admin-card-title"), u"Noodles"_s);
    EXPECT_EQ(cardLine(a.shopId, "admin-card-contact"), u"Ana · 020 1 · owner-a@shop.la"_s);
    const QString facts = cardLine(a.shopId, "admin-card-facts");
    EXPECT_TRUE(facts.startsWith(u"ສະໝັກ "_s + QDate::currentDate().toString(u"dd/MM/yyyy"_s))) << facts.toStdString();
    EXPECT_TRUE(facts.endsWith(u" · ເຂົ້າລ່າສຸດ ມື້ນີ້ · ບິນ 1 · ພະນັກງານ 1 ຄົນ"_s)) << facts.toStdString();
    EXPECT_EQ(cardLine(a.shopId, "admin-card-storefront"), u"🛍️ ຂາຍອອນລາຍ: /s/noodles"_s);
    EXPECT_TRUE(card(a.shopId)->findChild<QLabel *>(u"admin-card-new"_s));
    // The vendor's own shop is the third one, beside the two made for the owners.
    EXPECT_EQ(labelText("admin-count"), u"3/3 ຮ້ານ"_s);
    EXPECT_EQ(find<QPushButton>("admin-chip-all")->text(), u"ທັງໝົດ 3"_s);
    EXPECT_EQ(find<QPushButton>("admin-chip-new")->text(), u"ສະໝັກໃໝ່ 3"_s);

    // The blanks around the text and its case don't matter: this still finds "Noodles".
    type("admin-search", u"  NOODLES "_s);
    EXPECT_EQ(labelText("admin-count"), u"1/3 ຮ້ານ"_s);
    EXPECT_TRUE(card(a.shopId));
    EXPECT_FALSE(card(b.shopId));
    // Matches the start of both owners' email addresses but not the vendor's, hence two of three.
    type("admin-search", u"owner-"_s);
    EXPECT_EQ(labelText("admin-count"), u"2/3 ຮ້ານ"_s);
    EXPECT_TRUE(find<QLabel>("admin-empty")->isHidden());
    type("admin-search", u"nobody"_s);
    EXPECT_FALSE(find<QLabel>("admin-empty")->isHidden());

    // Three days on, nobody is new: the chip stays while selected, then goes.
    type("admin-search", QString());
    click("admin-chip-new");
    // One hour past three days. The count is expected to follow after the refresh below, not from
    // the clock alone.
    clock.advance(73 * 3600000LL);
    click("admin-refresh");
    ASSERT_TRUE(testsupport::spinUntil([&] { return labelText("admin-count") == u"0/3 ຮ້ານ"_s; }));
    EXPECT_FALSE(find<QPushButton>("admin-chip-new")->isHidden());
    click("admin-chip-all");
    EXPECT_TRUE(find<QPushButton>("admin-chip-new")->isHidden());
    // The card itself is still listed under "all"; only its badge is gone.
    EXPECT_FALSE(card(a.shopId)->findChild<QLabel *>(u"admin-card-new"_s));
}

TEST_F(AdminPanelTest, ALoadErrorShowsItsTextWithRetry)
{
    // The shop owner's token is a valid sign-in but not a vendor's, so the load ends in an error
    // and open() returns on that.
    auto *page = open(a.token);
    EXPECT_EQ(labelText("admin-error"), u"ບັນຊີນີ້ບໍ່ແມ່ນເຈົ້າຂອງລະບົບ — ອອກຈາກລະບົບ ແລ້ວເຂົ້າໃໝ່"_s);
    ASSERT_TRUE(find<QPushButton>("admin-retry")->isVisible());
    // Widgets are looked up by name, so the first page goes before a second one with the same
    // names is opened.
    root->navigator()->pop();
    testsupport::spin();

    page = open(vendor.token);
    ASSERT_TRUE(card(a.shopId));
    // Pulling down at the top reloads.
    server->createShopOwner(u"owner-d@shop.la"_s);
    auto *viewport = find<QScrollArea>("admin-scroll")->viewport();
    // Three notches of 120 units upward while the list is already at its top, so there is nothing
    // left to scroll. The fourth shop in the count shows that a reload took place.
    for (int notch = 0; notch < 3; ++notch) {
        QWheelEvent wheel(QPointF(50, 50), viewport->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &wheel);
    }
    ASSERT_TRUE(testsupport::spinUntil([&] { return labelText("admin-count") == u"4/4 ຮ້ານ"_s; }));

    // A failed storefront reply keeps the links shown; a stopped server fails the load.
    server->addFault({.method = "GET", .path = "/api/admin/storefronts", .status = 500});
    server->createShopOwner(u"owner-c@shop.la"_s); // tells when the reload is in
    click("admin-refresh");
    ASSERT_TRUE(testsupport::spinUntil([&] { return labelText("admin-count") == u"5/5 ຮ້ານ"_s; }));
    EXPECT_EQ(cardLine(a.shopId, "admin-card-storefront"), u"🛍️ ຂາຍອອນລາຍ: /s/noodles"_s);
    // With no server to answer, the text must speak of the connection, not of the account as for
    // the refused token above.
    server->stop();
    click("admin-refresh");
    // This page loaded without an error before, so a value here comes from the reload just asked
    // for.
    ASSERT_TRUE(testsupport::spinUntil([&] { return page->model().error().has_value(); }));
    testsupport::spin();
    EXPECT_EQ(labelText("admin-error"), u"ເຊື່ອມຕໍ່ເຊີເວີບໍ່ໄດ້ — ກວດເນັດ"_s);
    EXPECT_TRUE(find<QPushButton>("admin-retry")->isVisible());
}

TEST_F(AdminPanelTest, ThePurgeSendsTheNumberShownAndTheTestShopGoes)
{
    // Created before the page opens, so the first load already has it. The banner must count one,
    // leaving out the vendor's shop and the two owners' shops.
    const ServerAccount fake = server->createShopOwner(u"fake@example.com"_s);
    auto *page = open(vendor.token);
    ASSERT_TRUE(card(fake.shopId));
    ASSERT_TRUE(find<QWidget>("admin-test-banner")->isVisible());
    EXPECT_TRUE(labelText("admin-test-text").startsWith(u"ພົບຮ້ານທົດສອບ/ປອມ 1 ຮ້ານ"_s));
    click("admin-purge");
    // The first click only asks. The shop goes after the primary button is pressed, and the number
    // on that button must be the one in the banner.
    ASSERT_TRUE(find<QWidget>("admin-purge-dialog"));
    EXPECT_TRUE(find<QPushButton>("action-primary")->text().contains(u"ລຶບ 1 ຮ້ານ"_s));
    click("action-primary");
    // Waits for the card to go and for the model to be idle, since the closing message and the
    // hidden banner are checked right after.
    ASSERT_TRUE(testsupport::spinUntil([&] { return !card(fake.shopId) && !page->model().busy(); }));
    EXPECT_EQ(message(), u"🧹 ລຶບຮ້ານທົດສອບ 1 ຮ້ານແລ້ວ"_s);
    EXPECT_TRUE(card(a.shopId));
    EXPECT_FALSE(find<QWidget>("admin-test-banner")->isVisible());
}

TEST_F(AdminPanelTest, ThreeShopsOnAWideScreenLeaveAnEmptySlot)
{
    root->resize(1400, 900);
    testsupport::spin();
    auto *page = open(vendor.token);
    ASSERT_EQ(page->columns(), 2);
    // Three cards in two columns take (0,0), (0,1) and (1,0), so (1,1) stays empty.
    auto *grid = qobject_cast<QGridLayout *>(find<QWidget>("admin-list")->layout());
    ASSERT_TRUE(grid->itemAtPosition(1, 0));
    EXPECT_FALSE(grid->itemAtPosition(1, 1));
    testsupport::spin();
    // The last card keeps the width of one column and doesn't stretch over the empty slot. The
    // spin before this lets the layout set the widths.
    EXPECT_EQ(grid->itemAtPosition(1, 0)->widget()->width(), grid->itemAtPosition(0, 0)->widget()->width());
    root->resize(900, 700);
    testsupport::spin();
    EXPECT_EQ(page->columns(), 1);
    // With one column the third card moves to row 2.
    EXPECT_TRUE(grid->itemAtPosition(2, 0));

    // The chips' strip scrolls up with the list and then stays at its top.
    root->resize(900, 330);
    testsupport::spin();
    auto *scroll = find<QScrollArea>("admin-scroll");
    auto *pinned = find<QWidget>("admin-pinned");
    const int atRest = pinned->y();
    EXPECT_GT(atRest, 0);
    EXPECT_EQ(pinned->height(), ui::AdminPanelScreen::kPinnedHeight);
    // The list must scroll further than the strip's resting place, or the strip could not reach
    // the top at the end of the range.
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), atRest);
    scroll->verticalScrollBar()->setValue(10);
    // The strip's place is its resting place less the scroll value, but not below 0: 10 moves it
    // up by 10, and the maximum, which is larger than its resting place, leaves it at 0.
    EXPECT_EQ(pinned->y(), atRest - 10);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    EXPECT_EQ(pinned->y(), 0);
    EXPECT_TRUE(pinned->isVisible());
}

TEST_F(AdminPanelTest, ACreatedShopIsHandedOverAndItsPasswordReachesNoLog)
{
    QStringList messages;
    g_consoleMessages = &messages;
    // Installed before the page opens, so messages from its first load are recorded too.
    qInstallMessageHandler(recordConsoleMessage);
    auto *page = open(vendor.token);

    // In the first case the leading 0 gives way to 856: 020 5555 1234 becomes 8562055551234. The
    // second has six digits, which make no chat number, so its dialog has no chat button.
    const struct
    {
        QString email, phone, chat; // chat: the number in the chat link, "" for no button
    } cases[] = {{u"noy@shop.la"_s, u"020 5555 1234"_s, u"8562055551234"_s}, {u"kham@shop.la"_s, u"0 12 345"_s, u""_s}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.email.toStdString());
        // Busy meanwhile: the create is held until the busy state has been seen.
        server->addFault({.method = "POST", .path = "/api/admin/shops/create", .delayMs = 600000, .times = 1});
        click("admin-create");
        ASSERT_TRUE(find<QWidget>("createShopDialog"));
        const QString password = find<QLineEdit>("create-password")->text();
        // One capital, four small letters and four digits, nine characters in all. The suggestion
        // is kept because the welcome text, the sign-in and the log checks below need it.
        EXPECT_TRUE(QRegularExpression(u"^[A-Z][a-z]{4}[0-9]{4}$"_s).match(password).hasMatch()) << password.toStdString();
        type("create-name", u"Noy"_s);
        type("create-phone", c.phone);
        type("create-email", u"no-at-sign"_s);
        // A refused entry keeps the dialog open with its error showing, and typing in the field
        // takes the error away again.
        click("create-confirm");
        ASSERT_TRUE(find<QWidget>("createShopDialog"));
        EXPECT_TRUE(find<QLabel>("create-error")->isVisible());
        type("create-email", c.email);
        EXPECT_FALSE(find<QLabel>("create-error")->isVisible());
        // Eight characters by count but empty once trimmed, so the length must not be judged on
        // the raw text.
        type("create-password", u"        "_s);
        click("create-confirm");
        EXPECT_TRUE(find<QLabel>("create-error")->isVisible()) << "eight blanks";
        type("create-password", u" "_s + password); // sent trimmed
        click("create-confirm");
        // The dialog closes as soon as the request is sent. The held reply keeps the page busy
        // until releaseFaults, so these checks don't race with the server.
        EXPECT_FALSE(find<QWidget>("createShopDialog"));
        EXPECT_TRUE(page->model().busy());
        EXPECT_FALSE(find<QToolButton>("admin-create")->isEnabled());
        EXPECT_TRUE(find<QProgressBar>("admin-progress")->isVisible());
        server->releaseFaults();
        ASSERT_TRUE(testsupport::spinUntil([&] { return find<QWidget>("shopCreatedDialog") != nullptr; }, 30000));

        const QString welcome = u"ບັນຊີ Vexlo Plondi POS ຂອງທ່ານ\nອີເມລ: "_s + c.email + u"\nລະຫັດຜ່ານ: "_s + password
                + u"\nດາວໂຫຼດແອັບ: https://dl.example/app"_s;
        EXPECT_EQ(labelText("created-text"), welcome);
        // A single arg() fills both places, as they have the same number. The count is 4 in the
        // first round and 5 in the second, so the new shop is already in the list.
        EXPECT_EQ(labelText("admin-count"), u"%1/%1 ຮ້ານ"_s.arg(page->model().loadedCount()));
        click("created-copy");
        EXPECT_EQ(QGuiApplication::clipboard()->text(), welcome);
        EXPECT_EQ(message(), u"ກ໊ອບປີ້ແລ້ວ"_s);
        if (c.chat.isEmpty()) {
            EXPECT_FALSE(find<QPushButton>("created-chat"));
        } else {
            // Cleared so that the one link counted below comes from this click.
            urls.opened.clear();
            click("created-chat");
            ASSERT_EQ(urls.opened.size(), 1);
            EXPECT_EQ(urls.opened[0].path(), u"/"_s + c.chat);
            // The welcome text has line breaks and blanks that are encoded in the link, so it is
            // fully decoded before it is compared.
            EXPECT_EQ(QUrlQuery(urls.opened[0]).queryItemValue(u"text"_s, QUrl::FullyDecoded), welcome);
        }
        click("created-close");
        // Signing in with the password without its leading blank shows that the account exists and
        // that the blank was not stored.
        EXPECT_FALSE(server->signIn(c.email, password).token.isEmpty());
        // The password is looked for in the server's output, the boot log and the recorded Qt
        // messages, after the whole round of creating, copying and sharing.
        EXPECT_FALSE(server->output().contains(password));
        EXPECT_FALSE(bootLog.text().contains(password));
        EXPECT_FALSE(messages.join(u'\n').contains(password));
    }
}

} // namespace
