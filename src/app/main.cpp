// vexlo-pos: the counter application.

#include "app/guarded_application.h"
#include "app/startup.h"
#include "base/async.h"
#include "base/boot_log.h"
#include "base/clock.h"
#include "base/fonts.h"
#include "base/paths.h"
#include "base/prefs.h"
#include "base/secrets.h"
#include "data/runtime/legacy_runtime.h"
#include "data/runtime/trusted_roots.h"
#include "ui/services/game_sounds.h"
#include "ui/services/qt_sound_player.h"
#include "ui/shell/root_window.h"
#include "ui/signin/splash_screen.h"

int main(int argc, char *argv[])
{
    app::GuardedApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vexlo"));
    QApplication::setApplicationName(QStringLiteral("Vexlo Plondi POS"));
    QApplication::setApplicationVersion(app::version());
    base::installAppFonts();
    base::BootLog::instance().installAsLogSink();

    base::FilePrefs prefs(base::appDataPath(QStringLiteral("prefs.json")));
    ui::Haptics haptics;
    ui::GameSounds sounds(prefs, ui::QtSoundPlayer::factory(), haptics);
    base::KeychainSecretStore secrets;

    app::StartupSteps steps;
    steps.installTrustedRoots = [] { data::installTrustedRoots(); };
    steps.initRuntime = [&prefs, &secrets] {
        data::LegacyRuntime::Options options;
        options.prefs = &prefs;
        options.secrets = &secrets;
        return data::LegacyRuntime::init(std::move(options));
    };
    steps.loadSounds = [&sounds] { sounds.load(); };
    steps.buildRoot = [] {
        ui::RootWindow::Options options;
        // The splash decides between the sale screen and the login page while the intro plays.
        options.home = [] { return new ui::SplashScreen(true); };
        options.sounds = ui::QtSoundPlayer::factory();
        auto root = std::make_unique<ui::RootWindow>(base::Clock::system(), std::move(options));
        root->resize(1280, 800);
        return root;
    };

    app::Startup startup(prefs, std::move(steps));
    base::spawn(startup.legacyMain(), QStringLiteral("main"));
    const int code = application.exec();
    // The repository and the auth facade go before the objects they borrow.
    data::LegacyRuntime::reset();
    return code;
}
