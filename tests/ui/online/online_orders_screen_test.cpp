// The online orders desk offscreen over a real local store, with the stand-in server for the
// storefront link and the order actions (a recording stand-in where a refusal part-way through
// a bulk run is needed). Orders reach the local store as a pull would put them there.

#include "ui/online/online_desk_fixture.h"
#include "support/money_values.h"

#include "support/stub_server.h"

#include <httplib.h>

#include <QCheckBox>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <deque>
#include <mutex>

namespace {

using base::Json;
using onlinetest::deskOrder;
using onlinetest::OnlineDeskTest;
using ui::OnlineOrdersScreen;

// Covers the two states before a link is known: the storefront has not answered yet, and it cannot
// be reached. Only the first hides the tabs; without a connection the desk still works from the
// local orders.
TEST_F(OnlineDeskTest, SpinnerWhileTheLinkLoadsThenTheOfflineView)
{
    useServer();
    // The delay is far longer than the test: it holds the reply back until releaseFaults lets it
    // go, so the spinner can be checked without a race.
    _server->addFault({.method = "GET", .path = QStringLiteral("/api/storefront"), .delayMs = 600000, .times = 1});
    open();
    EXPECT_EQ(_screen->findChild<QStackedWidget *>()->currentIndex(), 0) << "only the spinner while nothing is known";
    EXPECT_FALSE(find(QStringLiteral("online-tab-0")));
    _server->releaseFaults();
    settle();
    EXPECT_TRUE(find(QStringLiteral("online-link")));

    useUrl(QStringLiteral("http://127.0.0.1:1"));
    open();
    settle();
    EXPECT_TRUE(find(QStringLiteral("online-offline")));
    EXPECT_FALSE(find(QStringLiteral("online-link")));
    EXPECT_TRUE(find(QStringLiteral("online-tab-0")));
    EXPECT_EQ(emptyText(), QStringLiteral("ຍັງບໍ່ມີອໍເດີໃໝ່"));
    // The button is still found but hidden; a missing button would crash here instead of failing
    // the check.
    EXPECT_FALSE(find<QPushButton>(QStringLiteral("assist-new"))->isVisibleTo(_screen));
}

// Follows five orders through the tabs, then a selection through a change of its orders and a
// change of tab. The number given to deskOrder decides the order of the cards: 300 comes before
// 100.
TEST_F(OnlineDeskTest, TabsCardsAndSelection)
{
    useUrl(QStringLiteral("http://127.0.0.1:1"));
    putOrder(deskOrder("sf-old1", "new", 100));
    // This order stays among the new ones although it has a suspect list, while sf-bot3 goes to
    // the second tab; having the list is not enough by itself.
    putOrder(deskOrder("sf-new2", "new", 300, Json{{"suspect", Json::array({""})}}));
    putOrder(deskOrder("sf-bot3", "new", 200, Json{{"suspect", Json::array({"ສະລິບຊ້ຳ"})}}));
    // A status the desk does not know is not taken for a new order: the first tab counts 2,
    // sf-new2 and sf-old1.
    putOrder(deskOrder("sf-odd4", "teleported", 400, Json{{"posRecorded", true}}));
    putOrder(deskOrder("sf-prep5", "confirmed", 500, Json{{"posRecorded", true}}));
    open();
    settle();
    EXPECT_EQ(cardIds(), (QStringList{QStringLiteral("sf-new2"), QStringLiteral("sf-old1")})) << "newest first";
    EXPECT_EQ(find<QPushButton>(QStringLiteral("online-tab-0"))->text(), QStringLiteral("ໃໝ່ (2)"));
    EXPECT_EQ(find<QPushButton>(QStringLiteral("online-tab-1"))->text(), QStringLiteral("ສົງໄສ (1)"));
    // The closed tab shows its bare name, without a count like the two above.
    EXPECT_EQ(find<QPushButton>(QStringLiteral("online-tab-4"))->text(), QStringLiteral("ປິດແລ້ວ"));
    EXPECT_FALSE(find(QStringLiteral("online-problem"))) << "an unknown status raises no warning";
    EXPECT_EQ(cards().first()->findChild<QLabel *>(QStringLiteral("online-card-no"))->text(), QStringLiteral("#NEW2"));

    click(QStringLiteral("online-bulk-start"));
    click(QStringLiteral("online-bulk-all"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("online-bulk-count"))->text(), QStringLiteral("ເລືອກແລ້ວ 2 / 2"));
    EXPECT_FALSE(find(QStringLiteral("assist-new"))->isVisibleTo(_screen));
    // The order leaves the tab after a pull: it leaves the selection.
    shop->documents().applyRemoteDoc(QStringLiteral("online_orders"), QStringLiteral("sf-old1"),
            deskOrder("sf-old1", "confirmed", 100));
    // The change in the store reaches the model and the cards through the event loop, so the
    // checks have to wait for this.
    testsupport::spin();
    EXPECT_EQ(_screen->model().selected(), QStringList{QStringLiteral("sf-new2")});
    // Both numbers fall from 2 to 1, the chosen and the total. As the one order left is chosen,
    // the box below is fully checked, not partly.
    EXPECT_EQ(find<QLabel>(QStringLiteral("online-bulk-count"))->text(), QStringLiteral("ເລືອກແລ້ວ 1 / 1"));
    EXPECT_EQ(find<QCheckBox>(QStringLiteral("online-bulk-all"))->checkState(), Qt::Checked);
    // Switching tabs ends the selection.
    click(QStringLiteral("online-tab-1"));
    EXPECT_FALSE(_screen->model().selecting());
    EXPECT_TRUE(_screen->model().selected().isEmpty());
    EXPECT_TRUE(find(QStringLiteral("online-suspect")));
    EXPECT_EQ(cardIds(), QStringList{QStringLiteral("sf-bot3")});
    click(QStringLiteral("online-tab-2"));
    EXPECT_EQ(find<QPushButton>(QStringLiteral("online-print-all"))->text(), QStringLiteral("ພິມໃບຕິດພັດສະດຸທັງໝົດ (2)"));
    click(QStringLiteral("online-tab-3"));
    EXPECT_EQ(emptyText(), QStringLiteral("ບໍ່ມີອໍເດີ"));
    // The tab on view is empty, so the warning also speaks for orders that lie in other tabs.
    EXPECT_TRUE(find(QStringLiteral("online-problem"))) << "sf-old1 was accepted without a sale record";
}

class OnlineActionsTest : public OnlineDeskTest
{
protected:
    // The base set-up has to come first, since the products are saved into its shop.
    void SetUp() override
    {
        OnlineDeskTest::SetUp();
        useServer();
        core::Product shirt(QStringLiteral("shirt"), QStringLiteral("Shirt"), testmoney::kip(100), QStringLiteral("c"), {});
        // The shirt is counted by variant, with one M / Red left; the short stock test orders two
        // of it.
        shirt.variants = {core::ProductVariant(
                QStringLiteral("M"), QStringLiteral("Red"), 1, {}, testmoney::kip(100), {})};
        shop->catalogue().saveProduct(shirt);
        core::Product cup(QStringLiteral("cup"), QStringLiteral("Cup"), testmoney::kip(100), QStringLiteral("c"), {});
        // Every stock figure in these tests starts from these 10 cups: 3 sold leave 7, and a
        // cancel brings back 10.
        cup.trackStock = true;
        cup.stock = 10;
        shop->catalogue().saveProduct(cup);
    }
    // Reads the stored figure, and relies on the cup being saved, as SetUp does.
    double cupStock() { return shop->stock().storedStock(QStringLiteral("cup"))->stock; }
    static Json cupLine(int qty) { return Json{{"productId", "cup"}, {"name", "Cup"}, {"qty", qty}, {"price", 100}}; }
};

// Takes one order through confirm and cancel. Confirming sells 3 cups and marks the order as
// recorded; cancelling gives them back and marks it reversed, all before the user is told.
TEST_F(OnlineActionsTest, ConfirmRecordsAndCancelVoidsBeforeItsMessage)
{
    putOrder(deskOrder("sf-a1", "new", 1, Json{{"items", Json::array({cupLine(3)})}}));
    OnlineOrdersScreen &screen = open();
    settle();
    runTask(screen.model().run(
            *shop->documents().doc(QStringLiteral("online_orders"), QStringLiteral("sf-a1")),
            QStringLiteral("confirm")));
    EXPECT_TRUE(prompts.asked.isEmpty()) << "enough stock asks nothing";
    EXPECT_EQ(cupStock(), 7);
    EXPECT_EQ(screen.model().lastMessage(), QStringLiteral("ຢືນຢັນ ແລະ ລົງບິນຂາຍແລ້ວ"));
    EXPECT_EQ(serverOrder(QStringLiteral("sf-a1"))["posRecorded"], true);

    // The cancel below reads the order from the local store, so the confirmed state has to be
    // there first.
    pullOrder(QStringLiteral("sf-a1"));
    // No stock here is ever -1, so the check below also fails if the message never comes.
    double stockAtMessage = -1;
    // The stock is read at the moment the message is sent. Reading it after the task would not
    // show which of the two came first.
    QObject::connect(&screen.model(), &ui::OnlineOrdersModel::message, &screen, [&](const QString &text, bool) {
        if (text == QStringLiteral("ຍົກເລີກແລ້ວ"))
            stockAtMessage = cupStock();
    });
    // One scripted answer for the reason dialog. It is an answer without text, unlike the
    // std::nullopt of the next test, which stands for a closed dialog, so the cancel goes ahead.
    prompts.texts = {QString()};
    runTask(screen.model().run(
            *shop->documents().doc(QStringLiteral("online_orders"), QStringLiteral("sf-a1")),
            QStringLiteral("cancel")));
    EXPECT_EQ(stockAtMessage, 10) << "the stock is back before the status message";
    const Json cancelled = serverOrder(QStringLiteral("sf-a1"));
    EXPECT_EQ(cancelled["status"], "cancelled");
    EXPECT_EQ(cancelled["reason"], "") << "an empty reason is sent empty";
    EXPECT_EQ(cancelled["posReversed"], true);
}

TEST_F(OnlineActionsTest, RejectVoidsNothingAndARefusalRecordsNothing)
{
    putOrder(deskOrder("sf-r1", "new", 1, Json{{"items", Json::array({cupLine(2)})}}));
    OnlineOrdersScreen &screen = open();
    settle();
    prompts.texts = {std::nullopt};
    runTask(screen.model().run(
            *shop->documents().doc(QStringLiteral("online_orders"), QStringLiteral("sf-r1")),
            QStringLiteral("reject")));
    EXPECT_EQ(serverOrder(QStringLiteral("sf-r1"))["status"], "new") << "a closed dialog sends nothing";

    prompts.texts = {QStringLiteral("ເຄື່ອງໝົດ")};
    runTask(screen.model().run(
            *shop->documents().doc(QStringLiteral("online_orders"), QStringLiteral("sf-r1")),
            QStringLiteral("reject")));
    EXPECT_EQ(serverOrder(QStringLiteral("sf-r1"))["status"], "rejected");
    EXPECT_EQ(screen.model().lastMessage(), QStringLiteral("ປະຕິເສດແລ້ວ"));
    // A rejected order was never sold, so there is nothing to give back and the stock must not
    // rise above 10.
    EXPECT_EQ(cupStock(), 10);

    // The local copy is stale now: the storefront refuses and nothing is recorded.
    putOrder(deskOrder("sf-r2", "new", 2, Json{{"items", Json::array({cupLine(2)})}}));
    // Setting the copy back to revision 0 makes it older than the server's order, which is what
    // the storefront refuses.
    Json stale = *shop->documents().doc(QStringLiteral("online_orders"), QStringLiteral("sf-r2"));
    stale["revision"] = 0;
    runTask(screen.model().run(stale, QStringLiteral("confirm")));
    EXPECT_EQ(screen.model().lastMessage(), QStringLiteral("ອໍເດີຖືກປ່ຽນແລ້ວ — ໂຫຼດໃໝ່ກ່ອນ"));
    // A refusal leaves no trace in the shop: the stock is unchanged, no sale exists, and the order
    // is no longer busy, so it can be tried again.
    EXPECT_EQ(cupStock(), 10);
    EXPECT_FALSE(shop->orders().orderExists(QStringLiteral("sf-r2")));
    EXPECT_FALSE(screen.model().isBusy(QStringLiteral("sf-r2")));
}

// Both lines ask for more than there is: 2 shirts with 1 left, and 11 cups with 10 left.
TEST_F(OnlineActionsTest, ShortStockAsksWithOneLinePerShortItem)
{
    putOrder(deskOrder("sf-s1", "new", 1,
            Json{{"items", Json::array({Json{{"productId", "shirt"}, {"name", "Shirt"}, {"qty", 2},
                                             {"variant", Json{{"label", "M · Red"}}}},
                                        cupLine(11)})}}));
    OnlineOrdersScreen &screen = open();
    settle();
    prompts.answerYes = false;
    runTask(screen.model().run(
            *shop->documents().doc(QStringLiteral("online_orders"), QStringLiteral("sf-s1")),
            QStringLiteral("confirm")));
    // One question covers the whole order. The check has to stop the test on failure, since the
    // next one reads the first text.
    ASSERT_EQ(prompts.confirmTexts.size(), 1);
    // The short items come in the order's own sequence, with the variant in brackets and the stock
    // left, not the amount missing.
    EXPECT_EQ(prompts.confirmTexts[0],
              QStringLiteral("Shirt (M · Red) ເຫຼືອ 1\nCup ເຫຼືອ 10\n\nຢືນຢັນຕໍ່ ສະຕັອກຈະຕິດລົບ"));
    EXPECT_EQ(serverOrder(QStringLiteral("sf-s1"))["status"], "new") << "going back sends nothing";
}

// Bulk runs against a recording stand-in whose second run is refused.
TEST_F(OnlineDeskTest, BulkSendsRunsOf500AndStopsAtTheFirstRefusal)
{
    testsupport::StubServer stub;
    // The server handles requests on threads of its own, so the handler takes this lock before
    // touching what it records.
    std::mutex lock;
    std::vector<std::size_t> sizes;
    // The handler reads this by reference, so changing it later changes the replies of the running
    // server.
    int doneEach = 500;
    stub.post("/api/storefront/orders-bulk", [&](const httplib::Request &req, httplib::Response &res) {
        std::lock_guard guard(lock);
        const Json body = Json::parse(req.body);
        sizes.push_back(body["ids"].size());
        // The size is recorded before this test, so the second request is counted and then
        // refused. Clearing the list starts the count again.
        if (sizes.size() == 2) {
            res.status = 409;
            res.set_content(R"({"message":"ບໍ່ໄດ້"})", "application/json");
            return;
        }
        res.set_content(Json{{"done", doneEach}, {"failed", Json::array()}}.dump(), "application/json");
    });
    stub.start();
    useUrl(QString::fromStdString(stub.baseUrl()));
    shop->atomically([&] {
        // 1234 orders make runs of 500, 500 and 234, so there is a third run left to hold back
        // after the refusal.
        for (int i = 0; i < 1234; ++i)
            shop->documents().applyRemoteDoc(QStringLiteral("online_orders"),
                    QStringLiteral("b-%1").arg(i), Json{{"status", "new"}, {"createdMs", i}});
    });
    OnlineOrdersScreen &screen = open();
    screen.model().setSelecting(true);
    screen.model().toggleAll();
    ASSERT_EQ(screen.model().selected().size(), 1234);
    runTask(screen.model().bulk(QStringLiteral("reject")));
    // The refused run was sent, the last 234 were not. The message counts only the 500 of the
    // accepted run.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{500, 500}));
    EXPECT_EQ(screen.model().lastMessage(), QStringLiteral("ປະຕິເສດ 500 ອໍເດີແລ້ວ"));
    // The selection ends and the bulk run is no longer busy even though it stopped part-way.
    EXPECT_FALSE(screen.model().selecting());
    EXPECT_FALSE(screen.model().bulkBusy());

    // With the list empty the next request is the first again and is not refused, so what follows
    // tests a reply of 0 done and not an error.
    sizes.clear();
    doneEach = 0;
    screen.model().setSelecting(true);
    screen.model().toggleSelected(QStringLiteral("b-1"));
    runTask(screen.model().bulk(QStringLiteral("delete")));
    EXPECT_EQ(sizes.size(), 1u);
    EXPECT_EQ(screen.model().lastMessage(), QStringLiteral("ປະຕິເສດ 500 ອໍເດີແລ້ວ")) << "0 done shows no success";
}

} // namespace

// The desk starts with a failed storefront answer, and one press of refresh must replace the
// offline notice with the link card.
TEST_F(OnlineDeskTest, TheBarsRefreshAsksTheStorefrontAgain)
{
    useServer();
    // The fault is used up by the first request, so the refresh is free to succeed.
    _server->addFault({.method = "GET", .path = QStringLiteral("/api/storefront"), .status = 500, .times = 1});
    open();
    settle();
    EXPECT_TRUE(find(QStringLiteral("online-offline"))) << "the first answer failed";
    EXPECT_FALSE(find(QStringLiteral("online-link")));

    // The 600 ms keep the refresh under way long enough to look at the disabled button and the
    // progress sign.
    _server->addFault({.method = "GET", .path = QStringLiteral("/api/storefront"), .delayMs = 600, .times = 1});
    auto *refresh = find<QAbstractButton>(QStringLiteral("online-refresh"));
    ASSERT_TRUE(refresh);
    refresh->click();
    // Checked without spinning first: the button has to be disabled within the click itself, or a
    // quick second press would get through.
    EXPECT_FALSE(refresh->isEnabled()) << "one refresh at a time";
    EXPECT_TRUE(find(QStringLiteral("online-refreshing"))->isVisibleTo(_screen));
    // Qt ignores click() on a disabled button, so this must not start a second request.
    refresh->click();
    ASSERT_TRUE(testsupport::spinUntil([&] { return refresh->isEnabled(); }));
    // The button is enabled again first; this spin lets the rest of the desk catch up before the
    // cards are checked.
    testsupport::spin();
    EXPECT_FALSE(find(QStringLiteral("online-refreshing"))->isVisibleTo(_screen));
    EXPECT_TRUE(find(QStringLiteral("online-link"))) << "the link card once the storefront answered";
    EXPECT_FALSE(find(QStringLiteral("online-offline")));
}
