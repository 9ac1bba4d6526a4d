#include "app/app_services.h"

#include "app/app_pages.h"
#include "app/window_placement.h"
#include "base/clock.h"
#include "base/paths.h"
#include "base/random.h"
#include "core/auth/firebase_auth.h"
#include "core/docstore/firebase_firestore.h"
#include "data/runtime/legacy_runtime.h"
#include "data/runtime/trusted_roots.h"
#include "ui/printing/printing_services.h"
#include "ui/services/qt_sound_player.h"
#include "ui/kit/root_window.h"
#include "ui/signin/signin_services.h"
#include "ui/signin/splash_screen.h"

#include <QNetworkAccessManager>

namespace app {

AppServices::AppServices()
    : _clock(base::Clock::system())
    , _random(base::Random::secure())
    , _prefs(base::appDataPath(QStringLiteral("prefs.json")))
    , _reports(_prefs, _clock, core::FirebaseFirestore::instance(), _runtime)
    , _sounds(_prefs, ui::QtSoundPlayer::factory(), _haptics)
    , _ticker(_clock)
    , _network(std::make_unique<QNetworkAccessManager>())
{
    registerPages(_pages, _runtime, core::FirebaseFirestore::instance(), _ticker, _signIn, &_sounds);
    core::BluetoothLink::install(&_bluetooth);
}

AppServices::~AppServices()
{
    // The repository and the auth facade go before the objects they borrow; replies still
    // under way are aborted with the network access.
    _runtime.reset();
    _registry.reset();
    core::BluetoothLink::install(nullptr);
}

QCoro::Task<> AppServices::initRuntime()
{
    data::LegacyRuntime::Options options;
    options.prefs = &_prefs;
    options.secrets = &_secrets;
    options.auth = &core::FirebaseAuth::instance();
    options.clock = &_clock;
    options.random = &_random;
    options.network = _network.get();
    co_await _runtime.init(std::move(options));
    ui::PrintingServices::install(ui::PrintingServices::forDevice(_runtime.prefs()));
    _signIn = ui::SignInServices::fromRuntime(_runtime,
            _secrets, core::FirebaseAuth::instance(), core::FirebaseFirestore::instance());
}

QCoro::Task<> AppServices::initBoxStore()
{
    _reports.openBoxStore();
    co_return;
}

StartupSteps AppServices::startupSteps()
{
    StartupSteps steps;
    steps.installTrustedRoots = [] { data::installTrustedRoots(); };
    steps.initRuntime = [this] { return initRuntime(); };
    steps.initBoxStore = [this] { return initBoxStore(); };
    steps.loadSounds = [this] { _sounds.load(); };
    steps.buildRoot = [this] {
        ui::RootWindow::Options options;
        // The splash decides between the sale screen and the login page while the intro plays.
        options.home = [this] { return new ui::SplashScreen(_signIn, true); };
        options.sounds = ui::QtSoundPlayer::factory();
        options.pages = &_pages;
        auto root = std::make_unique<ui::RootWindow>(_clock, std::move(options));
        new WindowPlacement(*root, _prefs); // maximised, or as it was left
        return root;
    };
    return steps;
}

} // namespace app
