// Shared main of every test program: a QApplication on the offscreen platform (set before
// the application exists, so test discovery at build time works without a display), the
// Lao time zone, the bundled fonts, and the process's services made afresh for every test.

#include "base/fonts.h"
#include "base/service_registry.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

namespace {

// Every test starts from fresh process state: the authentication and document facades, the
// permission check, the notifiers and the rest of the installed services.
class FreshServices : public testing::EmptyTestEventListener
{
    void OnTestStart(const testing::TestInfo &) override { base::ServiceRegistry::current().reset(); }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", "Asia/Vientiane");
    tzset();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("VexloTest"));
    QApplication::setApplicationName(QStringLiteral("vexlo-tests"));
    base::installAppFonts();
    // Made after the application and destroyed before it: parts hold QObjects.
    base::ServiceRegistry services;
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshServices);
    return RUN_ALL_TESTS();
}
