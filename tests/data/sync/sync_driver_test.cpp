// The sync driver over a real store and engine, with the shop server and its realtime link
// faked and time on a manual clock.

#include "base/clock.h"
#include "support/money_values.h"
#include "base/random.h"
#include "base/sqlite.h"
#include "core/catalogue/product.h"
#include "core/money/shop_finance.h"
#include "data/audit/audit_log.h"
#include "data/images/net_image_cache.h"
#include "data/store/pos_repository.h"
#include "local_core/local_db.h"
#include "local_core/store/outbox_store.h"
#include "local_core/sync/sync_engine.h"
#include "support/async_test.h"
#include "support/stub_server.h"
#include "support/temp_dir_test.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QSignalSpy>

#include <atomic>

#include "data/sync_fakes.h"

namespace {

using base::Json;
using local_core::SyncFailure;
using local_core::SyncFailureKind;
using synctest::FakeServer;

// The fakes open no connection to this address. It matters as text: a session set up again with
// the same address keeps its realtime link, while another port makes a new one.
const QString kUrl = QStringLiteral("http://127.0.0.1:8090");

// Holds one store file opened as the device scope, with `shop` as its view of shop s1 and a
// `FakeServer` standing behind the links. The tests hold or refuse the fake's replies, move the
// clock by hand and then compare what the fake recorded (attempts, pushes, fetches) with what the
// store kept (pending jobs, marks, documents).
class SyncDriverTest : public testsupport::TempDirTest
{
protected:
    // The base set-up goes first because `reopen` asks `path()` for a place in the temporary
    // directory.
    void SetUp() override
    {
        TempDirTest::SetUp();
        reopen(nullptr);
    }

    void TearDown() override
    {
        // A test that stops at a failed ASSERT can leave replies held. They are released and the
        // loop is spun while the repository still lives, so the waiting work can end before the
        // device closes.
        server.releasePushes();
        server.releaseFetches();
        server.releaseReconcile();
        testsupport::spin();
        device.reset();
    }

    // Closes the store and opens the same file again, so queued jobs and meta marks carry over
    // while the sync session does not. `shop` is taken anew from the new device; a reference kept
    // from the old one must not be used afterwards.
    void reopen(data::NetImageCache *images)
    {
        // The old device goes before the new one opens, so two repositories never have the file
        // open together here.
        device.reset();
        data::PosRepository::Services services{&clock, &random, images, server.links()};
        services.finance = &finance;
        device = testsupport::run(
                data::PosRepository::open(std::move(services), path(QStringLiteral("vexlo_pos.db"))));
        shop = &device->forShop(QStringLiteral("s1"));
    }

    data::PosRepository &repo(const char *shopId)
    {
        return device->forShop(QString::fromUtf8(shopId));
    }

    // Saving an order queues an "order_create <id>" job. With a session configured the save also
    // starts a push by itself, before it returns: several tests look at `server.pushes` or
    // `heldPushes` right after this call without spinning.
    static void sale(data::PosRepository &r, const QString &id)
    {
        r.orders().saveOrderMap({{"id", id.toStdString()}, {"items", Json::array()},
                {"finalAmount", 1000}, {"paymentMethod", "Cash"}});
    }

    // Runs the pull to its end. The result is empty when the repository has no sync session; a
    // pull that fails at the server still gives a report, with `message` set.
    std::optional<local_core::PullReport> pull(data::PosRepository &r)
    {
        return testsupport::run(r.pullNow());
    }

    // Lets timers due by now and queued steps run.
    void advance(qint64 ms)
    {
        clock.advance(ms);
        testsupport::spin();
    }

    // Reads the try count of a queued job, whichever shop it belongs to. The limit of 100000 is
    // far above the 252 jobs the largest test queues. `outboxTake` leaves the jobs in place, so
    // this can be called repeatedly before a push.
    qint64 tries(const QString &refId)
    {
        for (const auto &e : device->localDb().outbox().outboxTake(100000))
            if (e.refId == refId)
                return e.tries;
        // Tells a job that is no longer queued from one that was never tried, which gives 0.
        return -1;
    }

    // The mark is kept per shop, so "s1" is read from `stock_reconciled_v1_s1`. Its value is the
    // clock's time of the successful reconciliation as decimal text, and it is absent until one
    // succeeds.
    std::optional<QString> reconciledMark(const char *shopId)
    {
        return device->localDb().getMeta(
                QStringLiteral("stock_reconciled_v1_") + QString::fromUtf8(shopId));
    }

    // A product on the server, and a movement of it by this device that the local stock lost:
    // pulls pass over this device's movements, a reconciliation counts them.
    void serverProductWithLostMove(const char *shopId)
    {
        const QString s = QString::fromUtf8(shopId);
        server.addDoc(s, QStringLiteral("products"), QStringLiteral("p1"),
                {{"name", "Tea"}, {"trackStock", true}});
        // The movement carries this device's own id, which is what makes a pull skip it. The local
        // stock therefore stays 0 after the pull and becomes 4 by reconciling.
        server.addMove(s, QStringLiteral("p1"), 4, device->stockDeviceId());
    }

    // The device borrows the clock, random source, finance and server links, so it is declared
    // after them: members are destroyed in reverse order, and the borrower goes first.
    base::ManualClock clock{1735689600000};
    base::SeededRandom random{7};
    core::ShopFinance finance; // kip: pulled products are looked up for pictures in it
    FakeServer server;
    std::unique_ptr<data::PosRepository> device;
    // Points into `device` and dangles once that is reset, until `reopen` or the test sets it
    // again.
    data::PosRepository *shop = nullptr;
};

TEST_F(SyncDriverTest, SyncIsOffUntilConfigured)
{
    QSignalSpy pending(shop, &data::PosRepository::pendingChanged);
    QSignalSpy error(shop, &data::PosRepository::lastErrorChanged);
    // With no session there is nothing to wait for, so the task is already finished when it is
    // returned and neither signal fires.
    QCoro::Task<> push = shop->syncNow();
    EXPECT_TRUE(push.isReady());
    EXPECT_EQ(pending.count(), 0);
    EXPECT_EQ(error.count(), 0);
    EXPECT_FALSE(pull(*shop).has_value());
    // Without a session the reconciliation does not throw: it returns no changes and a message
    // that the server is not connected yet.
    EXPECT_EQ(testsupport::run(shop->reconcileStockFromServer()),
            (data::StockReconcileResult{{}, QStringLiteral("ຍັງບໍ່ໄດ້ເຊື່ອມຕໍ່ເຊີເວີ")}));
    EXPECT_FALSE(shop->realtimeConnected());
    shop->startAutoSync();
    // 60 seconds would hold three 20-second ticks if automatic sync had really started.
    advance(60000);
    sale(*shop, QStringLiteral("A"));
    EXPECT_TRUE(server.attempts.isEmpty());
    EXPECT_TRUE(server.docFetches.empty());

    // A store opened without links never syncs, whatever the runtime asks.
    device.reset();
    device = testsupport::run(
            data::PosRepository::open({&clock, &random}, path(QStringLiteral("vexlo_pos.db"))));
    // `shop` still points into the closed device, so this part takes its own reference.
    data::PosRepository &s1 = device->forShop(QStringLiteral("s1"));
    EXPECT_NO_THROW(s1.configureSync(kUrl, QStringLiteral("t1")));
    testsupport::run(s1.syncNow());
    EXPECT_FALSE(pull(s1).has_value());
    EXPECT_TRUE(server.targetTokens.isEmpty());
    // The one pending job is sale A from before the store was reopened: the outbox lives in the
    // file, and no session has sent it.
    EXPECT_EQ(s1.refreshPending(), 1);
}

TEST_F(SyncDriverTest, ARefusedAddressChangesNothing)
{
    shop->configureSync(kUrl, QStringLiteral("t1"));
    server.refusedUrls.insert(QStringLiteral("http://shop.example"));
    // The throw must come before the running session is touched. The checks below show that: no
    // second target was made, and the first link was neither replaced nor stopped.
    EXPECT_THROW(shop->configureSync(QStringLiteral("http://shop.example"), QStringLiteral("t2")),
            base::Error);
    EXPECT_EQ(server.targetTokens, QStringList{QStringLiteral("t1")});
    EXPECT_EQ(server.realtimeLinksMade, 1);
    ASSERT_NE(server.realtime, nullptr);
    EXPECT_EQ(server.realtime->stops, 0);
    // The sale still goes out, which shows that the t1 session is working and not merely present.
    sale(*shop, QStringLiteral("A"));
    EXPECT_EQ(server.pushes, QStringList{QStringLiteral("order_create A")});
}

TEST_F(SyncDriverTest, ThreeRequestsDuringAPassGiveOneMorePass)
{
    shop->configureSync(kUrl, QStringLiteral("t1"));
    // B fails for good every time it is tried: each further pass would try it again.
    server.refuse = [](const QString &entry) -> std::optional<SyncFailure> {
        // A refused job stays in the outbox and is tried once in each pass that reaches it, so the
        // number of attempts on B counts the passes after the first.
        if (entry == u"order_create B")
            return SyncFailure(SyncFailureKind::permanent, QStringLiteral("refused"));
        return std::nullopt;
    };
    server.holdPushes();
    sale(*shop, QStringLiteral("A")); // starts the pass; A is on its way
    ASSERT_EQ(server.heldPushes, 1);
    sale(*shop, QStringLiteral("B"));
    sale(repo("s1"), QStringLiteral("C"));
    QCoro::Task<> joined = device->syncNow(); // another repository joins the same loop
    EXPECT_FALSE(joined.isReady());
    EXPECT_EQ(server.heldPushes, 1) << "one drain loop for the process";

    server.releasePushes();
    testsupport::run(std::move(joined));
    // An unwanted third pass would start after the joined task ended, so the loop is spun to let
    // it show before counting.
    testsupport::spin();
    EXPECT_EQ(server.pushes,
            (QStringList{QStringLiteral("order_create A"), QStringLiteral("order_create C")}));
    // The first pass had taken only A. The requests made by B, C and `device->syncNow()` merge
    // into one second pass, which is refused B and sends C; one pass per request would have tried
    // B again.
    EXPECT_EQ(server.attempts.count(QStringLiteral("order_create B")), 1);
    EXPECT_EQ(tries(QStringLiteral("B")), 1);
    EXPECT_EQ(shop->pending(), 1);
}

TEST_F(SyncDriverTest, AFullBatchGoesOnWithTheNextAtOnce)
{
    // Queued while offline; one request sends them all, not 50 per 20-second tick.
    device->localDb().database().exec("BEGIN");
    for (int i = 0; i < 120; ++i)
        sale(*shop, QStringLiteral("A%1").arg(i));
    device->localDb().database().exec("COMMIT");
    shop->configureSync(kUrl, QStringLiteral("t1"));
    testsupport::run(shop->syncNow());
    EXPECT_EQ(server.pushes.size(), 120);
    EXPECT_EQ(shop->pending(), 0);
    // At 50 jobs a batch the 120 take three batches: 50, 50 and 20. The clock has not moved, so no
    // tick could have started the second or third.
    EXPECT_EQ(clock.nowMs(), 1735689600000);
}

TEST_F(SyncDriverTest, PushesOnlyTheSignedInShopAndTheDevice)
{
    // 250 sales of a shop signed out earlier, more than one window of the outbox, ahead of
    // the signed-in shop's sale and a user profile of the device.
    data::PosRepository &other = repo("s2");
    device->localDb().database().exec("BEGIN");
    for (int i = 0; i < 250; ++i)
        sale(other, QStringLiteral("B%1").arg(i));
    device->localDb().database().exec("COMMIT");
    sale(*shop, QStringLiteral("A"));
    device->documents().setDoc(
            QStringLiteral("root:users"), QStringLiteral("u1"), {{"name", "Noy"}});
    // The refusal makes a wrongly chosen s2 job visible twice over: it would appear in `attempts`
    // and would set `lastError`.
    server.refuse = [](const QString &entry) -> std::optional<SyncFailure> {
        if (entry.startsWith(u"order_create B"))
            return SyncFailure(SyncFailureKind::retryable, QStringLiteral("401"));
        return std::nullopt;
    };

    shop->configureSync(kUrl, QStringLiteral("t1"));
    testsupport::run(shop->syncNow());
    // `attempts` also lists refused jobs, unlike `pushes`, so this exact list proves that no sale
    // of s2 was even tried. The 250 jobs ahead in the queue do not keep the two eligible ones from
    // being found.
    EXPECT_EQ(server.attempts,
            (QStringList{
                    QStringLiteral("order_create A"), QStringLiteral("doc_put root:users/u1")}));
    EXPECT_EQ(shop->lastError(), std::nullopt);
    // The first and the last of the skipped jobs: being passed over must not use up their tries.
    EXPECT_EQ(tries(QStringLiteral("B0")), 0);
    EXPECT_EQ(tries(QStringLiteral("B249")), 0);

    // Signed in to the other shop, its jobs go; the first shop's are done.
    server.refuse = nullptr;
    other.configureSync(kUrl, QStringLiteral("t2"));
    testsupport::run(other.syncNow());
    // The fake's list runs on across sessions: A and the user profile from the first, then the 250
    // sales of s2.
    EXPECT_EQ(server.pushes.size(), 252);
    EXPECT_EQ(other.pending(), 0);
}

TEST_F(SyncDriverTest, LastErrorFollowsTheLastPass)
{
    shop->configureSync(kUrl, QStringLiteral("t1"));
    QSignalSpy error(shop, &data::PosRepository::lastErrorChanged);
    server.refuse = [](const QString &) -> std::optional<SyncFailure> {
        return SyncFailure(SyncFailureKind::retryable, QStringLiteral("ອອບລາຍ"));
    };
    sale(*shop, QStringLiteral("A"));
    testsupport::spin();
    EXPECT_EQ(shop->lastError(), QStringLiteral("ອອບລາຍ"));
    EXPECT_EQ(shop->pending(), 1);
    // The clock stands still in this test, so an explicit request tries a failed job again without
    // waiting for any back-off.
    testsupport::run(shop->syncNow());
    EXPECT_EQ(error.count(), 1) << "the same failure again tells nobody";

    server.refuse = nullptr;
    testsupport::run(shop->syncNow());
    EXPECT_EQ(shop->lastError(), std::nullopt);
    EXPECT_EQ(shop->pending(), 0);
    // One signal when the error appeared and one when it cleared; the repeated failure between
    // them added none.
    EXPECT_EQ(error.count(), 2);
}

TEST_F(SyncDriverTest, TicksPullWhenTheLinkCannotBeReliedOn)
{
    const qint64 t0 = clock.nowMs();
    shop->configureSync(kUrl, QStringLiteral("t1"));
    ASSERT_NE(server.realtime, nullptr);
    EXPECT_EQ(server.realtime->starts, QStringList{QStringLiteral("t1")});
    // A reference to the counter itself, so later fetches show up in `pulls` without another
    // look-up.
    int &pulls = server.docFetches[QStringLiteral("s1")];

    shop->startAutoSync();
    testsupport::spin();
    EXPECT_EQ(pulls, 1) << "a tick at once; never pulled";
    advance(20000);
    EXPECT_EQ(pulls, 2) << "link not connected";

    server.realtime->isConnected = true;
    EXPECT_TRUE(shop->realtimeConnected());
    // These eight ticks run from 40 s to 180 s after the start. With the link connected, a tick
    // pulls only when the last pull is at least 180 s old; at the last of these it is 160 s old.
    for (int tick = 2; tick <= 9; ++tick) // up to 160 s after the last pull at 20 s
        advance(20000);
    EXPECT_EQ(pulls, 2);
    advance(20000); // 180 s
    EXPECT_EQ(pulls, 3);

    // Steps off the 20-second grid, so the pull by hand falls between ticks. It restarts the
    // 180-second wait just as a tick's pull does.
    advance(1000);
    pull(*shop); // the last pull now started at 201 s
    EXPECT_EQ(pulls, 4);
    // Refuses the push that the sale starts itself, so that job A is still queued for a later tick
    // to send.
    server.refuse = [](const QString &) -> std::optional<SyncFailure> {
        return SyncFailure(SyncFailureKind::retryable, QStringLiteral("offline"));
    };
    sale(*shop, QStringLiteral("A"));
    server.refuse = nullptr;
    // From 201 s to 380 s takes eight steps of 20 s and a last one of 19 s. The tick at 380 s
    // finds a pull 179 s old and leaves it; the one at 400 s finds it 199 s old and pulls.
    while (clock.nowMs() < t0 + 380000)
        advance(std::min<qint64>(20000, t0 + 380000 - clock.nowMs())); // 179 s after it
    EXPECT_EQ(server.pushes, QStringList{QStringLiteral("order_create A")}) << "every tick pushes";
    EXPECT_EQ(pulls, 4);
    advance(20000);
    EXPECT_EQ(pulls, 5);
}

TEST_F(SyncDriverTest, ARealtimeEventPullsEachAutoSyncedShopOnce)
{
    shop->configureSync(kUrl, QStringLiteral("t1"));
    data::PosRepository &second = repo("s2");
    shop->startAutoSync();
    second.startAutoSync();
    repo("s3"); // no automatic sync
    testsupport::spin();
    server.realtime->isConnected = true;
    ASSERT_EQ(server.docFetches[QStringLiteral("s1")], 1);
    ASSERT_EQ(server.docFetches[QStringLiteral("s2")], 1);

    server.addDoc(QStringLiteral("s1"), QStringLiteral("members"), QStringLiteral("m1"),
            {{"name", "Noy"}});
    // Holding the replies keeps the first event's pulls running, so the second event and `pullNow`
    // below arrive while there is something to join.
    server.holdFetches();
    server.fireRealtime();
    server.fireRealtime(); // during the pulls: joins them
    QCoro::Task<std::optional<local_core::PullReport>> joined = shop->pullNow();
    // One fetch from the tick at the start and one now held. The second event and the explicit
    // pull have added none.
    EXPECT_EQ(server.docFetches[QStringLiteral("s1")], 2);
    EXPECT_EQ(server.docFetches[QStringLiteral("s2")], 2);
    EXPECT_EQ(server.docFetches[QStringLiteral("s3")], 0);
    EXPECT_FALSE(joined.isReady());

    server.releaseFetches();
    const std::optional<local_core::PullReport> report = testsupport::run(std::move(joined));
    ASSERT_TRUE(report.has_value());
    // The joined caller gets the report of the shared pull, including the member it applied, not
    // an empty one.
    EXPECT_EQ(report->applied, 1);
    testsupport::spin();
    EXPECT_EQ(server.docFetches[QStringLiteral("s1")], 3); // the page with m1, then the empty one that ends the pull
    // Shop s2 had nothing new, so its single empty page ended the pull without a further fetch.
    EXPECT_EQ(server.docFetches[QStringLiteral("s2")], 2);
    EXPECT_EQ((*shop->documents().doc(QStringLiteral("members"), QStringLiteral("m1")))["name"],
            "Noy");
}

TEST_F(SyncDriverTest, APullStopsAfterOneHundredCallsThatReportMore)
{
    shop->configureSync(kUrl, QStringLiteral("t1"));
    server.endlessDocs = true;
    const std::optional<local_core::PullReport> report = pull(*shop);
    ASSERT_TRUE(report.has_value());
    // Reaching the limit is not a failure: the report says there is more to fetch and carries no
    // message.
    EXPECT_TRUE(report->more);
    EXPECT_EQ(report->message, std::nullopt);
    // The driver calls the engine again as long as it reports more, up to 100 times, and each call
    // reads `kPullMaxPages` pages. Without that limit an endless server would keep the pull
    // running forever.
    EXPECT_EQ(report->pages, 100 * local_core::SyncEngine::kPullMaxPages);
    EXPECT_EQ(server.docFetches[QStringLiteral("s1")], 100 * local_core::SyncEngine::kPullMaxPages);
    testsupport::spin();
    EXPECT_EQ(server.reconcileFetches[QStringLiteral("s1")], 0)
            << "no reconciliation with more left";
}

// A file server whose every picture is "PNG", counting the requests it answers.
struct PictureServer
{
    PictureServer()
    {
        // The handler captures `this`, so the object must stay where it was built.
        server.get("/api/files/.*", [this](const httplib::Request &, httplib::Response &res) {
            ++hits;
            // Closing after the reply keeps a server thread from waiting on an idle connection.
            res.set_header("Connection", "close");
            // These three letters are no real image; the tests look at the number of requests, not
            // at the picture.
            res.set_content("PNG", "image/png");
        });
        server.start();
    }
    std::string baseUrl() const { return server.baseUrl(); }

    testsupport::StubServer server;
    // Atomic because the handler counts on the server's thread while the test reads on its own.
    std::atomic<int> hits{0};
};

TEST_F(SyncDriverTest, ImagesArePrefetchedOnlyAfterAPullThatAppliedSomething)
{
    PictureServer pictures;
    std::atomic<int> &hits = pictures.hits;
    const std::string base = pictures.baseUrl();
    // A local of the test body, gone before `TearDown` runs, so the device that borrows it has to
    // be closed inside the test.
    data::NetImageCache images(path(QStringLiteral("img_cache")));
    reopen(&images);
    shop->configureSync(kUrl, QStringLiteral("t1"));

    server.addDoc(QStringLiteral("s1"), QStringLiteral("config"), QStringLiteral("main"),
            {{"logo", base + "/api/files/logo.png"}});
    EXPECT_EQ(pull(*shop)->applied, 1);
    EXPECT_TRUE(testsupport::spinUntil([&] { return hits.load() == 1; }));

    // Written locally, so a picture address is in the store that no pull has brought. The next
    // pull applies nothing and must not load it.
    shop->documents().setDoc(QStringLiteral("promotions"), QStringLiteral("pr1"),
            {{"banner", base + "/api/files/banner.png"}});
    EXPECT_EQ(pull(*shop)->applied, 0);
    // An absence cannot be waited for, so the loop is spun a little longer to give a stray request
    // time to arrive.
    testsupport::spin(20);
    EXPECT_EQ(hits.load(), 1) << "nothing applied, nothing loaded";

    server.addDoc(QStringLiteral("s1"), QStringLiteral("members"), QStringLiteral("m1"),
            {{"name", "Noy"}});
    EXPECT_EQ(pull(*shop)->applied, 1);
    // The member has no picture. The second hit is the banner saved earlier: a pull that applied
    // anything looks through the stored promotions, not just the documents it wrote.
    EXPECT_TRUE(testsupport::spinUntil([&] { return hits.load() == 2; }));

    // Of the products, only those the pull wrote are looked up: a product held before keeps
    // its picture unloaded until a pull brings it.
    core::Product held(QStringLiteral("p0"), QStringLiteral("Held"), testmoney::kip(1000), QStringLiteral("Food"),
            QString::fromStdString(base + "/api/files/held.png"));
    // Puts the product straight into the store without the driver, so it is held locally but
    // belongs to no pull's written products.
    device->localDb().pulls().applyRemoteProduct(QStringLiteral("s1"), held.id, held.toJson());
    server.addDoc(QStringLiteral("s1"), QStringLiteral("products"), QStringLiteral("p1"),
            {{"name", "Tea"}, {"image", base + "/api/files/tea.png"}});
    EXPECT_EQ(pull(*shop)->applied, 1);
    // The three hits are logo, banner and tea; the held product's picture would have made a
    // fourth.
    EXPECT_TRUE(testsupport::spinUntil([&] { return hits.load() == 3; }));
    testsupport::spin(20);
    EXPECT_EQ(hits.load(), 3) << "the held product's picture was looked up";
    device.reset(); // before the image cache it borrows
}

// The pictures of what a first pull wrote are looked up with the products read in the shop's
// currency, so the counter's first read of a baht shop finds them decoded and keeps them.
TEST_F(SyncDriverTest, APullsPictureLookupReadsTheProductsInTheShopsCurrency)
{
    PictureServer pictures;
    std::atomic<int> &hits = pictures.hits;
    data::NetImageCache images(path(QStringLiteral("img_cache")));
    // Set before the store opens, so the pull already reads products in baht.
    finance.setCode(QStringLiteral("THB"));
    reopen(&images);
    shop->configureSync(kUrl, QStringLiteral("t1"));

    server.addDoc(QStringLiteral("s1"), QStringLiteral("products"), QStringLiteral("p1"),
            {{"name", "Tea"}, {"priceM", 35}, {"image", pictures.baseUrl() + "/api/files/tea.png"}});
    EXPECT_EQ(pull(*shop)->applied, 1);
    // The picture request comes from the look-up under test, so once it has arrived the product
    // has been read.
    ASSERT_TRUE(testsupport::spinUntil([&] { return hits.load() == 1; }));
    const data::CatalogueRows rows =
            shop->catalogue().readCatalogueRows({QStringLiteral("p1")}, QStringLiteral("THB"));
    ASSERT_EQ(rows.rows.size(), 1u);
    // Two optionals are nested here: the outer one says that the row had already been decoded, the
    // inner one that decoding gave a product. A look-up in another currency would not serve this
    // read.
    ASSERT_TRUE(rows.rows[0].cached.has_value()) << "decoded once, in baht";
    ASSERT_TRUE(rows.rows[0].cached->has_value());
    EXPECT_EQ((*rows.rows[0].cached)->priceM, testmoney::baht(35));
    device.reset(); // before the image cache it borrows
}

TEST_F(SyncDriverTest, AReconciliationWaitsForAPullAndHoldsItsPlaces)
{
    shop->configureSync(kUrl, QStringLiteral("t1"));
    // A shop already marked is not reconciled automatically after its pull, so the fetches counted
    // below belong to the explicit call.
    device->localDb().setMeta(QStringLiteral("stock_reconciled_v1_s1"), QStringLiteral("1"));
    serverProductWithLostMove("s1");

    server.holdFetches();
    QCoro::Task<std::optional<local_core::PullReport>> running = shop->pullNow();
    // Set before the call, so that the reconciliation stops at its fetch once the pull lets it
    // through.
    server.holdReconcile();
    QCoro::Task<data::StockReconcileResult> reconcile = shop->reconcileStockFromServer();
    testsupport::spin();
    EXPECT_EQ(server.reconcileFetches[QStringLiteral("s1")], 0) << "waits for the pull";

    server.releaseFetches();
    EXPECT_EQ(testsupport::run(std::move(running))->applied, 1);
    testsupport::spin();
    ASSERT_EQ(server.reconcileFetches[QStringLiteral("s1")], 1);

    // While it runs: a pull of the shop waits and gives the empty report, a push waits.
    QCoro::Task<std::optional<local_core::PullReport>> during = shop->pullNow();
    sale(*shop, QStringLiteral("A"));
    testsupport::spin();
    EXPECT_EQ(server.docFetches[QStringLiteral("s1")], 2); // the pull before: its page and the empty one after it
    EXPECT_FALSE(during.isReady());
    // Sale A asked for a push, but no job may go out while the stock is being counted.
    EXPECT_TRUE(server.attempts.isEmpty());

    server.releaseReconcile();
    const data::StockReconcileResult result = testsupport::run(std::move(reconcile));
    EXPECT_EQ(result.message, std::nullopt);
    ASSERT_EQ(result.changes.size(), 1u);
    EXPECT_EQ(result.changes[0]["before"], 0);
    EXPECT_EQ(result.changes[0]["after"], 4);
    const std::optional<local_core::PullReport> empty = testsupport::run(std::move(during));
    // An empty report still differs from no report: the latter would mean that there is no
    // session.
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->applied + empty->skipped + empty->pages, 0);
    EXPECT_FALSE(empty->more);
    EXPECT_EQ(empty->message, std::nullopt);
    EXPECT_TRUE(testsupport::spinUntil([&] { return server.pushes.size() == 1; }))
            << "the push asked for meanwhile runs after it";
    // The caller of an explicit reconciliation already has the result in hand, so
    // `reconcileResult` stays unset.
    EXPECT_EQ(shop->reconcileResult(), std::nullopt) << "only the automatic one is published";
}

TEST_F(SyncDriverTest, AShopIsReconciledOnceAfterACompletePull)
{
    shop->configureSync(kUrl, QStringLiteral("t1"));
    serverProductWithLostMove("s1");
    QSignalSpy published(shop, &data::PosRepository::reconcileResultChanged);
    int &reconciles = server.reconcileFetches[QStringLiteral("s1")];

    server.fetchFault = SyncFailureKind::retryable;
    EXPECT_TRUE(pull(*shop)->message.has_value());
    testsupport::spin();
    EXPECT_EQ(reconciles, 0) << "not after a pull that ended with a message";

    server.fetchFault.reset();
    server.reconcileFault = SyncFailureKind::retryable;
    // This pull completes, so a reconciliation is started and fails. No mark is written, which is
    // what lets the next complete pull try again.
    pull(*shop);
    testsupport::spin();
    EXPECT_EQ(reconciles, 1);
    EXPECT_EQ(reconciledMark("s1"), std::nullopt) << "a failed one is tried again later";
    EXPECT_EQ(published.count(), 0);

    server.reconcileFault.reset();
    // Moves the time so that the mark can be told from the start of the test: it must hold the
    // moment of the success, not of the failed attempt.
    clock.advance(5000);
    pull(*shop);
    testsupport::spin();
    EXPECT_EQ(reconciles, 2);
    EXPECT_EQ(reconciledMark("s1"), QString::number(clock.nowMs()));
    ASSERT_TRUE(shop->reconcileResult().has_value());
    EXPECT_EQ(shop->reconcileResult()->changes.size(), 1u);
    EXPECT_EQ(published.count(), 1);
    EXPECT_EQ(shop->catalogue().productById(QStringLiteral("p1"), testmoney::lak)->stock, 4);

    pull(*shop);
    testsupport::spin();
    EXPECT_EQ(reconciles, 2) << "once per store and shop";

    // Nothing to correct: marked, and nothing published. The device scope is never reconciled.
    data::PosRepository &second = repo("s2");
    // Shop s2 has no products on the server, so its reconciliation finds no change.
    pull(second);
    pull(*device);
    testsupport::spin();
    EXPECT_EQ(server.reconcileFetches[QStringLiteral("s2")], 1);
    EXPECT_TRUE(reconciledMark("s2").has_value());
    EXPECT_EQ(second.reconcileResult(), std::nullopt);
    EXPECT_EQ(server.reconcileFetches[QStringLiteral("__device__")], 0);
}

TEST_F(SyncDriverTest, StopSyncEndsTheSessionAndConfigureResumesIt)
{
    shop->configureSync(kUrl, QStringLiteral("t1"));
    shop->startAutoSync();
    testsupport::spin();
    int &pulls = server.docFetches[QStringLiteral("s1")];
    ASSERT_EQ(pulls, 1);

    shop->stopSync();
    EXPECT_EQ(server.realtime, nullptr) << "the link is stopped and dropped";
    EXPECT_FALSE(shop->realtimeConnected());
    sale(*shop, QStringLiteral("A"));
    EXPECT_FALSE(pull(*shop).has_value());
    // Three tick intervals pass, so a timer left running would have raised `pulls` or tried the
    // queued sale.
    advance(60000);
    EXPECT_EQ(pulls, 1) << "no timer runs";
    EXPECT_TRUE(server.attempts.isEmpty());
    EXPECT_EQ(shop->pending(), 1) << "the outbox waits for the next session";

    shop->configureSync(kUrl, QStringLiteral("t2"));
    shop->startAutoSync();
    testsupport::spin();
    EXPECT_EQ(server.targetTokens, (QStringList{QStringLiteral("t1"), QStringLiteral("t2")}));
    ASSERT_NE(server.realtime, nullptr);
    EXPECT_EQ(server.realtime->starts, QStringList{QStringLiteral("t2")});
    EXPECT_EQ(server.pushes, QStringList{QStringLiteral("order_create A")});
    // The new session's automatic sync ticks at once, as the first one did. Its new link is not
    // connected, so the tick 20 seconds later pulls too.
    EXPECT_EQ(pulls, 2);
    advance(20000);
    EXPECT_EQ(pulls, 3);
}

// The device scope closes while a push and a pull wait for the server, and the clock it
// borrowed goes with it: when the replies come, that work writes nothing to the store (the
// job stays queued, the pulled document is not applied) and reads no clock.
TEST_F(SyncDriverTest, WorkRunningWhenTheScopeClosesWritesNothingMore)
{
    // A clock apart from the fixture's, so that it can be destroyed while the replies are still
    // held.
    auto ownClock = std::make_unique<base::ManualClock>(1735689600000);
    device.reset();
    device = testsupport::run(data::PosRepository::open(
            {ownClock.get(), &random, nullptr, server.links()}, path(QStringLiteral("vexlo_pos.db"))));
    shop = &device->forShop(QStringLiteral("s1"));
    shop->configureSync(kUrl, QStringLiteral("t1"));
    server.addDoc(QStringLiteral("s1"), QStringLiteral("members"), QStringLiteral("m1"), {{"n", 1}});
    server.holdPushes();
    server.holdFetches();
    sale(*shop, QStringLiteral("A"));
    bool pullEnded = false;
    // The lambda captures nothing and takes its pointers as parameters, which are copied into the
    // coroutine frame. Captures would live in the temporary lambda object, which is gone by the
    // time the coroutine resumes. After the await it touches only `ended`, since `r` is dead by
    // then.
    auto pulling = [](data::PosRepository *r, bool *ended) -> QCoro::Task<> {
        co_await r->pullNow();
        *ended = true;
    }(shop, &pullEnded);
    ASSERT_TRUE(testsupport::spinUntil([&] { return server.heldPushes == 1 && server.heldFetches == 1; }));

    // The borrower closes before its clock goes, and the replies are released only after both.
    device.reset();
    ownClock.reset();
    server.releasePushes();
    server.releaseFetches();
    // The caller of `pullNow` is still resumed although its repository is gone; it must not wait
    // forever.
    ASSERT_TRUE(testsupport::spinUntil([&] { return pullEnded; }));
    testsupport::spin(20);
    // The server did take the sale, but the closed store could not record that, so the job is
    // still queued after the reopen and goes out a second time.
    EXPECT_EQ(server.pushes, QStringList{QStringLiteral("order_create A")});

    reopen(nullptr);
    EXPECT_EQ(shop->refreshPending(), 1) << "sent again by the next session";
    EXPECT_FALSE(shop->documents().doc(QStringLiteral("members"), QStringLiteral("m1")));
    shop->configureSync(kUrl, QStringLiteral("t2"));
    testsupport::run(shop->syncNow());
    EXPECT_EQ(shop->refreshPending(), 0);
    // The interrupted pull left no trace of progress in the store, so this one is given the member
    // again and applies it.
    pull(*shop);
    EXPECT_TRUE(shop->documents().doc(QStringLiteral("members"), QStringLiteral("m1")));
}

TEST_F(SyncDriverTest, ANewSessionKeepsTheLinkOfTheSameAddress)
{
    shop->configureSync(kUrl, QStringLiteral("t1"));
    // A plain pointer to the first link, usable after the second `configureSync` because that
    // keeps the link and starts it again with the new token.
    synctest::FakeRealtime *first = server.realtime;
    // A pass on its way keeps the old session's target until it ends.
    server.holdPushes();
    sale(*shop, QStringLiteral("A"));
    shop->configureSync(kUrl, QStringLiteral("t2"));
    // Queued while A is still held by the old session's pass; both sales must arrive once the
    // pushes are released.
    sale(*shop, QStringLiteral("B"));
    EXPECT_EQ(server.realtimeLinksMade, 1);
    EXPECT_EQ(first->starts, (QStringList{QStringLiteral("t1"), QStringLiteral("t2")}));
    server.releasePushes();
    EXPECT_TRUE(testsupport::spinUntil([&] { return server.pushes.size() == 2; }));

    // The port differs, so the old link cannot be kept and a second one is made. The empty token
    // leaves that one unstarted.
    shop->configureSync(QStringLiteral("http://127.0.0.1:8091"), QString());
    EXPECT_EQ(server.realtimeLinksMade, 2);
    ASSERT_NE(server.realtime, nullptr);
    EXPECT_TRUE(server.realtime->starts.isEmpty()) << "no token, no start";
}

} // namespace
