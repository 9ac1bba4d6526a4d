// Shared main of every test program: a QApplication on the offscreen platform (set before
// the application exists, so test discovery at build time works without a display), the
// Lao time zone and the bundled fonts. Each test makes the services it runs with.

#include "base/fonts.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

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
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
