/*
 * Hands the window from whatever its navigator shows to a new page through the intro route, then
 * steps a test clock by hand to see how the change ends. One case runs the route to its last
 * millisecond, the other replaces the page midway. Both finish by checking that the clock has
 * nothing left due.
 */
#include "ui/intro/intro_route.h"

#include "ui/kit/pages/navigator.h"

#include <gtest/gtest.h>

#include <QGraphicsEffect>
#include <QPointer>

#include "../ui_fixture.h"

namespace {

class IntroRouteTest : public uitest::RootTest
{
protected:
    QWidget *handOver()
    {
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("nextPage"));
        root->navigator()->replace(ui::introRoute(page, clock));
        testsupport::spin();
        return page;
    }
};

TEST_F(IntroRouteTest, PageEndsFullyShownInPlace)
{
    // A QPointer turns null when the page is deleted, so the tests can tell a kept page from a
    // destroyed one.
    QPointer<QWidget> page = handOver();
    ui::Navigator *nav = root->navigator();
    EXPECT_EQ(nav->top(), page);
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_NE(page->graphicsEffect(), nullptr);
    // One millisecond before the end the effect is still on the page; the next millisecond removes
    // it.
    clock.advance(ui::kIntroRouteMs - 1);
    EXPECT_NE(page->graphicsEffect(), nullptr);
    clock.advance(1);
    testsupport::spin();
    uitest::flushDeletes();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->graphicsEffect(), nullptr);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->geometry(), nav->rect());
    EXPECT_EQ(nav->top(), page);
    EXPECT_EQ(clock.nextDueMs(), -1);
}

TEST_F(IntroRouteTest, PageReplacedMidwayLeavesNothingRunning)
{
    QPointer<QWidget> page = handOver();
    clock.advance(300);
    root->navigator()->replace(new QWidget);
    testsupport::spin();
    uitest::flushDeletes();
    EXPECT_FALSE(page);
    clock.advance(1000);
    EXPECT_EQ(clock.nextDueMs(), -1);
}

} // namespace
