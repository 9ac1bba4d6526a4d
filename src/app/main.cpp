// vexlo-pos: the counter application.

#include "app/app_services.h"
#include "app/guarded_application.h"
#include "app/startup.h"
#include "base/async.h"
#include "base/boot_log.h"
#include "base/clock.h"
#include "base/fonts.h"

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
    app::Startup startup(services.prefs(), bootLog, services.startupSteps());
    base::spawn(startup.legacyMain(), QStringLiteral("main"));
    return application.exec();
}
