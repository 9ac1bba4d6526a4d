#include "app/window_placement.h"

#include "base/prefs.h"
#include "support/async_test.h"

#include <gtest/gtest.h>

#include <QScreen>
#include <QWidget>

#include <memory>

namespace {

// A window as the program builds it: placed before it is shown.
std::unique_ptr<QWidget> placedWindow(base::Prefs &prefs)
{
    auto window = std::make_unique<QWidget>();
    new app::WindowPlacement(*window, prefs);
    window->show();
    testsupport::spin();
    return window;
}

} // namespace

TEST(WindowPlacement, FirstStartFillsTheScreenAndLaterStartsComeBackAsLeft)
{
    base::MemoryPrefs prefs;
    auto first = placedWindow(prefs);
    EXPECT_TRUE(first->windowState() & Qt::WindowMaximized) << "no fixed size at the top left";
    first->close();
    first.reset();
    EXPECT_TRUE(prefs.contains(QStringLiteral("window_geometry")));
    auto again = placedWindow(prefs);
    EXPECT_TRUE(again->windowState() & Qt::WindowMaximized) << "closed maximised, back maximised";

    // Left smaller: it comes back at that size.
    again->setWindowState(Qt::WindowNoState);
    again->setGeometry(40, 60, 900, 560);
    testsupport::spin();
    again->close();
    again.reset();
    auto third = placedWindow(prefs);
    EXPECT_FALSE(third->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(third->size(), QSize(900, 560));
}

TEST(WindowPlacement, AShopThatChoseFullScreenGetsIt)
{
    base::MemoryPrefs prefs;
    prefs.setBool(QStringLiteral("full_screen"), true);
    auto window = placedWindow(prefs);
    EXPECT_TRUE(window->windowState() & Qt::WindowFullScreen);
    window->close();
    EXPECT_FALSE(prefs.contains(QStringLiteral("window_geometry"))) << "not a size to remember";
}

TEST(WindowPlacement, AFilledWindowIsPlacedOnTheScreenBeforeAnyoneMaximisesIt)
{
    // Without a window manager nobody acts on "maximised": the window must already cover the
    // screen's available area when it is first shown.
    for (const bool fullScreen : {false, true}) {
        SCOPED_TRACE(fullScreen);
        base::MemoryPrefs prefs;
        prefs.setBool(QStringLiteral("full_screen"), fullScreen);
        QWidget window;
        new app::WindowPlacement(window, prefs);
        QScreen *screen = window.screen();
        ASSERT_TRUE(screen);
        EXPECT_EQ(window.geometry(), fullScreen ? screen->geometry() : screen->availableGeometry());
    }
}

TEST(WindowPlacement, TheSizeIsKeptWithoutAClose)
{
    base::MemoryPrefs prefs;
    prefs.setBool(QStringLiteral("full_screen"), false);
    auto window = placedWindow(prefs);
    window->setWindowState(Qt::WindowNoState);
    window->setGeometry(30, 50, 880, 540);
    testsupport::spin();
    // No close: the program may be ended by a signal or a power cut.
    EXPECT_TRUE(testsupport::spinUntil(
            [&] { return prefs.contains(QStringLiteral("window_geometry")); },
            3 * app::WindowPlacement::kSaveDelayMs));
    QWidget again;
    new app::WindowPlacement(again, prefs);
    EXPECT_EQ(again.size(), QSize(880, 540));
    window->hide();
}
