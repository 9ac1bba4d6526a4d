// The purchasing screen's frame, offscreen: what it shows without a network, with a cached
// copy, by the window's width, and while a command waits for its answer.

#include "ui/purchasing/purchasing_screen.h"

#include "base/clock.h"
#include "base/prefs.h"
#include "base/random.h"
#include "core/money/shop_currency.h"
#include "data/purchasing/purchasing_api.h"
#include "data/store/pos_repository.h"
#include "support/async_test.h"
#include "support/server_process.h"
#include "support/stub_server.h"
#include "support/temp_dir_test.h"
#include "ui/purchasing/purchasing_model.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

#include <atomic>

namespace {

using base::Json;

// Checks which parts of the purchasing screen are visible, and whether commands are sent, as the
// network, the cached copy, the window's width and a pending command change. A test opens the
// screen on a chosen address, waits for the model to settle and then looks widgets up by name. The
// stub fixture answers with canned replies and counts the commands that reach it, while the
// timeout test uses a real server process because the late command must really be carried out. The
// preferences outlive a screen, which lets a second one start from the copy the first one cached.
class PurchasingScreenTest : public testsupport::TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        repo = testsupport::run(data::PosRepository::open({&clock, &random}, path(QStringLiteral("pos.db"))));
    }
    void TearDown() override
    {
        // The screen was built on a shop that belongs to the repository, so it goes first, and the
        // spin lets its remaining events run before the store closes.
        screen.reset();
        testsupport::spin();
        repo.reset();
    }

    // Each call builds a new API object and screen but passes the same preferences and clock. The
    // returned reference holds only until the screen is reset or opened again.
    ui::PurchasingScreen &open(const QString &url, const QString &shop = QStringLiteral("s1"),
                               QString token = QStringLiteral("tok"), int timeoutMs = data::PurchasingApi::kTimeoutMs)
    {
        auto api = std::make_unique<data::PurchasingApi>(url, shop, [token] { return std::optional(token); }, prefs,
                                                         clock, timeoutMs);
        screen = std::make_unique<ui::PurchasingScreen>(
                repo->forShop(shop), std::move(api), clock, core::ShopCurrency::kip);
        screen->resize(1000, 700);
        screen->show();
        return *screen;
    }
    // Gives false when the model is still busy at the time limit, so callers assert on it before
    // looking at widgets.
    bool settled() { return testsupport::spinUntil([&] { return !screen->model().busy(); }, 10000); }
    template<typename T = QWidget>
    T *part(const char *name)
    {
        return screen->findChild<T *>(QString::fromLatin1(name));
    }
    // A missing widget counts as not shown, so a false result does not tell a hidden part from one
    // that was never built.
    bool shown(const char *name) { return part(name) && part(name)->isVisible(); }

    base::ManualClock clock{1735689600000};
    base::SeededRandom random{3};
    base::MemoryPrefs prefs;
    std::unique_ptr<data::PosRepository> repo;
    std::unique_ptr<ui::PurchasingScreen> screen;
};

// Nothing listens on port 1.
const QString kNowhere = QStringLiteral("http://127.0.0.1:1");

TEST_F(PurchasingScreenTest, WithoutNetworkOrCacheItSaysTheModuleIsNotOpenAndShowsNoTabs)
{
    open(kNowhere);
    // Checked before the event loop has run, while the first load is still under way.
    EXPECT_TRUE(shown("purchasingProgress")); // the first frame: only the progress line
    EXPECT_FALSE(shown("purchasingDisabled"));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(shown("purchasingOfflineBanner"));
    EXPECT_EQ(part<QLabel>("purchasingBannerText")->text(), QStringLiteral("ເຊື່ອມຕໍ່ບໍ່ໄດ້ — ສະແດງຂໍ້ມູນທີ່ເກັບໄວ້"));
    EXPECT_TRUE(shown("purchasingDisabled"));
    EXPECT_FALSE(shown("purchasingRail"));
    EXPECT_FALSE(shown("purchasingBottomBar"));
    EXPECT_FALSE(shown("purchasingProgress"));
}

class PurchasingScreenStub : public PurchasingScreenTest
{
protected:
    void SetUp() override
    {
        PurchasingScreenTest::SetUp();
        stub.get("/api/purchasing", [this](const httplib::Request &, httplib::Response &res) {
            // The failure is a 503 with an HTML body, so the client gets neither a good status nor
            // JSON to read.
            if (failGets) {
                res.status = 503;
                res.set_content("<html>down</html>", "text/html");
                return;
            }
            // One warehouse is enough for the records to report stock, which is what makes the
            // stock tab appear.
            res.set_content(R"({"items":[{"id":"w1","kind":"warehouse","name":"Main"}],"more":false,"enabled":true})",
                            "application/json");
        });
        stub.post("/api/purchasing/commands", [this](const httplib::Request &, httplib::Response &res) {
            ++posts;
            res.set_content("{}", "application/json");
        });
        // Started after both routes are registered, so no request can arrive before its handler
        // exists.
        stub.start();
    }
    QString url() const { return QString::fromStdString(stub.baseUrl()); }

    testsupport::StubServer stub;
    // Atomic because the handlers run on the stub server's threads while the test reads and writes
    // these on its own.
    std::atomic<bool> failGets = false;
    std::atomic<int> posts = 0;
};

TEST_F(PurchasingScreenStub, ACachedCopyShowsOfflineAndWritesNothing)
{
    open(url());
    ASSERT_TRUE(settled());
    EXPECT_FALSE(shown("purchasingOfflineBanner"));
    // The expected time comes from the same manual clock the screen was given, so it cannot drift
    // while the test runs.
    EXPECT_EQ(part<QLabel>("purchasingUpdated")->text(), QStringLiteral("ອັບເດດລ່າສຸດ ")
                                                             + QDateTime::fromMSecsSinceEpoch(clock.nowMs()).toString(QStringLiteral("HH:mm")));
    EXPECT_TRUE(screen->model().records().hasStock());
    EXPECT_TRUE(shown("purchasingRailTab_stock")); // stock is set up: its tab shows
    // The first screen is gone before the second opens; what the second shows can then come only
    // from the preferences, as the server now fails.
    screen.reset();

    failGets = true;
    ui::PurchasingScreen &again = open(url());
    ASSERT_TRUE(settled());
    EXPECT_TRUE(shown("purchasingOfflineBanner"));
    EXPECT_TRUE(again.model().offline());
    EXPECT_EQ(again.model().records().items().size(), 1u); // the cached copy
    EXPECT_TRUE(shown("purchasingRail"));
    EXPECT_FALSE(again.model().canWrite());
    // The post fails on the client's side: the stub's count stays at zero, so no request was sent.
    EXPECT_FALSE(testsupport::run(again.model().post(QStringLiteral("po.approve"), Json{{"id", "x"}, {"revision", 1}})));
    EXPECT_EQ(posts, 0);
}

TEST_F(PurchasingScreenStub, ACommandWaitsForThePosDataToBePushedFirst)
{
    open(url());
    ASSERT_TRUE(settled());
    QStringList messages;
    QObject::connect(&screen->model(), &ui::PurchasingModel::message, [&](const QString &t) { messages << t; });
    // Sets the state a failed push leaves in the store. The command must stop there, with one
    // message and nothing posted.
    repo->forShop(QStringLiteral("s1")).setLastError(QStringLiteral("push failed"));
    EXPECT_FALSE(testsupport::run(screen->model().post(QStringLiteral("po.approve"), Json{{"id", "x"}, {"revision", 1}})));
    EXPECT_EQ(messages, QStringList{QStringLiteral("ຊິງຂໍ້ມູນ POS ກ່ອນບໍ່ສຳເລັດ")});
    EXPECT_EQ(posts, 0);
    // Only the error is cleared; the same command then goes through, so the error alone was
    // holding it back.
    repo->forShop(QStringLiteral("s1")).setLastError(std::nullopt);
    EXPECT_TRUE(testsupport::run(screen->model().post(QStringLiteral("po.approve"), Json{{"id", "x"}, {"revision", 1}})));
    EXPECT_EQ(messages.last(), QStringLiteral("ບັນທຶກແລ້ວ"));
    EXPECT_EQ(posts, 1);
}

TEST_F(PurchasingScreenStub, TheRailShowsFrom900WideTheBottomBarBelow)
{
    open(url());
    ASSERT_TRUE(settled());
    screen->resize(900, 600);
    testsupport::spin();
    EXPECT_TRUE(shown("purchasingRail"));
    EXPECT_FALSE(shown("purchasingBottomBar"));
    // One pixel under the limit: 900 still gets the rail, 899 the bottom bar.
    screen->resize(899, 600);
    testsupport::spin();
    EXPECT_FALSE(shown("purchasingRail"));
    EXPECT_TRUE(shown("purchasingBottomBar"));
    // Choosing a tab shows it and drops the opened supplier.
    screen->model().setSelectedSupplier(QStringLiteral("s9"));
    // The bottom bar's button is used because the rail is hidden at this width.
    part<QToolButton>("purchasingBottomTab_suppliers")->click();
    EXPECT_EQ(screen->model().tab(), QStringLiteral("suppliers"));
    EXPECT_FALSE(screen->model().selectedSupplier());
    EXPECT_EQ(part<QWidget>("purchasingTabView")->property("tabKey").toString(), QStringLiteral("suppliers"));
}

TEST_F(PurchasingScreenTest, ACommandThatTimesOutLeavesThePendingBannerUntilItIsCheckedAgain)
{
    testsupport::ServerProcess server;
    const testsupport::ServerAccount owner = server.createShopOwner();
    // The short timeout of 300 makes the client give up soon on the held command.
    open(server.baseUrl(), owner.shopId, owner.token, 300);
    ASSERT_TRUE(settled());
    ASSERT_TRUE(screen->model().canWrite());
    // Held until the client has given up on it.
    const int held = server.addFault(
            testsupport::ServerFault{"POST", QStringLiteral("/api/purchasing/commands"), 0, 600000, false, 1});
    EXPECT_FALSE(testsupport::run(screen->model().post(QStringLiteral("supplier.create"), Json{{"name", "Late"}, {"creditDays", 0}})));
    ASSERT_TRUE(settled());
    // After a timeout the client cannot know whether the server acted, so the command stays
    // pending and further writing is blocked.
    EXPECT_TRUE(shown("purchasingPendingBanner"));
    EXPECT_FALSE(screen->model().canWrite());
    EXPECT_FALSE(testsupport::run(screen->model().post(QStringLiteral("supplier.create"), Json{{"name", "Other"}, {"creditDays", 0}})));

    server.releaseFaults();
    // Waited for before the retry; otherwise the check could reach the server before the late
    // supplier is stored.
    ASSERT_TRUE(server.waitForFaultFinished(held)) << "the server carries out the late request";
    part<QToolButton>("purchasingRetry")->click();
    ASSERT_TRUE(testsupport::spinUntil([&] { return !screen->model().busy() && !screen->model().pending(); }, 10000));
    EXPECT_FALSE(shown("purchasingPendingBanner"));
    int late = 0;
    for (const Json &r : screen->model().records().of(QStringLiteral("supplier")))
        late += r["name"] == "Late" ? 1 : 0;
    // Exactly one: the late command was not lost, and checking again did not create the supplier a
    // second time.
    EXPECT_EQ(late, 1);
}

} // namespace
