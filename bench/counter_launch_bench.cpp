// From opening the store to a counter that sells, at a small shop's and a large shop's
// catalogue size.
//
//  - BM_LaunchToCounterReady/N: a device whose store already holds N products (pulled before)
//    starts: the store file is opened, the sale screen is made and shown in the root window,
//    and the event loop runs until the counter is ready, that is its grid shows the first
//    product tiles (`ready_ms`), then on until the counter holds the whole catalogue
//    (`whole_ms`; the rest of the list is decoded on the worker meanwhile).
//    `longest_task_ms` is the longest gap between two turns of the event loop from the screen
//    made to the whole catalogue held (a zero-interval timer runs at every turn), the longest
//    time the window could not have answered; the screen's own construction and first
//    screenful come before it and are in `ready_ms`. `rss_mb` is the process's resident
//    memory with the counter ready and the whole catalogue held.
//  - BM_LaunchThroughIntro/N: the same device started as the program starts it once the store
//    is open: a saved sign-in and the profile cache of its account, the root window with the
//    splash and its intro (the real pictures, on the real clock), the splash's decision, and
//    the sale screen in its place, until the counter is ready as above. `launch_ms` runs from
//    the root window shown to the counter ready, `intro_end_ms` to the intro's end (its frames
//    and hold, untouched), and `after_intro_ms` from the intro's end to the counter ready: the
//    part the program's own work decides. `main_cpu_ms` is the CPU time the event loop's thread
//    used from the root window shown to the counter ready (the intro's decoding is not its), and
//    `longest_stall_ms` the longest time in that span in which the event loop did not turn (a
//    1 ms timer's longest gap): how late an intro frame could have come.
//
// Run: build/bench/counter_launch_bench

#include "base/clock.h"
#include "base/error.h"
#include "base/prefs.h"
#include "core/auth/auth_backend.h"
#include "core/auth/auth_prefs.h"
#include "base/random.h"
#include "base/secrets.h"
#include "core/auth/firebase_auth.h"
#include "core/catalogue/product.h"
#include "core/docstore/firebase_firestore.h"
#include "core/staff/till_staff.h"
#include "data/docstore/repo_fs_backend.h"
#include "data/store/pos_repository.h"
#include "local_core/local_db.h"
#include "local_core/store/pulls_store.h"
#include "ui/cart/counter_lists.h"
#include "ui/cart/pos_screen_model.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/root_window.h"
#include "ui/kit/pages/shell_notifiers.h"
#include "ui/kit/pages/page_registry.h"
#include "ui/pos/pos_screen.h"
#include "ui/signin/signin_services.h"
#include "ui/signin/splash_model.h"
#include "ui/signin/splash_screen.h"
#include "bench/bench_main.h"
#include "bench/sign_in_bench.h"
#include "bench/turn_watch.h"

#include <QCoro/QCoroTask>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <memory>

namespace {

using base::Json;
using data::PosRepository;

const QString kLaunchShop = QStringLiteral("s1");

Json launchProduct(int i)
{
    core::Product p(QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0')),
            QStringLiteral("Product %1").arg(i, 6, 10, QLatin1Char('0')), base::Money::fromDouble(15000 + i, QStringLiteral("LAK")),
            i % 3 == 0 ? QStringLiteral("Drink") : QStringLiteral("Food"), QString());
    p.trackStock = i % 2 == 0;
    p.stock = 20;
    p.barcode = QStringLiteral("885%1").arg(i, 8, 10, QLatin1Char('0'));
    if (i % 10 == 0)
        p.units = {core::ProductUnit(QStringLiteral("Box"),
                base::Money::ofUnits(150000, QStringLiteral("LAK")), 12, QString())};
    return p.toJson();
}

// Runs the event loop until `done`, at most `limitMs`.
template <class Done>
bool spinLaunch(Done done, int limitMs = 120000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// The store as a first pull left it, written before the clock starts.
void fillLaunchStore(const QString &path, base::Clock &clock, base::Random &random, int products)
{
    auto device = QCoro::waitFor(PosRepository::open({&clock, &random}, path));
    local_core::LocalDb &store = device->localDb();
    store.atomically([&] {
        for (int i = 0; i < products; ++i) {
            const Json payload = launchProduct(i);
            store.pulls().applyRemoteProduct(kLaunchShop,
                    QString::fromStdString(payload["id"].get<std::string>()), payload);
        }
    });
    QCoreApplication::processEvents();
}

void BM_LaunchToCounterReady(benchmark::State &state)
{
    const int products = int(state.range(0));
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("vexlo_pos.db"));
    base::ManualClock clock;
    base::SeededRandom random{5};
    fillLaunchStore(path, clock, random, products);
    double readyMs = 0, wholeMs = 0, longest = 0, rss = 0;
    for (auto _ : state) {
        core::FirebaseFirestore firestore;
        core::FirebaseAuth auth;
        base::MemoryPrefs prefs;
        base::MemorySecretStore secrets;
        core::TillStaff staff;
        ui::ShellNotifiers notifiers;
        // The session's services as the program's start-up installs them; no server.
        const ui::SignInServices services =
                bench::offlineSignIn(staff, notifiers, prefs, secrets, clock, auth, firestore);
        ui::RootWindow::Options options;
        options.notifiers = &notifiers;
        ui::RootWindow root(clock, options);
        root.resize(1366, 768);
        root.show();
        QCoreApplication::processEvents();

        QElapsedTimer launch;
        launch.start();
        auto device = QCoro::waitFor(PosRepository::open({&clock, &random}, path));
        PosRepository &shop = device->forShop(kLaunchShop);
        // The document facade over the same store, as the runtime binds it.
        firestore.useBackend(std::make_shared<data::RepoFsBackend>(*device));
        auto *screen = new ui::PosScreen(bench::shopOwner(kLaunchShop), services,
                {&shop, &prefs, &clock, &random, &firestore, &staff});
        root.navigator()->replaceAll(screen);
        auto *grid = screen->findChild<QAbstractItemView *>(QStringLiteral("posCategoryGrid"));
        double gap = 0;
        auto watch = std::make_unique<bench::TurnWatch>(gap);
        const bool ready = spinLaunch([&] {
            return grid && grid->isVisible() && grid->model() && grid->model()->rowCount() > 0;
        });
        readyMs = double(launch.nsecsElapsed()) / 1e6;
        ui::CounterLists *lists = screen->model()->lists();
        const bool whole = spinLaunch([&] { return lists && lists->products().size() == products; });
        wholeMs = double(launch.nsecsElapsed()) / 1e6;
        watch.reset();
        longest = gap;
        rss = bench::residentMb();
        if (!ready || !whole)
            state.SkipWithError("the counter did not get ready");
        root.navigator()->replaceAll(new QWidget);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["ready_ms"] = readyMs;
    state.counters["whole_ms"] = wholeMs;
    state.counters["longest_task_ms"] = longest;
    state.counters["rss_mb"] = rss;
}
BENCHMARK(BM_LaunchToCounterReady)->Arg(30)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Runs the event loop, idle between events (so that the thread's CPU time is the program's
// own), until `done`, at most two minutes.
bool waitLaunch(const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start();
    limit.start(120000);
    if (!done())
        loop.exec();
    return done();
}

// The CPU time the calling thread has used, in ms.
double launchThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// A saved sign-in of the shop's owner; the server is never asked.
class LaunchAuth final : public core::AuthBackend, public core::SessionStore
{
public:
    QCoro::Task<core::AuthSession> signIn(QString, QString) override
    {
        throw base::Error(QStringLiteral("no server"));
        co_return {};
    }
    QCoro::Task<core::AuthSession> createUser(
            QString, QString, std::optional<QString>, std::optional<base::Json>) override
    {
        throw base::Error(QStringLiteral("no server"));
        co_return {};
    }
    QCoro::Task<std::optional<core::AuthSession>> refresh(core::AuthSession session) override
    {
        co_return session;
    }
    QCoro::Task<> sendPasswordReset(QString) override { co_return; }
    QCoro::Task<std::optional<core::AuthSession>> load() override
    {
        core::AuthSession session;
        session.uid = QStringLiteral("owner1");
        session.email = QStringLiteral("owner@shop.example");
        session.token = QStringLiteral("token");
        co_return session;
    }
    QCoro::Task<> save(std::optional<core::AuthSession>) override { co_return; }
};

void BM_LaunchThroughIntro(benchmark::State &state)
{
    const int products = int(state.range(0));
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("vexlo_pos.db"));
    base::SystemClock clock;
    base::SeededRandom random{5};
    fillLaunchStore(path, clock, random, products);
    double launchMs = 0, introEndMs = 0, afterIntroMs = 0, mainCpuMs = 0, stallMs = 0;
    for (auto _ : state) {
        core::FirebaseFirestore firestore;
        core::FirebaseAuth auth;
        auto backend = std::make_shared<LaunchAuth>();
        base::MemoryPrefs prefs;
        base::MemorySecretStore secrets;
        core::TillStaff staff;
        ui::ShellNotifiers notifiers;
        // The account's profile as an earlier start cached it.
        core::authPrefs::cachedUid.write(prefs, QStringLiteral("owner1"));
        core::authPrefs::cachedShopId.write(prefs, kLaunchShop);
        core::authPrefs::cachedName.write(prefs, QStringLiteral("Owner"));
        core::authPrefs::cachedRole.write(prefs, QStringLiteral("Admin"));
        // The runtime's part of the start, before the root window: the store and the sign-in.
        auto device = QCoro::waitFor(PosRepository::open({&clock, &random}, path));
        firestore.useBackend(std::make_shared<data::RepoFsBackend>(*device));
        QCoro::waitFor(auth.configure(backend, backend));
        const ui::SignInServices services =
                bench::offlineSignIn(staff, notifiers, prefs, secrets, clock, auth, firestore);
        ui::PageRegistry pages;
        pages.add(ui::pages::pos, [&](const core::ShopUser &user) -> QWidget * {
            return new ui::PosScreen(user, services,
                    {&device->forShop(user.shopId), &prefs, &clock, &random, &firestore, &staff});
        });
        pages.add(ui::pages::login, [](const ui::NoArgs &) { return new QWidget; });
        ui::RootWindow::Options options;
        options.notifiers = &notifiers;
        options.pages = &pages;
        options.home = [&services] { return new ui::SplashScreen(services, true); };
        QElapsedTimer launch;
        launch.start();
        const double cpuAtLaunch = launchThreadCpuMs();
        QTimer tick;
        tick.setInterval(1);
        QElapsedTimer sinceTick;
        double stall = 0;
        QObject::connect(&tick, &QTimer::timeout, &tick, [&] {
            stall = std::max(stall, double(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
        });
        sinceTick.start();
        tick.start();
        ui::RootWindow root(clock, options);
        root.resize(1366, 768);
        root.show();
        auto *splash = root.findChild<ui::SplashScreen *>();
        double introEnd = -1;
        if (splash)
            QObject::connect(splash->model(), &ui::SplashModel::introDoneChanged, splash,
                    [&] { introEnd = double(launch.nsecsElapsed()) / 1e6; });
        QAbstractItemView *grid = nullptr;
        const bool ready = waitLaunch([&] {
            if (!grid)
                grid = root.findChild<QAbstractItemView *>(QStringLiteral("posCategoryGrid"));
            return grid && grid->isVisible() && grid->model() && grid->model()->rowCount() > 0;
        });
        launchMs = double(launch.nsecsElapsed()) / 1e6;
        mainCpuMs = launchThreadCpuMs() - cpuAtLaunch;
        tick.stop();
        stallMs = stall;
        introEndMs = introEnd;
        afterIntroMs = launchMs - introEnd;
        if (!ready || introEnd < 0)
            state.SkipWithError("the counter did not get ready after the intro");
        root.navigator()->replaceAll(new QWidget);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["launch_ms"] = launchMs;
    state.counters["intro_end_ms"] = introEndMs;
    state.counters["after_intro_ms"] = afterIntroMs;
    state.counters["main_cpu_ms"] = mainCpuMs;
    state.counters["longest_stall_ms"] = stallMs;
}
BENCHMARK(BM_LaunchThroughIntro)->Arg(30)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runAll(argc, argv, bench::QtApp::Widgets);
}
