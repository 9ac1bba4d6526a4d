/*
 * Checks how the intro widget ends, draws and starts decoding, using tiny generated pictures and a
 * clock that moves only when a test moves it. The load option hands over the bytes and the worker
 * decodes in place, so timing depends on the clock alone, except in the first-paint test, which
 * also lets the event loop run. The finish callback notes the time or bumps a counter. In each
 * test the clock outlives the intro that runs on it.
 */
#include "ui/intro/app_intro.h"

#include "base/clock.h"
#include "support/async_test.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QPointer>
#include <QTest>

#include <memory>

#include "animated_webp.h"

namespace {

struct Step
{
    enum Kind { At, Tap, Exit } kind;
    qint64 ms = 0; // for At: the time since start to move to
};

struct EndCase
{
    const char *name;
    QList<int> durations;
    QList<Step> steps;
    qint64 finishedAt;
};

void PrintTo(const EndCase &c, std::ostream *os)
{
    *os << c.name;
}

// Two short frames end playback at 100 + 500 ms; two long ones run into the safety timer at
// 6 s.
const EndCase endCases[] = {
        {"tapThenSafetyTimer", {7000, 7000}, {{Step::At, 50}, {Step::Tap}, {Step::At, 9000}}, 50},
        {"tapThenEndOfPlayback", {100, 100}, {{Step::At, 50}, {Step::Tap}, {Step::At, 1000}}, 50},
        {"secondTapDuringExit", {100, 100},
                {{Step::At, 20}, {Step::Exit}, {Step::At, 30}, {Step::Tap}, {Step::At, 300},
                        {Step::Tap}, {Step::At, 7000}},
                30},
        {"endOfPlaybackThenTap", {100, 100}, {{Step::At, 700}, {Step::Tap}, {Step::At, 7000}}, 600},
        {"safetyTimerThenTap", {7000, 7000}, {{Step::At, 6100}, {Step::Tap}, {Step::At, 9000}},
                6000},
};

class AppIntroEnd : public testing::TestWithParam<EndCase>
{ };

// Whichever end comes first must silence the others. In secondTapDuringExit the exit at 20 ms
// calls nothing, the tap at 30 ms does, and the tap at 300 ms, the end of playback at 600 ms and
// the 6 s limit add nothing.
TEST_P(AppIntroEnd, CallsOnFinishedOnceWhateverEndsIt)
{
    const EndCase &c = GetParam();
    base::ManualClock clock;
    const qint64 start = clock.nowMs();
    QList<qint64> calls;
    QList<QColor> colours;
    for (int i = 0; i < c.durations.size(); ++i)
        colours << (i % 2 ? Qt::black : Qt::white);
    const QByteArray bytes = introtest::flatFrames(colours, c.durations);
    ui::IntroPlayer::Options options;
    options.load = [bytes](int) { return bytes; };
    options.worker = introtest::inPlace;
    ui::AppIntro intro([&] { calls << clock.nowMs() - start; }, clock, options);
    intro.resize(320, 180);
    for (const Step &step : c.steps) {
        if (step.kind == Step::At)
            clock.setNowMs(start + step.ms);
        else if (step.kind == Step::Tap)
            QTest::mousePress(&intro, Qt::LeftButton, {}, QPoint(160, 90));
        else
            intro.setExiting(true);
    }
    // Comparing the whole list checks the count as well as the time: a second call would give {50,
    // 600} and fail.
    EXPECT_EQ(calls, QList<qint64>{c.finishedAt});
}

INSTANTIATE_TEST_SUITE_P(All, AppIntroEnd, testing::ValuesIn(endCases),
        [](const auto &info) { return std::string(info.param.name); });

class AppIntroTest : public testing::Test
{
protected:
    // The callback counts into the fixture, so the intro must not outlive it. Whichever tier is
    // asked for, `load` returns the same bytes.
    std::unique_ptr<ui::AppIntro> makeIntro(const QByteArray &bytes)
    {
        ui::IntroPlayer::Options options;
        options.load = [bytes](int) { return bytes; };
        options.worker = introtest::inPlace;
        return std::make_unique<ui::AppIntro>([this] { ++finished; }, clock, options);
    }

    base::ManualClock clock;
    int finished = 0;
};

TEST_F(AppIntroTest, ExitGrowsAndFadesOutCompletely)
{
    auto intro = makeIntro(introtest::flatFrames({Qt::white}, {100}));
    clock.advance(0);
    intro->setExiting(true);
    // 300 ms lies inside the exit, so both values must be strictly between their ends; another 350
    // ms brings it to 650 ms, where both must have arrived.
    clock.advance(300);
    EXPECT_GT(intro->contentScale(), 1.0);
    EXPECT_LT(intro->contentScale(), 1.35);
    EXPECT_GT(intro->contentOpacity(), 0.0);
    EXPECT_LT(intro->contentOpacity(), 1.0);
    clock.advance(350);
    EXPECT_DOUBLE_EQ(intro->contentScale(), 1.35);
    EXPECT_DOUBLE_EQ(intro->contentOpacity(), 0.0);
    // -1 means that no timer is pending. The single frame's playback is over by 500 ms, so the
    // safety timer must be gone too.
    EXPECT_EQ(clock.nextDueMs(), -1) << "nothing left running once both ends are reached";
}

struct DrawCase
{
    const char *name;
    QSize size;
    QColor corner; // what the top-left corner shows
};

void PrintTo(const DrawCase &c, std::ostream *os)
{
    *os << c.name;
}

// The picture is blue with its edge pixel in orange: on a wide area it is fitted whole, with
// the matched background around it; on one narrower than 9:16 it covers the area.
const DrawCase drawCases[] = {
        {"wideAreaFitsThePicture", QSize(320, 400), QColor(0xE0, 0x70, 0x20)},
        {"narrowAreaIsCovered", QSize(100, 400), QColor(Qt::blue)},
};

class AppIntroDraw : public AppIntroTest, public testing::WithParamInterface<DrawCase>
{ };

// The area of 320 x 400 fits the picture at 320 x 180, leaving 110 pixels above and below, so the
// corner shows the background taken from pixel (4, 4). At 100 x 400 the picture is scaled to the
// full height, about 711 wide, so the corner falls inside its blue part.
TEST_P(AppIntroDraw, FillsTheAreaWithBackgroundAndFrame)
{
    QImage frame = introtest::filled(Qt::blue, 32, 18);
    frame.setPixelColor(4, 4, QColor(0xE0, 0x70, 0x20));
    auto intro = makeIntro(introtest::animatedWebp({{frame, 100}}));
    intro->resize(GetParam().size);
    clock.advance(0);
    const QImage shot = intro->grab().toImage();
    EXPECT_EQ(shot.pixelColor(1, 1), GetParam().corner);
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(Qt::blue));
}

INSTANTIATE_TEST_SUITE_P(All, AppIntroDraw, testing::ValuesIn(drawCases),
        [](const auto &info) { return std::string(info.param.name); });

// Eats an intro's paints: a window that is shown but never painted (started minimised).
class IntroPaintEater : public QObject
{
protected:
    // Returning true stops the event, so the widget never gets its paint.
    bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::Paint; }
};

// An intro whose first decode is held (the program's) starts decoding its picture once its
// first paint is out, so the first window goes first; one never painted starts after the wait.
TEST_F(AppIntroTest, AHeldIntroDecodesOnlyAfterItsFirstPaint)
{
    for (const bool painted : {true, false}) {
        SCOPED_TRACE(painted);
        int decodes = 0;
        ui::IntroPlayer::Options options;
        const QByteArray bytes = introtest::flatFrames({Qt::white}, {100});
        options.load = [bytes](int) { return bytes; };
        options.worker = [&decodes](std::function<void()> work) {
            ++decodes;
            work();
        };
        options.holdFirstDecodeMs = ui::AppIntro::kFirstPaintWaitMs;
        ui::AppIntro intro([] {}, clock, options);
        intro.resize(320, 180);
        IntroPaintEater eater;
        if (!painted)
            intro.installEventFilter(&eater);
        intro.show();
        clock.advance(0);
        EXPECT_EQ(decodes, 0) << "not before the first paint";
        if (painted) {
            EXPECT_TRUE(testsupport::spinUntil([&] { return decodes > 0; }));
        } else {
            // Gives the paint events time to arrive and be eaten; that must not start the decode,
            // only the clock may.
            testsupport::spin();
            EXPECT_EQ(decodes, 0);
            clock.advance(ui::AppIntro::kFirstPaintWaitMs);
            EXPECT_GT(decodes, 0);
        }
        // Both passes share one clock, so this intro is run past its 6 s limit before the next one
        // starts.
        clock.advance(10000);
    }
}

TEST_F(AppIntroTest, IntroGoneMidwayNeverCallsBack)
{
    auto intro = makeIntro(introtest::flatFrames({Qt::white, Qt::black}, {100, 100}));
    clock.advance(150);
    intro->setExiting(true);
    // Destroyed with playback, the exit and the safety timer all under way; none of them may call
    // back or leave a timer behind.
    intro.reset();
    clock.advance(10000);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(clock.nextDueMs(), -1);
}

} // namespace
