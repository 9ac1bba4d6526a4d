// The counter at a large shop's catalogue size.
//
//  - BM_ApplyPulledPage/N: a pulled page of 500 changed products (written as the pull
//    writes them, one transaction) reaching a counter that holds N products: the change
//    event delivered, the counter's list merging the 500 products, and the two product grids
//    taking the new list, as the counter screen does. The page's own writing is not timed.
//    At exit the program prints the cost at 20,000 over the cost at 500 (the aim: at most 2).
//  - BM_FirstPull20000: a new device's first pull of a shop of 20,000 products from a target
//    that answers each page after a turn of the event loop, with the counter's list and
//    grids following. `longest_task_ms` is the longest gap between two turns of the event
//    loop, seen by a zero-interval timer that runs at every turn: the longest time the
//    window could not have answered (the aim: under 50 ms).
//    `rss_mb` is the process's resident memory once the counter holds the whole catalogue,
//    `rss_before_mb` the same before the pull (the program, Qt, and the earlier benchmarks).
//  - BM_FirstPullAtCounter20000: the same pull reaching the whole sale screen, shown in the
//    root window as after a fresh device's sign-in: its lists, grids, tabs, cart and
//    getting-started card follow the pulled products as at a till. `longest_task_ms` as
//    above (the aim: under 500 ms); `pull_ms` from the first page asked to the last applied.
//  - BM_SignInPullAtCounter20000: the sale screen shown over a fresh device whose sync is set
//    up and started as at sign-in against the stand-in shop server (in this process, on
//    loopback) holding 20,000 products and the opening stock of half of them: the pull over
//    HTTP, the screen following it, the pictures looked up and the stock count that follows a
//    first complete pull. `longest_task_ms` as above (the aim: under 500 ms);
//    `pull_and_count_ms` from sync started to the stock counted.
//  - BM_SaleAtCounter20000: on that signed-in counter, once the first pull and its stock count
//    are done, one cash sale of a tracked product. `sale_longest_ms` is the longest stretch
//    without a turn of the event loop while the sale is booked, `after_longest_ms` the longest
//    in the 2 s after it, in which the sale is pushed and the shop pulled again (the aim: no
//    stretch over 100 ms).
//  - BM_FirstTilesAtCounter/N: a fresh device signing in to a shop of N products: the time
//    from sync started to the counter's first product cards (`first_tiles_ms`), to the first
//    page stored and to the counter's list holding it. Before it, the server's count of the
//    products and its first page as the pull asks for it (a small one), asked for alone
//    (`server_count_ms`, `server_first_page_ms`), and a full page (`server_full_page_ms`).
//    At exit the program prints the time at 20,000 over the time at 30 (the aim: at most 2).
//
// Run: build/bench/counter_catalogue_bench

#include "base/async.h"
#include "base/clock.h"
#include "base/prefs.h"
#include "base/random.h"
#include "base/secrets.h"
#include "core/auth/firebase_auth.h"
#include "core/catalogue/product.h"
#include "core/checkout/payment.h"
#include "core/money/shop_currency.h"
#include "core/sale/cart_item.h"
#include "core/shift/shift.h"
#include "core/docstore/firebase_firestore.h"
#include "core/staff/till_staff.h"
#include "data/docstore/repo_fs_backend.h"
#include "data/store/pos_repository.h"
#include "local_core/local_db.h"
#include "local_core/savepoint.h"
#include "local_core/store/pulls_store.h"
#include "local_core/sync/sync_engine.h"
#include "local_core/sync/sync_failure.h"
#include "local_core/sync/sync_target.h"
#include "data/sync/sync_links.h"
#include "base/http.h"
#include "server/collections.h"
#include "server/record_store.h"
#include "server/server_app.h"
#include "ui/cart/counter_lists.h"
#include "ui/cart/pos_screen_model.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/root_window.h"
#include "ui/kit/pages/shell_notifiers.h"
#include "ui/checkout/checkout_flow.h"
#include "ui/cart/counter_model.h"
#include "ui/pos/pos_screen.h"
#include "ui/pos/product_grid_model.h"
#include "ui/signin/signin_services.h"
#include "bench/bench_main.h"
#include "bench/sign_in_bench.h"
#include "bench/turn_watch.h"
#include "support/system_services.h"

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>

#include <benchmark/benchmark.h>

namespace {

using base::Json;
using data::PosRepository;

const QString kShop = QStringLiteral("shop1");

Json productPayload(int i, int round)
{
    core::Product p(QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0')),
            QStringLiteral("Product %1 r%2").arg(i, 6, 10, QLatin1Char('0')).arg(round),
            base::Money::fromDouble(15000 + i + round, QStringLiteral("LAK")), i % 3 == 0 ? QStringLiteral("Drink") : QStringLiteral("Food"),
            QString());
    p.trackStock = i % 2 == 0;
    p.stock = 20;
    p.barcode = QStringLiteral("885%1").arg(i, 8, 10, QLatin1Char('0'));
    if (i % 10 == 0)
        p.units = {core::ProductUnit(QStringLiteral("Box"),
                base::Money::ofUnits(150000, QStringLiteral("LAK")), 12, QString())};
    Json j = p.toJson();
    j.erase("stock");
    return j;
}

// A store, its shop's repository, and the counter's list with its two grids.
struct Counter
{
    Counter()
    {
        device = QCoro::waitFor(PosRepository::open(
                {&clock, &random}, QDir(dir.path()).filePath(QStringLiteral("vexlo_pos.db"))));
        shop = &device->forShop(kShop);
    }

    void fill(int products)
    {
        local_core::LocalDb &store = device->localDb();
        store.atomically([&] {
            for (int i = 0; i < products; ++i) {
                const Json payload = productPayload(i, 0);
                store.pulls().applyRemoteProduct(kShop,
                        QString::fromStdString(payload["id"].get<std::string>()), payload);
            }
        });
        QCoreApplication::processEvents();
    }

    void watch()
    {
        // The counter's own clock, as at a till: its list takes a first pull's products
        // every quarter second of real time.
        lists = std::make_unique<ui::CounterLists>(*shop, systemClock, kShop, finance);
        QObject::connect(lists.get(), &ui::CounterLists::productsChanged, &grids[0], [this] {
            for (ui::ProductGridModel &g : grids)
                g.setCatalogue(lists->products());
        });
        QObject::connect(lists.get(), &ui::CounterLists::productsTouched, &grids[0], [this] {
            benchmark::DoNotOptimize(
                    shop->catalogue().loadProducts(QStringLiteral("LAK"), PosRepository::Ingredients::Only));
        });
        grids[0].showCategory(QStringLiteral("Food"));
        grids[1].showCategory(QStringLiteral("Drink")); // the search grid, idle
        lists->watch();
    }

    // Watches and decodes the whole catalogue at once, as after a counter's start.
    void watchLoaded()
    {
        watch();
        lists->applyPendingNow();
    }

    QTemporaryDir dir;
    base::ManualClock clock;
    base::SystemClock systemClock;
    base::SeededRandom random{1};
    std::unique_ptr<PosRepository> device;
    PosRepository *shop = nullptr;
    core::ShopFinance finance; // kip
    std::unique_ptr<ui::CounterLists> lists;
    ui::ProductGridModel grids[2];
};

std::map<int, double> g_applyMs; // catalogue size -> mean ms per page

void BM_ApplyPulledPage(benchmark::State &state)
{
    const int size = int(state.range(0));
    constexpr int kPage = 500;
    Counter c;
    c.fill(size);
    c.watchLoaded();
    local_core::LocalDb &store = c.device->localDb();
    const int step = size / kPage;
    int round = 0;
    double totalMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        store.atomically([&] {
            for (int k = 0; k < kPage; ++k) {
                const int i = k * step + round % step;
                const Json payload = productPayload(i, round);
                store.pulls().applyRemoteProduct(kShop,
                        QString::fromStdString(payload["id"].get<std::string>()), payload);
            }
        });
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        QCoreApplication::processEvents(); // the page's change event
        c.lists->applyPendingNow();
        totalMs += double(t.nsecsElapsed()) / 1e6;
    }
    g_applyMs[size] = totalMs / double(state.iterations());
    state.counters["products"] = double(c.lists->products().size());
}
BENCHMARK(BM_ApplyPulledPage)->Arg(500)->Arg(20000)->Unit(benchmark::kMillisecond);

// Serves a shop's product documents page by page, each after a turn of the event loop.
class PagedTarget : public local_core::SyncTarget
{
public:
    explicit PagedTarget(int products)
    {
        for (int i = 0; i < products; ++i) {
            local_core::RemoteDoc d;
            d.col = QStringLiteral("products");
            d.payload = productPayload(i, 0);
            d.docId = QString::fromStdString(d.payload["id"].get<std::string>());
            d.cursor = QString::number(i + 1);
            _docs.push_back(std::move(d));
        }
    }

    QCoro::Task<> createOrder(Json, QString) override { throw refused(); }
    QCoro::Task<> applyStockDelta(Json, QString) override { throw refused(); }
    QCoro::Task<> updateOrder(Json, QString) override { throw refused(); }
    QCoro::Task<> deleteOrder(Json, QString) override { throw refused(); }
    QCoro::Task<> putDoc(Json, QString) override { throw refused(); }
    QCoro::Task<> deleteDoc(Json, QString) override { throw refused(); }
    QCoro::Task<> incDocField(Json, QString) override { throw refused(); }

    QCoro::Task<std::vector<local_core::RemoteOrder>> fetchOrdersSince(
            std::optional<QString>, int, QString) override
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        co_return {};
    }
    QCoro::Task<std::vector<local_core::RemoteStockMove>> fetchStockMovesSince(
            std::optional<QString>, int, QString) override
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        co_return {};
    }
    QCoro::Task<std::vector<local_core::RemoteDoc>> fetchDocsSince(
            std::optional<QString> cursor, int pageSize, QString) override
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        const size_t from = cursor ? size_t(cursor->toLongLong()) : 0;
        std::vector<local_core::RemoteDoc> page;
        for (size_t i = from; i < _docs.size() && page.size() < size_t(pageSize); ++i)
            page.push_back(_docs[i]);
        co_return page;
    }

private:
    static local_core::SyncFailure refused()
    {
        return local_core::SyncFailure(local_core::SyncFailureKind::permanent,
                QStringLiteral("read only"));
    }
    std::vector<local_core::RemoteDoc> _docs;
};

QCoro::Task<int> pullAll(local_core::SyncEngine &engine)
{
    int calls = 0;
    for (;;) {
        ++calls;
        auto t = engine.pull(kShop);
        const local_core::PullReport r = co_await t;
        if (!r.more || r.message)
            break;
    }
    co_return calls;
}

void BM_FirstPull20000(benchmark::State &state)
{
    constexpr int kProducts = 20000;
    PagedTarget target(kProducts);
    double longest = 0;
    double rss = 0;
    const double before = bench::residentMb();
    for (auto _ : state) {
        Counter c;
        c.watch();
        local_core::SyncEngine engine(c.device->localDb(), target);
        {
            bench::TurnWatch watch(longest);
            benchmark::DoNotOptimize(QCoro::waitFor(pullAll(engine)));
        }
        c.lists->applyPendingNow();
        if (c.lists->products().size() != kProducts)
            state.SkipWithError("the counter does not hold every product");
        rss = bench::residentMb();
    }
    state.counters["longest_task_ms"] = longest;
    state.counters["rss_mb"] = rss;
    state.counters["rss_before_mb"] = before;
}
BENCHMARK(BM_FirstPull20000)->Iterations(1)->Unit(benchmark::kMillisecond);

// A fresh device in `dir`, linked to sync with a server once it is configured.
auto openSyncingDevice(const QTemporaryDir &dir, base::Clock &clock, base::Random &random)
{
    return QCoro::waitFor(PosRepository::open({&clock, &random, nullptr, data::serverSyncLinks(clock)},
            QDir(dir.path()).filePath(QStringLiteral("vexlo_pos.db"))));
}

// The sale screen over `shop`, shown in the root window as after a fresh device's sign-in.
struct ShownCounter
{
    ShownCounter(PosRepository &device, PosRepository &shop, base::Clock &clock)
        : services(bench::offlineSignIn(staff, notifiers, prefs, secrets, clock, auth, firestore))
        , root(clock, rootOptions())
    {
        root.resize(1366, 768);
        root.show();
        firestore.useBackend(std::make_shared<data::RepoFsBackend>(device));
        ui::CounterServices counter;
        counter.repo = &shop;
        counter.prefs = &prefs;
        counter.clock = &clock;
        counter.random = &random;
        counter.docs = &firestore;
        counter.staff = &staff;
        screen = new ui::PosScreen(bench::shopOwner(shop.shopId()), services, std::move(counter));
        root.navigator()->replaceAll(screen);
        QCoreApplication::processEvents();
    }
    ~ShownCounter()
    {
        root.navigator()->replaceAll(new QWidget);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ui::RootWindow::Options rootOptions()
    {
        ui::RootWindow::Options options;
        options.notifiers = &notifiers;
        return options;
    }
    // Runs the event loop until the counter holds `products`, then a little on for what the
    // last change set going.
    bool waitForProducts(qsizetype products)
    {
        ui::CounterLists *lists = screen->model()->lists();
        QElapsedTimer wait;
        wait.start();
        while (lists->products().size() != products && wait.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return lists->products().size() == products;
    }

    base::SeededRandom random{3};
    core::FirebaseFirestore firestore;
    core::FirebaseAuth auth;
    base::MemoryPrefs prefs;
    base::MemorySecretStore secrets;
    core::TillStaff staff;
    ui::ShellNotifiers notifiers;
    ui::SignInServices services;
    ui::RootWindow root;
    ui::PosScreen *screen = nullptr;
};

// A zero-interval timer runs at every turn of the event loop: `longest` keeps the longest
// gap between two of its runs.
void BM_FirstPullAtCounter20000(benchmark::State &state)
{
    constexpr int kProducts = 20000;
    PagedTarget target(kProducts);
    double longest = 0;
    double pullMs = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        base::SeededRandom random{3};
        base::Clock &clock = testsupport::systemClock();
        auto device = QCoro::waitFor(PosRepository::open(
                {&clock, &random}, QDir(dir.path()).filePath(QStringLiteral("vexlo_pos.db"))));
        PosRepository &shop = device->forShop(kShop);
        ShownCounter counter(*device, shop, clock);
        local_core::SyncEngine engine(device->localDb(), target);
        QElapsedTimer pull;
        pull.start();
        {
            bench::TurnWatch watch(longest);
            benchmark::DoNotOptimize(QCoro::waitFor(pullAll(engine)));
            pullMs = double(pull.nsecsElapsed()) / 1e6;
            if (!counter.waitForProducts(kProducts))
                state.SkipWithError("the counter does not hold every product");
        }
    }
    state.counters["longest_task_ms"] = longest;
    state.counters["pull_ms"] = pullMs;
}
BENCHMARK(BM_FirstPullAtCounter20000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The stand-in shop server (in this process, on loopback) holding a shop of `products`
// products and the opening stock of the tracked ones, and an owner's session.
struct StandInShop
{
    explicit StandInShop(int products)
    {
        server::ServerOptions options;
        options.port = 0;
        options.dataDir = dir.path();
        options.passwordStrength = server::PasswordHasher::Strength::Minimal;
        app = std::make_unique<server::ServerApp>(options);
        url = QStringLiteral("http://127.0.0.1:%1").arg(app->start());
        QNetworkAccessManager nam;
        post(nam, url + QStringLiteral("/api/collections/users/records"),
                {{"email", "shop@vexlo.local"}, {"password", "secret123"},
                        {"passwordConfirm", "secret123"}});
        const Json session = post(nam, url + QStringLiteral("/api/collections/users/auth-with-password"),
                {{"identity", "shop@vexlo.local"}, {"password", "secret123"}});
        token = QString::fromStdString(session["token"].get<std::string>());
        shop = QString::fromStdString(session["record"]["shopId"].get<std::string>());
        const std::string shopText = shop.toStdString();
        std::vector<std::pair<std::string, Json>> docs, moves;
        for (int i = 0; i < products; ++i) {
            const Json payload = productPayload(i, 0);
            const std::string docId = payload["id"].get<std::string>();
            docs.emplace_back(std::string(),
                    Json{{"doc_uid", shopText + "/products/" + docId}, {"shop", shopText},
                            {"col", "products"}, {"doc_id", docId}, {"payload", payload.dump()},
                            {"deleted", false}});
            if (i % 2 == 0)
                moves.emplace_back(std::string(),
                        Json{{"shop", shopText}, {"product", docId}, {"delta", 20},
                                {"device", "seed"}, {"movementKey", "open-" + docId}});
        }
        app->store().createBatch(*server::findCollection("docs"), shopText, std::move(docs));
        app->store().createBatch(*server::findCollection("stock_moves"), shopText, std::move(moves));
    }
    static Json post(QNetworkAccessManager &nam, const QString &to, const Json &body)
    {
        base::HttpRequest r;
        r.method = "POST";
        r.url = QUrl(to);
        r.setJson(body);
        const base::HttpReply reply = QCoro::waitFor(base::send(nam, r));
        if (reply.status != 200)
            throw std::runtime_error("stand-in refused " + to.toStdString());
        return *reply.json();
    }

    QTemporaryDir dir;
    std::unique_ptr<server::ServerApp> app;
    QString url, token, shop;
};

StandInShop *g_standIn = nullptr;
StandInShop *g_standIn30 = nullptr;

StandInShop &standInShop(int products)
{
    StandInShop *&shop = products == 30 ? g_standIn30 : g_standIn;
    if (!shop)
        shop = new StandInShop(products);
    return *shop;
}

// Runs the event loop until `done()` holds or two minutes have gone.
template<class Done>
bool pumpUntil(Done done)
{
    QElapsedTimer limit;
    limit.start();
    while (!done() && limit.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

QString stockMark(const StandInShop &s)
{
    return QStringLiteral("stock_reconciled_v1_") + s.shop;
}

void BM_SignInPullAtCounter20000(benchmark::State &state)
{
    constexpr int kProducts = 20000;
    StandInShop *s = &standInShop(kProducts);
    double longest = 0;
    double pullMs = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        base::SeededRandom random{4};
        base::Clock &clock = testsupport::systemClock();
        auto device = openSyncingDevice(dir, clock, random);
        PosRepository &shop = device->forShop(s->shop);
        ShownCounter counter(*device, shop, clock);
        {
            bench::TurnWatch watch(longest);
            QElapsedTimer pull;
            pull.start();
            // As at sign-in: sync set up and started, its first tick pulling.
            shop.configureSync(s->url, s->token);
            shop.startAutoSync();
            // The stock count starts itself after the first complete pull and leaves its mark.
            const QString mark = QStringLiteral("stock_reconciled_v1_") + s->shop;
            QElapsedTimer limit;
            limit.start();
            while (!device->localDb().getMeta(mark) && limit.elapsed() < 120000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            pullMs = double(pull.nsecsElapsed()) / 1e6;
            if (!device->localDb().getMeta(mark))
                state.SkipWithError("the first pull did not end in a stock count");
            if (!counter.waitForProducts(kProducts))
                state.SkipWithError("the counter does not hold every product");
        }
        shop.stopSync();
    }
    state.counters["longest_task_ms"] = longest;
    state.counters["pull_and_count_ms"] = pullMs;
}
BENCHMARK(BM_SignInPullAtCounter20000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Pushes the shop's outbox, then pulls (joining what automatic sync runs already); `applied`
// is what the pull wrote.
QCoro::Task<> pushThenPull(PosRepository &shop, bool *done, int *applied)
{
    co_await shop.syncNow();
    const std::optional<local_core::PullReport> pulled = co_await shop.pullNow();
    *applied = pulled ? pulled->applied : -1;
    *done = true;
}

void BM_SaleAtCounter20000(benchmark::State &state)
{
    constexpr int kProducts = 20000;
    StandInShop &s = standInShop(kProducts);
    double saleLongest = 0;
    double afterLongest = 0;
    double saleMs = 0;
    int pulledApplied = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        base::SeededRandom random{5};
        base::Clock &clock = testsupport::systemClock();
        auto device = openSyncingDevice(dir, clock, random);
        PosRepository &shop = device->forShop(s.shop);
        ShownCounter counter(*device, shop, clock);
        shop.configureSync(s.url, s.token);
        shop.startAutoSync();
        // The first pull, its stock count and what they set going, done before the sale.
        if (!pumpUntil([&] { return device->localDb().getMeta(stockMark(s)).has_value(); })
                || !counter.waitForProducts(kProducts)) {
            state.SkipWithError("the first pull did not end in a stock count");
            break;
        }
        QCoro::waitFor(shop.syncNow());
        counter.waitForProducts(kProducts);

        ui::PosScreen *screen = counter.screen;
        screen->checkout()->setShiftSource([]() -> std::optional<core::Shift> {
            core::Shift shift;
            shift.id = QStringLiteral("sh1");
            shift.isOpen = true;
            return shift;
        });
        const std::optional<core::Product> sold = shop.catalogue().productById(QStringLiteral("P000002"), QStringLiteral("LAK"));
        if (!sold || !sold->trackStock) {
            state.SkipWithError("no tracked product to sell");
            break;
        }
        screen->counter()->addToCart(core::CartItem(*sold, QString(), QString(), {}, 1,
                sold->priceM));
        core::Payment cash;
        cash.received = base::Money::ofUnits(100000, core::ShopCurrency::kip);
        bool saved = false;
        QObject::connect(screen->checkout(), &ui::CheckoutFlow::saleEnded, screen,
                [&saved](bool ok) { saved = ok; });
        {
            bench::TurnWatch watch(saleLongest);
            QElapsedTimer sale;
            sale.start();
            QCoro::waitFor(screen->checkout()->onConfirm(cash));
            saleMs = double(sale.nsecsElapsed()) / 1e6;
            // A booking that never gave the loop a turn is one stretch, up to here.
            saleLongest = std::max(saleLongest, double(watch.since.nsecsElapsed()) / 1e6);
        }
        if (!saved) {
            state.SkipWithError("the sale was not saved");
            break;
        }
        {
            // The 2 s after the sale, with its push and a pull of the shop inside them.
            bench::TurnWatch watch(afterLongest);
            bool pushedAndPulled = false;
            base::spawn(pushThenPull(shop, &pushedAndPulled, &pulledApplied), QStringLiteral("bench sync"));
            QElapsedTimer window;
            window.start();
            pumpUntil([&] { return pushedAndPulled && window.elapsed() >= 2000; });
            if (!pushedAndPulled)
                state.SkipWithError("the sale was not pushed and pulled");
        }
        shop.stopSync();
    }
    state.counters["sale_ms"] = saleMs;
    state.counters["sale_longest_ms"] = saleLongest;
    state.counters["after_longest_ms"] = afterLongest;
    state.counters["pulled_after"] = double(pulledApplied);
}
BENCHMARK(BM_SaleAtCounter20000)->Iterations(1)->Unit(benchmark::kMillisecond);

std::map<int, double> g_firstTilesMs; // products in the shop -> ms to the first cards

void BM_FirstTilesAtCounter(benchmark::State &state)
{
    const int products = int(state.range(0));
    StandInShop &s = standInShop(products);
    double tilesMs = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        base::SeededRandom random{6};
        base::Clock &clock = testsupport::systemClock();
        auto device = openSyncingDevice(dir, clock, random);
        PosRepository &shop = device->forShop(s.shop);
        ShownCounter counter(*device, shop, clock);
        const QList<ui::ProductGridModel *> grids = counter.screen->findChildren<ui::ProductGridModel *>();
        const auto anyCards = [&grids] {
            for (const ui::ProductGridModel *g : grids)
                if (g->rowCount() > 0)
                    return true;
            return false;
        };
        {
            // The server's share: its count and first page of products asked for alone.
            const std::unique_ptr<local_core::SyncTarget> target =
                    data::serverSyncLinks(clock).makeTarget(s.url, s.token, device->localDb());
            QElapsedTimer asked;
            asked.start();
            benchmark::DoNotOptimize(QCoro::waitFor(target->countDocs(s.shop, QStringLiteral("products"))));
            state.counters["server_count_ms"] = double(asked.nsecsElapsed()) / 1e6;
            asked.restart();
            const std::vector<local_core::RemoteDoc> page = QCoro::waitFor(target->fetchDocsSince(
                    std::nullopt, local_core::PullPaging{}.firstPageSize, s.shop));
            state.counters["server_first_page_ms"] = double(asked.nsecsElapsed()) / 1e6;
            state.counters["first_page_docs"] = double(page.size());
            asked.restart();
            benchmark::DoNotOptimize(QCoro::waitFor(target->fetchDocsSince(
                    std::nullopt, local_core::SyncEngine::kPullPageSize, s.shop)));
            state.counters["server_full_page_ms"] = double(asked.nsecsElapsed()) / 1e6;
        }
        ui::CounterLists *lists = counter.screen->model()->lists();
        const QString firstId = QString::fromStdString(productPayload(0, 0)["id"].get<std::string>());
        QElapsedTimer tiles;
        tiles.start();
        shop.configureSync(s.url, s.token);
        shop.startAutoSync();
        // Where the time goes: the first page in the store, the counter's list holding it,
        // the cards showing it.
        double storedMs = -1;
        double listedMs = -1;
        const bool shown = pumpUntil([&] {
            const double now = double(tiles.nsecsElapsed()) / 1e6;
            if (storedMs < 0 && shop.catalogue().productById(firstId, QStringLiteral("LAK")))
                storedMs = now;
            if (listedMs < 0 && !lists->products().isEmpty())
                listedMs = now;
            return anyCards();
        });
        tilesMs = double(tiles.nsecsElapsed()) / 1e6;
        state.counters["first_stored_ms"] = storedMs;
        state.counters["first_listed_ms"] = listedMs;
        if (grids.isEmpty() || !shown)
            state.SkipWithError("the counter shows no product cards");
        // The automatic work the pull set going ends before the device goes.
        pumpUntil([&] { return device->localDb().getMeta(stockMark(s)).has_value(); });
        shop.stopSync();
    }
    g_firstTilesMs[products] = tilesMs;
    state.counters["first_tiles_ms"] = tilesMs;
}
BENCHMARK(BM_FirstTilesAtCounter)->Arg(30)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runAll(argc, argv, bench::QtApp::Widgets, {}, [] {
        for (StandInShop *standIn : {g_standIn, g_standIn30})
            if (standIn)
                standIn->app->closeForExit();
        if (g_applyMs.count(500) && g_applyMs.count(20000) && g_applyMs[500] > 0)
            std::printf("apply a page of 500: %.2f ms at 20,000 products, %.2f ms at 500: "
                        "ratio %.2f\n",
                    g_applyMs[20000], g_applyMs[500], g_applyMs[20000] / g_applyMs[500]);
        if (g_firstTilesMs.count(30) && g_firstTilesMs.count(20000) && g_firstTilesMs[30] > 0)
            std::printf("a fresh device's first cards: %.0f ms at 20,000 products, %.0f ms at 30: "
                        "ratio %.2f\n",
                    g_firstTilesMs[20000], g_firstTilesMs[30], g_firstTilesMs[20000] / g_firstTilesMs[30]);
        std::fflush(stdout);
    });
}
