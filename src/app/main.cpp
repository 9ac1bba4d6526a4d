// vexlo-pos: the counter application.

#include "app/app_services.h"
#include "app/guarded_application.h"
#include "app/startup.h"
#include "base/async.h"
#include "base/boot_log.h"
#include "base/clock.h"
#include "base/fonts.h"

#include <utility>

int main(int argc, char *argv[])
{
    app::GuardedApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vexlo"));
    QApplication::setApplicationName(QStringLiteral("Vexlo Plondi POS"));
    QApplication::setApplicationVersion(app::version());
    base::installAppFonts();
    // The boot log outlives everything that logs: the services and the start-up sequence.
    base::SystemClock bootClock;
    base::BootLog bootLog(bootClock);
    bootLog.installAsLogSink();

    app::AppServices services;
    app::StartupSteps steps = services.startupSteps();
    steps.application = &application;
    app::Startup startup(services.prefs(), bootLog, std::move(steps));
    base::spawn(startup.legacyMain(), QStringLiteral("main"));
    return application.exec();
}
