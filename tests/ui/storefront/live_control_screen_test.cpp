// The live control page offscreen against the stand-in server on loopback, its reloads on the
// fixture's manual clock: tiles, figures, buyers and claim menus, the quick claim bar, the code
// sheet with its quantity dialog and featuring, a past live, and closing.
#include "ui/storefront/live_control_screen.h"
#include "support/money_values.h"

#include "base/async.h"
#include "core/money/shop_currency.h"
#include "core/print/transport/system_printing.h"
#include "data/storefront/live_api.h"
#include "data/storefront/storefront_api.h"
#include "support/server_process.h"
#include "ui/kit/dialogs/action_dialog.h"
#include "ui/storefront/live_control_model.h"
#include "ui/storefront/live_setup_screen.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "storefront_root_fixture.h"

namespace {

// Stands in for the system's link opener: it records each address instead of launching anything
// and reports success, so a test can read back what the page wanted to open.
class LiveControlUrls : public core::UrlOpener
{
public:
    bool openUrl(const QUrl &url) override
    {
        opened << url;
        return true;
    }
    QList<QUrl> opened;
};

// Every test gets its own server, shop owner and API client, while the window root and the manual
// clock come from the base fixture. The helpers split into two sides: makeLive() and claim() act
// on the server as staff would, open() and settle() drive the page. A page that is already open
// learns of a claim() only through its next reply or reload.
class LiveControlScreenTest : public storefronttest::StorefrontRootTest
{
protected:
    // The base comes first because it prepares the fixture that the tests open their pages on.
    // server and live are borrowed pointers into client and stay valid only until client is reset.
    void SetUp() override
    {
        StorefrontRootTest::SetUp();
        client = std::make_unique<storefronttest::LiveServerClient>();
        server = &client->server;
        owner = client->owner;
        live = &client->live;
    }
    void TearDown() override
    {
        // The pages are built on the API object inside client, so the base teardown runs before
        // client is released. The other order would pull the API away first.
        StorefrontRootTest::TearDown();
        client.reset();
    }

    // Creates the live that all the tests start from and blocks until the server has answered. A12
    // has 5 units at 50,000 and B2 has 2 units at 1,000; the expected counts, sums and queue
    // places below are worked out from these numbers.
    core::LiveDetail makeLive()
    {
        return testsupport::run(live->create(QStringLiteral("ເສື້ອ"),
                {core::LiveItemInput{QStringLiteral("p1"), -1, 5, 50000, QStringLiteral("A12")},
                        core::LiveItemInput{QStringLiteral("p2"), -1, 2, 1000, QStringLiteral("B2")}},
                24, 0, false));
    }
    // Sends the claim straight to the API, past the page. Each repeat is a claim of its own for
    // one unit, so times = 2 on B2 uses up both of its units. The replies are not checked here; a
    // refused claim shows up in the expectations that follow.
    void claim(const QString &key, const char *code, const char *name, const char *phone = "", int times = 1)
    {
        for (int i = 0; i < times; ++i)
            testsupport::run(live->staffCf(key, QString::fromUtf8(code), QString::fromUtf8(name), QString::fromUtf8(phone)));
    }
    // Pushes a new page for the live and returns once its first reply is in the model, so callers
    // can read live() without checking the optional. The page is handed to the navigator and is
    // not deleted by the test.
    ui::LiveControlScreen *open(const QString &key)
    {
        ui::LiveControlOutputs out;
        out.shareText = [this](const QString &text) { shared << text; };
        // The page keeps using this opener, so it has to be a fixture member and not a local of
        // this function.
        out.urls = &urls;
        auto *s = new ui::LiveControlScreen(
                *live, clock, key, std::move(out), core::ShopCurrency::kip);
        root->navigator()->push(s);
        // This is EXPECT and not ASSERT because GoogleTest's ASSERT macros return without a value,
        // which a function returning a pointer cannot do.
        EXPECT_TRUE(testsupport::spinUntil([s] { return s->model().live().has_value(); }));
        // One more turn of the event loop lets work queued by the reply run before a test looks at
        // the widgets.
        testsupport::spin();
        return s;
    }
    // Waits for the request in flight and then a little longer for the widgets to follow. It works
    // right after a click because the model is busy as soon as sending starts. The wait's result
    // is ignored, so a timeout shows up in the next expectation.
    void settle(ui::LiveControlScreen *s)
    {
        testsupport::spinUntil([s] { return !s->model().busy(); });
        testsupport::spin(20);
    }
    // Searches the whole subtree by object name and gives null when nothing matches, which is how
    // the tests assert that a button or chip is absent. Actions are not widgets, so they need the
    // type spelled out, as in child<QAction>.
    template <typename W = QWidget>
    static W *child(QObject *in, const QString &name)
    {
        return in->findChild<W *>(name);
    }
    // The label has to exist, since the result of the search is used directly. Use child() where
    // absence is a possible outcome.
    static QString text(QObject *in, const QString &name) { return in->findChild<QLabel *>(name)->text(); }
    // Dialogs delete themselves on the next turn once they close.
    static void flushDeletes()
    {
        // The first turn lets the closing dialog post its deletion. Qt does not handle deferred
        // deletes in a plain pass over the events at the same loop level, so they are then sent
        // explicitly.
        testsupport::spin();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Owns the server and the API that the two raw pointers below refer to.
    std::unique_ptr<storefronttest::LiveServerClient> client;
    testsupport::ServerProcess *server = nullptr;
    testsupport::ServerAccount owner;
    data::LiveApi *live = nullptr;
    LiveControlUrls urls;
    // Texts the page handed to its share output, in order.
    QStringList shared;
};

} // namespace

// Puts claims of every kind on the server before the page opens, so that one first load has to
// show held, expired, ordered and waiting claims side by side.
TEST_F(LiveControlScreenTest, TilesFiguresBuyersAndClaimMenus)
{
    const core::LiveDetail d = makeLive();
    claim(d.key(), "A12", "Keo", "020 5555 1234", 2);
    // The request names only the live and no buyer, so it has to run while Keo's first two claims
    // are the only ones there. Any later and the claims below would expire too.
    ASSERT_EQ(server->post(QStringLiteral("/api/live/test/expire"), {{"key", d.key().toStdString()}}, owner.token).status, 200);
    claim(d.key(), "A12", "Keo", "020 5555 1234");        // Keo: 1 held, 2 expired
    // Lin takes both units of B2, which is what sends Sam's claim further down into the queue. The
    // order of these two claims matters.
    claim(d.key(), "B2", "Lin", "", 2);                   // B2 all taken; Lin has no phone
    claim(d.key(), "A12", "Noy", "02099998888", 2);       // Noy orders both
    // The buyer is picked out by name and phone together, so both have to match Noy's claim. This
    // turns both of Noy's A12 claims into ordered ones.
    ASSERT_EQ(server->post(QStringLiteral("/api/live/test/ordered"),
                      {{"key", d.key().toStdString()}, {"name", "Noy"}, {"phone", "02099998888"}}, owner.token)
                      .status,
            200);
    claim(d.key(), "B2", "Sam");                          // waits

    root->resize(1000, 1400);
    ui::LiveControlScreen *s = open(d.key());
    EXPECT_EQ(child<QLabel>(s, QStringLiteral("liveBarTitle"))->text(), QStringLiteral("🔴 ເສື້ອ"));
    EXPECT_EQ(child(s, QStringLiteral("liveBar"))->property("tone").toString(), QStringLiteral("open"));
    EXPECT_TRUE(child(s, QStringLiteral("liveQuickBar"))->isVisible());
    EXPECT_TRUE(child(s, QStringLiteral("liveMenu"))->isVisible());

    // The codes: 3 of 5 taken in green, 2 of 2 in red on a red tile.
    QWidget *a = child(s, QStringLiteral("code-A12"));
    QWidget *b = child(s, QStringLiteral("code-B2"));
    ASSERT_TRUE(a && b);
    // Taken means held or ordered: Keo's 1 held and Noy's 2 ordered make 3. Keo's 2 expired claims
    // have given their units back, otherwise this would read 5/5.
    EXPECT_EQ(text(a, QStringLiteral("liveTileCount")), QStringLiteral("3/5"));
    EXPECT_EQ(child(a, QStringLiteral("liveTileCount"))->property("tone").toString(), QStringLiteral("ok"));
    EXPECT_FALSE(a->property("soldOut").toBool());
    // Sam's waiting claim is left out of the count, which stays at 2/2, and appears as the queue
    // of 1 instead.
    EXPECT_EQ(text(b, QStringLiteral("liveTileCount")), QStringLiteral("2/2"));
    EXPECT_EQ(child(b, QStringLiteral("liveTileCount"))->property("tone").toString(), QStringLiteral("out"));
    EXPECT_TRUE(b->property("soldOut").toBool());
    EXPECT_EQ(text(b, QStringLiteral("liveTileQueue")), QStringLiteral("ຄິວ 1"));

    // The figures: 1 + 2 held and 2 ordered, four buyers, one paid, two ordered at 50,000.
    QStringList figures;
    // The value label has the same name in every figure tile, so the search starts from the
    // numbered tile and not from the page.
    for (int i = 0; i < 4; ++i)
        figures << text(child(s, QStringLiteral("liveFigure-%1").arg(i)), QStringLiteral("liveFigureValue"));
    // The 5 leaves out Keo's expired claims and Sam's waiting one, yet Sam still counts among the
    // 4 buyers. The sum takes only ordered claims, 2 × 50,000; held ones add nothing to it.
    EXPECT_EQ(figures, (QStringList{"5", "4", "1", "100,000"}));

    // The columns follow the width.
    for (const auto &[width, columns] : {std::pair{1000, 4}, std::pair{700, 3}, std::pair{560, 2}}) {
        root->resize(width, 1400);
        // The column count is worked out again when the resize is handled, so the loop has to turn
        // before it is read.
        testsupport::spin();
        EXPECT_EQ(s->codeColumns(), columns) << width;
    }

    // Buyers: those holding first; chips and buttons by what they hold and their phone.
    std::map<QString, QString> ids;
    // The cards are named after buyer ids that come from the server, so the test finds each id by
    // the buyer's name first.
    for (const core::LiveBuyer &buyer : s->model().live()->buyers)
        ids[buyer.name()] = buyer.buyer();
    QWidget *keo = child(s, QStringLiteral("buyer-") + ids["Keo"]);
    ASSERT_TRUE(keo);
    // Keo's three claims on the same code are split by state, one chip for each state that occurs;
    // with nothing waiting there is no wait chip at all.
    EXPECT_EQ(text(keo, QStringLiteral("liveBuyerHeld")), QStringLiteral("ຈອງ 1"));
    EXPECT_EQ(text(keo, QStringLiteral("liveBuyerExpired")), QStringLiteral("ໝົດເວລາ 2"));
    EXPECT_FALSE(child(keo, QStringLiteral("liveBuyerWait")));
    auto *wa = child<QPushButton>(keo, QStringLiteral("wa-") + ids["Keo"]);
    ASSERT_TRUE(wa);
    wa->click();
    ASSERT_EQ(urls.opened.size(), 1);
    // The local number 020 5555 1234 loses its spaces and its leading 0 and gains the country code
    // 856, giving 8562055551234.
    EXPECT_TRUE(urls.opened[0].toString().startsWith(QStringLiteral("https://wa.me/8562055551234?text=")));
    QWidget *lin = child(s, QStringLiteral("buyer-") + ids["Lin"]);
    EXPECT_FALSE(child(lin, QStringLiteral("wa-") + ids["Lin"])) << "no phone, no chat link";
    child<QPushButton>(lin, QStringLiteral("copy-") + ids["Lin"])->click();
    // Two claims on one code are listed twice and not merged into a count.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("ສະບາຍດີ Lin 🙏\nລາຍການ CF ຈາກໄລບ໌ \"ເສື້ອ\": B2, B2")));
    // Noy's claims are all ordered and Sam's is still waiting. Neither state counts as holding, so
    // neither card offers the copy button.
    for (const char *name : {"Noy", "Sam"}) {
        QWidget *card = child(s, QStringLiteral("buyer-") + ids[name]);
        ASSERT_TRUE(card) << name;
        EXPECT_FALSE(child(card, QStringLiteral("copy-") + ids[name])) << name << " holds nothing";
    }
    auto *buyers = child(s, QStringLiteral("liveBuyers"));
    // findChildren follows the order of the child objects, which need not be the order on screen.
    // The cards are therefore sorted by their place in the layout before they are compared.
    auto order = buyers->findChildren<QFrame *>(QRegularExpression(QStringLiteral("^buyer-")), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(order.size(), 4);
    std::sort(order.begin(), order.end(),
            [buyers](QWidget *x, QWidget *y) { return buyers->layout()->indexOf(x) < buyers->layout()->indexOf(y); });
    QStringList shown;
    // Cutting 6 characters removes the "buyer-" prefix and leaves the id.
    for (QWidget *card : order)
        shown << card->objectName().mid(6);
    // Keo with 1 held stands before Lin with 2, so the rule is holding or not holding, not how
    // much is held.
    EXPECT_EQ(shown, (QStringList{ids["Keo"], ids["Lin"], ids["Noy"], ids["Sam"]})) << "holding first";

    // Claim menus: none for an ordered claim, only cancel while waiting, both while held.
    QWidget *claims = child(s, QStringLiteral("liveClaims"));
    // Ends up as the last held claim in the list, one of Keo's or Lin's, and is the one cancelled
    // after the loop.
    QString heldId;
    for (const core::LiveCf &cf : s->model().live()->cfs) {
        QWidget *tile = child(claims, QStringLiteral("cf-") + cf.id());
        ASSERT_TRUE(tile) << cf.id().toStdString();
        const bool extend = child<QAction>(tile, QStringLiteral("cfExtend")) != nullptr;
        const bool cancel = child<QAction>(tile, QStringLiteral("cfCancel")) != nullptr;
        if (cf.status() == QLatin1String("held")) {
            EXPECT_TRUE(extend && cancel);
            heldId = cf.id();
        } else if (cf.status() == QLatin1String("wait")) {
            EXPECT_TRUE(!extend && cancel);
        } else {
            // This branch takes in Keo's expired claims as well as Noy's ordered ones: neither
            // kind has a menu.
            EXPECT_FALSE(child(tile, QStringLiteral("cfMenu"))) << cf.status().toStdString();
        }
    }
    // Triggers the action directly, without opening the menu.
    child<QAction>(child(claims, QStringLiteral("cf-") + heldId), QStringLiteral("cfCancel"))->trigger();
    // The cancel goes through the server, so the new state arrives later. The claim is looked up
    // by id on each turn because the reply may replace the live in the model.
    ASSERT_TRUE(testsupport::spinUntil([&] {
        for (const core::LiveCf &cf : s->model().live()->cfs)
            if (cf.id() == heldId)
                return cf.status() == QLatin1String("cancelled");
        return false;
    }));

    // Share and copy.
    child<QToolButton>(s, QStringLiteral("liveShare"))->click();
    ASSERT_EQ(shared.size(), 1);
    EXPECT_TRUE(shared[0].startsWith(QStringLiteral("🔴 ໄລບ໌ສົດ \"ເສື້ອ\" — ")));
    EXPECT_TRUE(shared[0].endsWith(d.liveUrl));
    child<QToolButton>(s, QStringLiteral("liveCopy"))->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), d.liveUrl);
}

// Follows the quick bar from a refused line through a claim and a queued one to the timed reload,
// checking each time what becomes of the typed text.
TEST_F(LiveControlScreenTest, QuickBarClaimsOneLineAtATime)
{
    const core::LiveDetail d = makeLive();
    ui::LiveControlScreen *s = open(d.key());
    auto *field = child<QLineEdit>(s, QStringLiteral("liveQuick"));

    // A code without a buyer's name is not enough for a claim: the page answers with the expected
    // format and leaves the line there to be completed.
    field->setText(QStringLiteral("A12"));
    Q_EMIT field->returnPressed();
    settle(s);
    EXPECT_EQ(s->model().lastMessage(), QStringLiteral("ພິມແບບນີ້: A12 ຊື່ລູກຄ້າ (ເບີໂທໃສ່ທ້າຍກໍ່ໄດ້)"));
    EXPECT_EQ(field->text(), QStringLiteral("A12")) << "the text stays";

    // Two send keys at once: one claim.
    field->setText(QStringLiteral("a12 Keo"));
    // The signal is emitted by hand, which reaches the page without a key event. The second one
    // comes while the first request is still under way and must be ignored.
    Q_EMIT field->returnPressed();
    EXPECT_FALSE(child<QPushButton>(s, QStringLiteral("liveQuickCf"))->isEnabled()) << "busy while sending";
    Q_EMIT field->returnPressed();
    settle(s);
    EXPECT_EQ(s->model().lastMessage(), QStringLiteral("✓ Keo ໄດ້ A12"));
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(field->hasFocus()) << "ready for the next comment";
    // Exactly one claim shows two things at once: the line without a name sent nothing, and
    // neither did the second send key.
    ASSERT_EQ(s->model().live()->cfs.size(), 1u);
    EXPECT_EQ(s->model().live()->cfs[0].name(), QStringLiteral("Keo"));
    EXPECT_TRUE(s->model().live()->cfs[0].phone().isEmpty());

    // B2 has two units: the third claim waits in the queue.
    claim(d.key(), "B2", "Lin", "", 2);
    // The line is read as an optional cf, the code in either case, the name, and then the digits
    // at the end as the phone. Here that gives B2, Noy and 02099998888 with the spaces removed.
    field->setText(QStringLiteral("cf b2 Noy 020 9999 8888"));
    child<QPushButton>(s, QStringLiteral("liveQuickCf"))->click();
    settle(s);
    EXPECT_EQ(s->model().lastMessage(), QStringLiteral("⏳ Noy ຄິວສຳຮອງທີ 1 · B2"));
    // New claims are added at the end of the list, so back() is Noy's.
    EXPECT_EQ(s->model().live()->cfs.back().phone(), QStringLiteral("02099998888"));

    // Every 3 seconds a quiet reload brings what buyers did meanwhile.
    claim(d.key(), "A12", "Sam");
    // Sam's claim went past the page, so this count does not include it yet: Keo 1, Lin 2 and Noy
    // 1 make 4, and the reload makes it 5.
    const size_t before = s->model().live()->cfs.size();
    // The reload timer runs on the manual clock, so nothing reloads until the test moves it a full
    // interval ahead.
    clock.advance(3000);
    ASSERT_TRUE(testsupport::spinUntil([&] { return s->model().live()->cfs.size() == before + 1; }));
}

// Works through one sheet that stays open, so each step also checks that the sheet follows the
// model it shares with the page.
TEST_F(LiveControlScreenTest, CodeSheetClaimsFeaturesAndChangesTheQuantity)
{
    const core::LiveDetail d = makeLive();
    ui::LiveControlScreen *s = open(d.key());
    auto *field = child<QLineEdit>(s, QStringLiteral("liveQuick"));
    // Text left in the quick bar, to show further down that a claim made from the sheet does not
    // clear it.
    field->setText(QStringLiteral("typed"));
    QTest::mouseClick(child(s, QStringLiteral("code-A12")), Qt::LeftButton);
    testsupport::spin();
    auto *sheet = root->findChild<ui::LiveCodeSheet *>(QStringLiteral("liveCodeSheet"));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(text(sheet, QStringLiteral("liveSheetHeading")), QStringLiteral("ຄົນທີ່ CF (0)"));
    // The spaces around the name have to be trimmed before sending, and the phone is left out.
    child<QLineEdit>(sheet, QStringLiteral("liveSheetName"))->setText(QStringLiteral("  Noy  "));
    child<QPushButton>(sheet, QStringLiteral("liveSheetCf"))->click();
    settle(s);
    ASSERT_EQ(s->model().live()->cfs.size(), 1u);
    EXPECT_EQ(s->model().live()->cfs[0].name(), QStringLiteral("Noy"));
    EXPECT_TRUE(s->model().live()->cfs[0].phone().isEmpty());
    EXPECT_EQ(field->text(), QStringLiteral("typed")) << "the bar keeps its text";
    EXPECT_TRUE(child<QLineEdit>(sheet, QStringLiteral("liveSheetName"))->text().isEmpty());
    EXPECT_EQ(text(sheet, QStringLiteral("liveSheetHeading")), QStringLiteral("ຄົນທີ່ CF (1)"));

    // Featuring on, then off.
    child<QPushButton>(sheet, QStringLiteral("liveSheetFeature"))->click();
    // The featured code is only set once the server has answered, so the message and the tile are
    // checked after this wait.
    ASSERT_TRUE(testsupport::spinUntil([&] { return s->model().live()->featured() == QLatin1String("A12"); }));
    testsupport::spin();
    EXPECT_EQ(s->model().lastMessage(), QStringLiteral("📺 ກຳລັງໂຊວ໌ A12 ຂຶ້ນຈໍ"));
    EXPECT_TRUE(child(s, QStringLiteral("code-A12"))->findChild<QLabel *>(QStringLiteral("liveTileFeatured")));
    auto *feature = child<QPushButton>(sheet, QStringLiteral("liveSheetFeature"));
    // The sheet may rebuild its buttons when the live changes, so the button is looked up again on
    // every turn. A pointer kept from before the change could refer to a deleted widget.
    ASSERT_TRUE(testsupport::spinUntil([&] {
        feature = child<QPushButton>(sheet, QStringLiteral("liveSheetFeature"));
        return feature && feature->text() == QStringLiteral("ເອົາອອກຈາກຈໍ");
    }));
    feature->click();
    ASSERT_TRUE(testsupport::spinUntil([&] { return s->model().live()->featured().isEmpty(); }));
    testsupport::spin();
    EXPECT_EQ(s->model().lastMessage(), QStringLiteral("ເອົາອອກຈາກຈໍແລ້ວ"));

    // The quantity: -2 refused in the dialog, «abc» sends nothing, 0 sends every item.
    child<QPushButton>(sheet, QStringLiteral("liveSheetQty"))->click();
    testsupport::spin();
    auto *qty = root->findChild<ui::LiveQtyDialog *>(QStringLiteral("liveQtyDialog"));
    ASSERT_TRUE(qty);
    // The field starts from the item's current quantity.
    EXPECT_EQ(child<QLineEdit>(qty, QStringLiteral("liveQtyField"))->text(), QStringLiteral("5"));
    child<QLineEdit>(qty, QStringLiteral("liveQtyField"))->setText(QStringLiteral("-2"));
    child<QPushButton>(qty, QStringLiteral("liveQtySave"))->click();
    testsupport::spin();
    EXPECT_FALSE(qty->isFinished()) << "it stays open";
    EXPECT_EQ(text(qty, QStringLiteral("liveQtyError")), QStringLiteral("ຈຳນວນຕ້ອງ 0 ຂຶ້ນໄປ"));
    child<QLineEdit>(qty, QStringLiteral("liveQtyField"))->setText(QStringLiteral("abc"));
    child<QPushButton>(qty, QStringLiteral("liveQtySave"))->click();
    testsupport::spin(20);
    EXPECT_EQ(s->model().live()->items[0].qty(), 5) << "nothing sent";
    // Clears away a closed dialog, so that the next search by the same name cannot find it in
    // place of the new one.
    flushDeletes();

    // Started in the background because the task waits for the dialog's answer, and the test has
    // to type that answer itself. Running it to the end here would block.
    base::spawn(s->editQty(s->model().live()->items[0]), QStringLiteral("test: qty"));
    testsupport::spin();
    qty = root->findChild<ui::LiveQtyDialog *>(QStringLiteral("liveQtyDialog"));
    ASSERT_TRUE(qty);
    // Zero is the lowest quantity allowed, in contrast to the -2 above, and the spaces around it
    // are ignored.
    child<QLineEdit>(qty, QStringLiteral("liveQtyField"))->setText(QStringLiteral(" 0 "));
    child<QPushButton>(qty, QStringLiteral("liveQtySave"))->click();
    ASSERT_TRUE(testsupport::spinUntil([&] { return s->model().live()->items[0].qty() == 0; }));
    // Only A12 was edited, but the save carries the whole list. B2 must come back with its own
    // code, quantity and price.
    const auto &items = s->model().live()->items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].code(), QStringLiteral("B2"));
    EXPECT_EQ(items[1].qty(), 2);
    EXPECT_EQ(items[1].price(), 1000);
}

// Opens a live that was closed beforehand, so the page learns that it is past from its very first
// reply.
TEST_F(LiveControlScreenTest, PastLiveShowsWithoutActionsOrReloads)
{
    const core::LiveDetail d = makeLive();
    claim(d.key(), "A12", "Keo");
    testsupport::run(live->close(d.key()));
    ui::LiveControlScreen *s = open(d.key());
    EXPECT_EQ(child<QLabel>(s, QStringLiteral("liveBarTitle"))->text(), QStringLiteral("ເສື້ອ"));
    EXPECT_EQ(child(s, QStringLiteral("liveBar"))->property("tone").toString(), QStringLiteral("past"));
    EXPECT_FALSE(child(s, QStringLiteral("liveMenu"))->isVisible());
    EXPECT_FALSE(child(s, QStringLiteral("liveQuickBar"))->isVisible());
    EXPECT_TRUE(child(s, QStringLiteral("liveShare"))->isVisible());
    EXPECT_FALSE(s->model().reloading()) << "no reloads after the first reply";
    // Other timers may be pending on the same clock, so the test compares with this count instead
    // of expecting zero.
    const int timers = clock.pendingTimers();
    // A full reload interval: a reload timer still armed would fire here.
    clock.advance(3000);
    testsupport::spin();
    EXPECT_FALSE(s->model().reloading());
    EXPECT_LE(clock.pendingTimers(), timers) << "nothing armed again after 3 s";

    // A closed live's sheet: the first line, the heading and the claims only.
    base::spawn(s->codeSheet(s->model().live()->items[0]), QStringLiteral("test: sheet"));
    testsupport::spin();
    auto *sheet = root->findChild<ui::LiveCodeSheet *>(QStringLiteral("liveCodeSheet"));
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(child(sheet, QStringLiteral("liveSheetCode")));
    EXPECT_EQ(text(sheet, QStringLiteral("liveSheetHeading")), QStringLiteral("ຄົນທີ່ CF (1)"));
    for (const char *name : {"liveSheetQty", "liveSheetFeature", "liveSheetName", "liveSheetCf"})
        EXPECT_FALSE(child(sheet, QString::fromLatin1(name))) << name;

    // The sheet closes with the page it reads.
    QPointer<ui::LiveCodeSheet> open(sheet);
    root->navigator()->pop();
    flushDeletes();
    EXPECT_TRUE(!open || open->isFinished());
}

// Takes one live through the menu's actions and then through closing, and checks that a closed
// live on screen is not undone by a reply that was already on its way.
TEST_F(LiveControlScreenTest, ClosingStopsTheReloadsAndALateReplyIsDropped)
{
    const core::LiveDetail d = makeLive();
    ui::LiveControlScreen *s = open(d.key());
    EXPECT_TRUE(s->model().reloading());

    // The overlay dialog copies the link without the green ground; an empty link does nothing.
    child<QAction>(s, QStringLiteral("liveOverlay"))->trigger();
    testsupport::spin();
    auto *overlay = root->findChild<ui::ModalDialog *>(QStringLiteral("liveOverlayDialog"));
    ASSERT_TRUE(overlay);
    // "?bg=green" is 9 characters long. The label shows the link with this ending, while the copy
    // button gives the plain link.
    EXPECT_EQ(text(overlay, QStringLiteral("liveOverlayGreen")).right(9), QStringLiteral("?bg=green"));
    child<QPushButton>(overlay, QStringLiteral("liveOverlayCopy"))->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), d.overlayUrl);
    // The first dialog has to be gone, or the check for no dialog further down would find it.
    flushDeletes();
    // A copy of the live with its overlay link removed. show() puts it on the page without asking
    // the server.
    core::LiveDetail bare = *s->model().live();
    bare.overlayUrl.clear();
    s->model().show(bare);
    child<QAction>(s, QStringLiteral("liveOverlay"))->trigger();
    testsupport::spin();
    EXPECT_FALSE(root->findChild<ui::ModalDialog *>(QStringLiteral("liveOverlayDialog")));

    // Added items: the setup page's reply becomes the live on screen.
    child<QAction>(s, QStringLiteral("liveAddItems"))->trigger();
    testsupport::spin();
    auto *setup = qobject_cast<ui::LiveSetupScreen *>(root->navigator()->top());
    ASSERT_TRUE(setup);
    // Adds a third product straight to the setup page's draft, without going through the picker.
    setup->addPicked(core::Product(QStringLiteral("p3"), QStringLiteral("ຖ້ວຍ"), testmoney::kip(2000), QStringLiteral("Other"), QString()), {});
    testsupport::run(setup->save());
    // The two items of the live plus the new one. The page got them from the setup page's reply,
    // as the manual clock has not moved since it opened.
    ASSERT_EQ(s->model().live()->items.size(), 3u);
    EXPECT_EQ(s->model().live()->items[0].code(), QStringLiteral("A12")) << "the live's items first";
    flushDeletes();
    EXPECT_EQ(root->navigator()->top(), s);

    // "ຍັງ" leaves the live open.
    child<QAction>(s, QStringLiteral("liveClose"))->trigger();
    testsupport::spin();
    auto *ask = root->findChild<ui::ModalDialog *>(QStringLiteral("liveCloseAsk"));
    ASSERT_TRUE(ask);
    // false is the "not yet" answer, so no close request may follow.
    ask->done(false);
    flushDeletes();
    EXPECT_TRUE(s->model().live()->isOpen());

    // A reply older than the live on screen is dropped: a reload held by the server answers
    // "open" after a closed live was shown.
    testsupport::ServerFault held;
    // The fault catches a single reload and holds its reply for up to 600,000 ms, ten minutes,
    // which in practice means until releaseFaults(). With times = 1 the later requests pass
    // normally.
    held.method = "GET";
    held.path = QStringLiteral("/api/live/sessions");
    held.delayMs = 600000; // until the closed live is on screen
    held.times = 1;
    const int heldId = server->addFault(held);
    bool reloaded = false;
    // The lambda captures nothing and takes pointers as parameters: parameters are copied into the
    // coroutine's frame, while captures would be gone with the temporary lambda at the first
    // suspension. reloaded has to outlive the task, which the wait on it below ensures.
    base::spawn([](ui::LiveControlModel *m, bool *done) -> QCoro::Task<> {
        auto t = m->load(true);
        co_await t;
        *done = true;
    }(&s->model(), &reloaded),
            QStringLiteral("test: reload"));
    // Closed only in this local copy. On the server the live is still open, so the held reply
    // really does say "open".
    core::LiveDetail closed = *s->model().live();
    closed.session["status"] = "closed";
    // The reload must have reached the server before the closed live is shown. Otherwise it could
    // count as the newer of the two and the test would prove nothing.
    ASSERT_TRUE(server->waitForFaultTaken(heldId));
    s->model().show(closed);
    server->releaseFaults();
    // Waits for the load itself to finish, because only then has the late reply been handled and
    // could have changed the screen.
    ASSERT_TRUE(testsupport::spinUntil([&] { return reloaded; }, 30000));
    EXPECT_FALSE(s->model().live()->isOpen()) << "the late reply did not bring the open live back";
    EXPECT_FALSE(s->model().reloading());

    // Closing from the page.
    auto *s2 = open(d.key());
    EXPECT_TRUE(s2->model().reloading());
    child<QAction>(s2, QStringLiteral("liveClose"))->trigger();
    testsupport::spin();
    ask = root->findChild<ui::ModalDialog *>(QStringLiteral("liveCloseAsk"));
    ASSERT_TRUE(ask);
    ask->done(true);
    // This time the closed state comes back from the server, and the page has to change to its
    // past form in place, without being opened again.
    ASSERT_TRUE(testsupport::spinUntil([&] { return !s2->model().live()->isOpen(); }));
    EXPECT_FALSE(s2->model().reloading());
    EXPECT_FALSE(child(s2, QStringLiteral("liveQuickBar"))->isVisible());
    EXPECT_FALSE(child(s2, QStringLiteral("liveMenu"))->isVisible());
    EXPECT_EQ(child(s2, QStringLiteral("liveBar"))->property("tone").toString(), QStringLiteral("past"));
    EXPECT_EQ(child<QLabel>(s2, QStringLiteral("liveBarTitle"))->text(), QStringLiteral("ເສື້ອ"));
}
