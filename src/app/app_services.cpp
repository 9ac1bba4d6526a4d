#include "app/app_services.h"

#include "app/app_pages.h"
#include "app/window_placement.h"
#include "base/clock.h"
#include "base/paths.h"
#include "base/random.h"
#include "core/print/transport/net_print_io.h"
#include "data/runtime/legacy_runtime.h"
#include "data/staff/staff_login.h"
#include "ui/services/qt_sound_player.h"
#include "ui/kit/pages/root_window.h"
#include "ui/shopconfig/location_source.h"
#include "ui/signin/signin_services.h"
#include "ui/signin/splash_screen.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

namespace app {

AppServices::AppServices()
    : _modules(QCoreApplication::applicationDirPath())
    , _prefs(base::appDataPath(QStringLiteral("prefs.json")))
    , _shopImages(&_netImages)
    , _staffAuth(data::kStaffLoginApp, _auth)
    , _reports(_prefs, _clock, _docs, _runtime)
    , _sounds(_prefs, ui::QtSoundPlayer::factory(_modules), _haptics)
    , _ticker(_clock)
    , _network(std::make_unique<RootsFirstNetwork>(_roots))
    , _consoleNetwork(std::make_unique<RootsFirstNetwork>(_roots))
    , _staffNetwork(std::make_unique<RootsFirstNetwork>(_roots))
    , _location(ui::LocationSource::platform(_modules))
    , _bluetooth(_modules)
    , _systemPrinting(core::SystemPrinting::makePlatform())
    , _urls(core::UrlOpener::makePlatform())
    , _net(core::NetConnector::makePlatform())
    , _printRelay(_random)
    , _printing{&_prefs, _systemPrinting.get(), _urls.get(), &_clock, _net.get(), &_bluetooth,
              &_printRelay, &_finance, &_random, _modules}
    , _counterOutputs{ui::QtSoundPlayer::factory(_modules), {}, {}}
    , _counter{&_printRelay, &_counterOutputs, &_categoryLabels, &_finance, &_printing}
{
    registerPages(_pages,
            {_runtime, _docs, _ticker, _staff, _signIn, _staffAuth, _printing, _counter, _notifiers,
                    _finance, _clock, _random, {_netImages, _shopImages, *_consoleNetwork, *_staffNetwork,
                            _location.get()},
                    &_sounds, &_reports, ui::QtSoundPlayer::factory(_modules)});
}

AppServices::~AppServices()
{
    // The repository and the auth facade go before the objects they borrow; replies still
    // under way are aborted with the network access.
    _runtime.reset();
}

QCoro::Task<> AppServices::initRuntime()
{
    data::LegacyRuntime::Options options;
    options.prefs = &_prefs;
    options.secrets = &_secrets;
    options.auth = &_auth;
    options.docs = &_docs;
    options.clock = &_clock;
    options.random = &_random;
    options.network = _network.get();
    // The token refresh and the shop's sync wait for the first window (startNetwork), and so
    // does the read of the saved session (restoreSession).
    options.holdNetwork = true;
    options.holdSession = true;
    options.cashier = &_staff.cashier;
    // The pictures every page shows: the runtime lets them reach the shop server's private
    // files with the session's token, and the repositories load a pulled shop's pictures.
    options.images = &_netImages;
    // The facade's product documents and the pulled products' pictures are read in the
    // shop's currency.
    options.finance = &_finance;
    co_await _runtime.init(std::move(options));
    _signIn = ui::SignInServices::fromRuntime(_runtime, _secrets, _clock, _auth, _docs, _staff);
    _signIn.notifiers = &_notifiers;
}

QCoro::Task<> AppServices::initBoxStore()
{
    _reports.openBoxStore();
    co_return;
}

StartupSteps AppServices::startupSteps()
{
    StartupSteps steps;
    steps.installTrustedRoots = [this] { return _roots.installWhenRead(); };
    steps.restoreSession = [this] { return _runtime.restoreSession(); };
    steps.startNetwork = [this] { _runtime.startNetwork(); };
    steps.initRuntime = [this] { return initRuntime(); };
    steps.initBoxStore = [this] { return initBoxStore(); };
    steps.loadSounds = [this] { _sounds.load(); };
    steps.notifiers = &_notifiers;
    steps.buildRoot = [this] {
        ui::RootWindow::Options options;
        // The splash decides between the sale screen and the login page while the intro plays.
        options.home = [this] { return new ui::SplashScreen(_signIn, true); };
        options.sounds = ui::QtSoundPlayer::factory(_modules);
        options.pages = &_pages;
        options.perms = &_staff.perms;
        options.notifiers = &_notifiers;
        auto root = std::make_unique<ui::RootWindow>(_clock, std::move(options));
        new WindowPlacement(*root, _prefs); // maximised, or as it was left
        return root;
    };
    return steps;
}

} // namespace app
