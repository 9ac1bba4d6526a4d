/*
 * Checks the choice of picture size for a screen height and the bundled pictures themselves. Each
 * picture is read frame by frame through Qt's image reader, and its delays are compared with those
 * of the first tier, so that changing tier changes only the size and not the timing.
 */
#include "ui/intro/intro_assets.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <QMovie>

#include <optional>

namespace {

struct TierCase
{
    const char *name;
    std::optional<int> height;
    int tier;
};

void PrintTo(const TierCase &c, std::ostream *os)
{
    *os << c.name;
}

// A tier fits when its width is at most 1.1 times the height. For the 1920 wide one, 1746 gives
// 1920.6 and fits, while 1745 gives 1919.5 and falls to the next; the last tier takes whatever is
// left.
const TierCase tierCases[] = {
        {"fullHd", 1080, 2},
        {"qhd", 1440, 1},
        {"justBelowLargest", 1745, 1},
        {"largest", 1746, 0},
        {"justBelowMiddle", 1163, 2},
        {"middle", 1164, 1},
        {"tiny", 600, 2},
        {"noScreen", std::nullopt, 0},
};

class TierForScreen : public testing::TestWithParam<TierCase>
{ };

TEST_P(TierForScreen, PicksFirstWidthWithinTenPercentOverHeight)
{
    EXPECT_EQ(ui::tierForScreen(GetParam().height), GetParam().tier);
}

INSTANTIATE_TEST_SUITE_P(All, TierForScreen, testing::ValuesIn(tierCases),
        [](const auto &info) { return std::string(info.param.name); });

// The bundled pictures are one animation in three sizes: same frames, same timing, each as
// wide as its tier says, short enough to end well before the safety timer.
TEST(IntroAssets, AreOneShortAnimationInThreeWidths)
{
    ASSERT_EQ(ui::introAssets().size(), 3);
    QList<int> firstDelays;
    for (int tier = 0; tier < 3; ++tier) {
        SCOPED_TRACE(tier);
        QByteArray bytes = ui::loadIntroAsset(tier);
        ASSERT_FALSE(bytes.isEmpty());
        EXPECT_LT(bytes.size(), 1024 * 1024);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        EXPECT_TRUE(reader.supportsAnimation());
        const int count = reader.imageCount();
        EXPECT_GE(count, 12);
        QList<int> delays;
        qint64 totalMs = 0;
        for (int i = 0; i < count; ++i) {
            const QImage frame = reader.read();
            ASSERT_FALSE(frame.isNull())
                    << "frame " << i << ": " << reader.errorString().toStdString();
            EXPECT_EQ(frame.width(), ui::introAssets()[tier].width);
            delays << reader.nextImageDelay();
            totalMs += delays.last();
        }
        EXPECT_GE(totalMs, 1000);
        EXPECT_LE(totalMs, 2000);
        // The first tier sets the reference, so its own comparison below holds trivially.
        if (tier == 0)
            firstDelays = delays;
        EXPECT_EQ(delays, firstDelays);

        QMovie movie(QLatin1String(":/") + ui::introAssets()[tier].asset);
        EXPECT_TRUE(movie.isValid());
        EXPECT_EQ(movie.frameCount(), count);
    }
    // One past the last tier gives empty bytes.
    EXPECT_TRUE(ui::loadIntroAsset(3).isEmpty());
}

} // namespace
