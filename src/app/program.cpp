#include "app/program.h"

#include "app/app_services.h"
#include "app/guarded_application.h"
#include "app/startup.h"
#include "base/async.h"
#include "base/boot_log.h"
#include "base/clock.h"
#include "base/fonts.h"

#include <utility>

namespace app {

int runProgram(GuardedApplication &application, const std::function<void(Startup &)> &beforeLoop)
{
    QApplication::setOrganizationName(QStringLiteral("Vexlo"));
    QApplication::setApplicationName(QStringLiteral("Vexlo Plondi POS"));
    QApplication::setApplicationVersion(version());
    // The boot log outlives everything that logs: the services and the start-up sequence.
    base::SystemClock bootClock;
    base::BootLog bootLog(bootClock);
    bootLog.installAsLogSink();

    AppServices services;
    StartupSteps steps = services.startupSteps();
    steps.application = &application;
    // The first window is the intro's, which draws no text.
    steps.afterFirstWindow = [] { base::installAppFonts(); };
    Startup startup(services.prefs(), bootLog, std::move(steps));
    if (beforeLoop)
        beforeLoop(startup);
    base::spawn(startup.legacyMain(), QStringLiteral("main"));
    return application.exec();
}

} // namespace app
