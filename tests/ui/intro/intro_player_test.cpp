#include "ui/intro/intro_player.h"

#include "base/clock.h"
#include "base/log.h"
#include "ui/intro/intro_assets.h"

#include <gtest/gtest.h>

#include <QSemaphore>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <memory>

#include "animated_webp.h"
#include "support/async_test.h"

using namespace Qt::StringLiterals;

namespace {

// A clock whose next timer fires `lateBy` ms after it is due, as when the machine is busy.
class LateClock final : public base::Clock
{
public:
    explicit LateClock(base::ManualClock &inner)
        : _inner(inner)
    { }
    qint64 nowMs() const override { return _inner.nowMs(); }
    quint64 callAfter(qint64 delayMs, QObject *context, std::function<void()> fn) override
    {
        return _inner.callAfter(delayMs + std::exchange(lateBy, 0), context, std::move(fn));
    }
    void cancel(quint64 id) override { _inner.cancel(id); }

    qint64 lateBy = 0;

private:
    base::ManualClock &_inner;
};

class IntroPlayerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        base::setLogSink([this](const QString &line) { logs << line; });
    }
    void TearDown() override
    {
        player.reset();
        base::setLogSink({});
    }

    void play(QByteArray bytes, base::Clock *on = nullptr)
    {
        ui::IntroPlayer::Options options;
        options.tier = 0;
        options.load = [bytes](int) { return bytes; };
        startPlayer(std::move(options), on);
    }

    // Decodes in place unless the options say otherwise, so that every frame is ready at the
    // moment the manual clock reaches it.
    void startPlayer(ui::IntroPlayer::Options options, base::Clock *on = nullptr)
    {
        if (!options.worker)
            options.worker = introtest::inPlace;
        player = std::make_unique<ui::IntroPlayer>(on ? *on : clock, std::move(options));
        QObject::connect(player.get(), &ui::IntroPlayer::frameChanged, player.get(), [this] {
            shownAt << clock.nowMs() - startMs;
            shownColours << player->frame().pixelColor(0, 0);
        });
        QObject::connect(player.get(), &ui::IntroPlayer::finished, player.get(), [this] {
            ++finishedCount;
            finishedAt = clock.nowMs() - startMs;
        });
        startMs = clock.nowMs();
        player->start();
    }

    // Moves to `ms` after start.
    void at(qint64 ms) { clock.setNowMs(startMs + ms); }

    base::ManualClock clock;
    // Declared before the player: a player calls its clock until it is destroyed.
    LateClock late{clock};
    std::unique_ptr<ui::IntroPlayer> player;
    qint64 startMs = 0;
    QStringList logs;
    QList<qint64> shownAt;
    QList<QColor> shownColours;
    int finishedCount = 0;
    qint64 finishedAt = -1;
};

struct FallbackCase
{
    const char *name;
    QList<qint64> decodeMs; // what the stopwatch reports for each tier tried, in order
    int tier;
    QStringList logs;
};

void PrintTo(const FallbackCase &c, std::ostream *os)
{
    *os << c.name;
}

const FallbackCase fallbackCases[] = {
        {"fastMachine", {12}, 0, {}},
        {"fortyMsIsFastEnough", {40}, 0, {}},
        {"slowAtLargest", {41, 30}, 1, {u"intro: 41ms/frame @1920p → ລົງຂະໜາດ"_s}},
        {"smallestHoweverSlow", {80, 60, 500}, 2,
                {u"intro: 80ms/frame @1920p → ລົງຂະໜາດ"_s, u"intro: 60ms/frame @1280p → ລົງຂະໜາດ"_s}},
};

class IntroFallback : public IntroPlayerTest, public testing::WithParamInterface<FallbackCase>
{ };

TEST_P(IntroFallback, StepsDownWhileTheFirstFrameTakesOverFortyMs)
{
    const FallbackCase &c = GetParam();
    ui::IntroPlayer::Options options;
    options.tier = 0;
    int calls = 0;
    options.timeDecode = [&calls, c](const std::function<void()> &decode) {
        decode();
        return c.decodeMs.value(calls++, 0);
    };
    startPlayer(std::move(options));
    at(0);

    EXPECT_EQ(calls, c.decodeMs.size());
    EXPECT_EQ(player->tier(), c.tier);
    EXPECT_EQ(logs, c.logs);
    ASSERT_EQ(shownAt.size(), 1);
    EXPECT_EQ(player->frame().width(), ui::introAssets()[c.tier].width);
}

INSTANTIATE_TEST_SUITE_P(All, IntroFallback, testing::ValuesIn(fallbackCases),
        [](const auto &info) { return std::string(info.param.name); });

TEST_F(IntroPlayerTest, ZeroDurationsPlayAtThirtyThreeMsPerFrame)
{
    const QList<QColor> colours = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    play(introtest::flatFrames(colours, {0, 0, 0, 0}));
    at(0);
    at(32);
    EXPECT_EQ(shownColours, QList<QColor>{colours[0]});
    at(598);
    EXPECT_EQ(shownAt, (QList<qint64>{0, 33, 66, 99}));
    EXPECT_EQ(shownColours, colours);
    EXPECT_EQ(finishedCount, 0);
    at(599); // 500 ms after the last frame
    EXPECT_EQ(finishedCount, 1);
    EXPECT_FALSE(player->frame().isNull()); // stays on screen for the exit animation
}

// A frame that comes late is shown at once and the following ones keep their due times, so
// playback catches up with the picture's own schedule; none is dropped.
TEST_F(IntroPlayerTest, LateFrameCatchesUpWithoutSkipping)
{
    const QList<QColor> colours = {Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta};
    play(introtest::flatFrames(colours, {100, 100, 100, 100, 100}), &late);
    QObject::connect(player.get(), &ui::IntroPlayer::frameChanged, player.get(), [this] {
        if (shownAt.size() == 1)
            late.lateBy = 250; // the wait for the second frame
    });
    at(2000);
    EXPECT_EQ(shownAt, (QList<qint64>{0, 350, 350, 350, 400}));
    EXPECT_EQ(shownColours, colours);
    EXPECT_EQ(finishedAt, 900);
    player.reset(); // it cancels its timers on `late`, which ends with this test
}

TEST_F(IntroPlayerTest, SafetyTimerEndsALongPictureAtSixSeconds)
{
    QList<QColor> colours;
    for (int i = 0; i < 10; ++i)
        colours << (i % 2 ? Qt::black : Qt::white);
    play(introtest::flatFrames(colours, QList<int>(10, 1000)));
    at(5999);
    EXPECT_EQ(finishedCount, 0);
    at(6000);
    EXPECT_EQ(finishedCount, 1);
    at(20000);
    EXPECT_EQ(finishedCount, 1);
    EXPECT_EQ(shownAt.size(), 6); // 0 to 5000; nothing after the end
    EXPECT_EQ(clock.pendingTimers(), 0);
}

struct EdgeCase
{
    const char *name;
    int width;
    int height;
    QColor background;
};

void PrintTo(const EdgeCase &c, std::ostream *os)
{
    *os << c.name;
}

const EdgeCase edgeCases[] = {
        {"pixelAtColumnFourRowFour", 16, 9, QColor(0x12, 0x34, 0x56)},
        {"tooSmallKeepsTheStartColour", 4, 4, QColor::fromRgba(0xFFE36B28)},
};

class IntroEdgeColour : public IntroPlayerTest, public testing::WithParamInterface<EdgeCase>
{ };

TEST_P(IntroEdgeColour, BackgroundMatchesThePicture)
{
    const EdgeCase &c = GetParam();
    QImage image = introtest::filled(Qt::white, c.width, c.height);
    // Neighbours in other colours, so a swapped or shifted offset shows.
    const QList<QPoint> neighbours = {{3, 3}, {5, 4}, {4, 5}, {0, 0}};
    for (const QPoint &p : neighbours)
        if (image.valid(p))
            image.setPixelColor(p, Qt::red);
    if (image.valid(4, 4))
        image.setPixelColor(4, 4, QColor(0x12, 0x34, 0x56));
    play(introtest::animatedWebp({{image, 100}}));
    at(0);
    EXPECT_EQ(player->background(), c.background);
    EXPECT_EQ(player->background().alpha(), 255);
}

INSTANTIATE_TEST_SUITE_P(All, IntroEdgeColour, testing::ValuesIn(edgeCases),
        [](const auto &info) { return std::string(info.param.name); });

TEST_F(IntroPlayerTest, UnreadablePictureEndsAtOnceWithALogLine)
{
    play("not a picture");
    at(0);
    EXPECT_EQ(finishedCount, 1);
    EXPECT_EQ(finishedAt, 0);
    EXPECT_TRUE(shownAt.isEmpty());
    ASSERT_EQ(logs.size(), 1);
    EXPECT_TRUE(logs[0].startsWith(u"intro: "_s)) << logs[0].toStdString();
}

TEST_F(IntroPlayerTest, FrameThatFailsToDecodeEndsAtOnce)
{
    const QList<QColor> colours = {Qt::red, Qt::green, Qt::blue};
    QByteArray bytes = introtest::flatFrames(colours, {100, 100, 100});
    // Spoil the bitstream of the third frame past its headers.
    qsizetype third = -1;
    for (int i = 0; i < 3; ++i)
        third = bytes.indexOf("ANMF", third + 1);
    const qsizetype vp8l = bytes.indexOf("VP8L", third);
    for (qsizetype i = vp8l + 8 + 5; i < bytes.size(); ++i)
        bytes[i] = char(0xFF);
    play(bytes);
    at(1000);
    EXPECT_EQ(shownColours, QList<QColor>{colours[0]});
    EXPECT_EQ(finishedAt, 0);
    ASSERT_EQ(logs.size(), 1);
    EXPECT_TRUE(logs[0].startsWith(u"intro: "_s)) << logs[0].toStdString();
}

// The hand-off from the application's pool, as the program plays the intro: each frame is
// decoded on a worker thread and taken back through the event loop.
class IntroHandOff : public IntroPlayerTest
{
protected:
    void TearDown() override
    {
        // Work still under way ends before the counters it writes.
        gate->release(16);
        player.reset();
        testsupport::spinUntil([this] { return ended == started; });
        IntroPlayerTest::TearDown();
    }

    // The program's worker, counted so that a test can wait until no work is left.
    ui::IntroPlayer::Worker poolWorker()
    {
        return [this](std::function<void()> work) {
            ++started;
            QThreadPool::globalInstance()->start([this, work = std::move(work)] {
                work();
                ++ended;
            });
        };
    }

    // Holds the first frame's decoding until `gate` is released.
    ui::IntroPlayer::Options gatedOptions(QByteArray bytes)
    {
        ui::IntroPlayer::Options options;
        options.tier = 0;
        options.load = [bytes](int) { return bytes; };
        options.worker = poolWorker();
        options.timeDecode = [gate = gate](const std::function<void()> &decode) {
            gate->acquire();
            decode();
            return qint64(0);
        };
        return options;
    }

    void waitForWorkers()
    {
        ASSERT_TRUE(testsupport::spinUntil([this] { return ended == started; }));
        testsupport::spin();
    }

    std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>();
    std::atomic<int> started = 0;
    std::atomic<int> ended = 0;
};

TEST_F(IntroHandOff, FramesComeBackInOrderAndEachIsShownWhenDueOrOnArrival)
{
    const QList<QColor> colours = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    ui::IntroPlayer::Options options;
    options.tier = 0;
    const QByteArray bytes = introtest::flatFrames(colours, {100, 100, 100, 100});
    options.load = [bytes](int) { return bytes; };
    options.worker = poolWorker();
    startPlayer(std::move(options));
    at(0); // opens the picture on the worker: nothing is decoded on this thread
    for (int i = 0; i < colours.size(); ++i) {
        at(i * 100);
        ASSERT_TRUE(testsupport::spinUntil([&] {
            clock.advance(0);
            return shownAt.size() > i;
        })) << "frame " << i;
    }
    EXPECT_EQ(shownColours, colours);
    at(2000);
    EXPECT_EQ(finishedCount, 1);
    waitForWorkers();
}

struct HandOffEnd
{
    const char *name;
    bool destroy; // the player is gone (else tapped away) before the first frame is decoded
};

void PrintTo(const HandOffEnd &c, std::ostream *os)
{
    *os << c.name;
}

class IntroHandOffEnd : public IntroHandOff, public testing::WithParamInterface<HandOffEnd>
{ };

// A frame decoded after the intro ended, or after its player is gone, is dropped unseen: no
// frame, no second end, no timer left, nothing reaches a player that no longer exists.
TEST_P(IntroHandOffEnd, AFrameDecodedAfterTheEndIsDropped)
{
    startPlayer(gatedOptions(introtest::flatFrames({Qt::red, Qt::green}, {100, 100})));
    at(0);
    ASSERT_EQ(started, 1); // the first frame's decoding waits at the gate
    if (GetParam().destroy)
        player.reset();
    else
        player->finish();
    gate->release();
    waitForWorkers();
    at(10000);
    EXPECT_TRUE(shownAt.isEmpty());
    EXPECT_EQ(finishedCount, GetParam().destroy ? 0 : 1);
    EXPECT_EQ(clock.pendingTimers(), 0);
    EXPECT_EQ(started, 1) << "no frame asked for after the end";
    if (player) {
        EXPECT_TRUE(player->frame().isNull());
        EXPECT_EQ(player->tier(), -1);
    }
    EXPECT_TRUE(logs.isEmpty()) << logs.join(u'\n').toStdString();
}

const HandOffEnd handOffEnds[] = {{"tappedAway", false}, {"playerGone", true}};

INSTANTIATE_TEST_SUITE_P(All, IntroHandOffEnd, testing::ValuesIn(handOffEnds),
        [](const auto &info) { return std::string(info.param.name); });

} // namespace
