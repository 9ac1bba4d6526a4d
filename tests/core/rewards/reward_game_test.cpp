// The reward games' rules: the weighted draw, where the wheel stops, what a turn costs, the
// slot's payouts and reels, the history texts and the confetti.

#include "core/rewards/reward_game.h"

#include "base/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// One full turn in radians, the unit of the wheel's angles.
constexpr double kTau = 6.283185307179586;

core::Reward prize(const char *name, qint64 weight)
{
    return core::Reward(QString::fromUtf8(name), QString::fromUtf8(name), 0xFFF44336, weight);
}

// Valid draws run from 0 to the total less one. With weights 1, 0 and 3, draw 0 falls to "a" and
// draws 1 to 3 fall to "c"; "b" has no width, so no number reaches it.
TEST(RewardWheel, DrawByWeightNeverGivesAZeroWeight)
{
    const QList<core::Reward> list{prize("a", 1), prize("b", 0), prize("c", 3)};
    EXPECT_EQ(core::wheel::totalWeight(list), 4);
    const std::pair<qint64, int> cases[] = {{0, 0}, {1, 2}, {2, 2}, {3, 2}};
    for (const auto &[r, index] : cases)
        EXPECT_EQ(core::wheel::drawIndex(list, r), index) << r;
    // Weights are summed as they stand, without raising negative ones to zero, so a total can be
    // below 1 and leave no number to draw.
    EXPECT_EQ(core::wheel::totalWeight({prize("z", 0), prize("n", -2)}), -2);
}

// The angle is carried from spin to spin, so each stop is worked out from wherever the last one
// ended. The fixed seed repeats the same run, and one prize is tried because its segment is the
// whole circle.
TEST(RewardWheel, StopsWithinTheMiddleOfThePrizeAfterFiveToSixTurns)
{
    std::mt19937 gen(42);
    std::uniform_real_distribution<double> u(0, 1);
    for (int n : {1, 8}) {
        double angle = 0;
        for (int i = 0; i < 1000; ++i) {
            const int k = i % n;
            const double delta = core::wheel::stopDelta(angle, k, n, u(gen));
            ASSERT_GE(delta, 5 * kTau);
            ASSERT_LT(delta, 6 * kTau);
            angle += delta;
            // The segment's centre, turned with the wheel, against the pointer at 12 o'clock.
            const double s = kTau / n;
            // Angles grow clockwise from 3 o'clock, which puts 12 o'clock at three quarters of a
            // turn. The distance is taken the shorter way round. At most 0.4 of a segment from the
            // centre leaves a tenth free at each edge, so the pointer never rests on a border.
            const double centre = std::fmod(k * s + s / 2 + angle, kTau);
            double off = std::fabs(centre - 3 * kTau / 4);
            off = std::min(off, kTau - off);
            ASSERT_LE(off, 0.4 * s + 1e-9) << n << " " << i;
        }
    }
    EXPECT_NEAR(core::wheel::spinEase(0), 0, 1e-9);
    EXPECT_NEAR(core::wheel::spinEase(1), 1, 1e-9);
    EXPECT_GT(core::wheel::spinEase(0.5), 0.7) << "fast start, long slow finish";
}

// A free spin is used even when there are points enough. Exactly 20 points still pay for a turn;
// at 19 the result is empty, meaning no turn.
TEST(RewardWheel, FreeSpinsFirstThenTwentyPoints)
{
    core::Member m(QStringLiteral("m"), QStringLiteral("Ann"), QString());
    m.freeSpins = 2;
    m.points = 100;
    EXPECT_EQ(core::wheel::chargeFor(m), core::wheel::Charge::FreeSpin);
    m.freeSpins = 0;
    m.points = 20;
    EXPECT_EQ(core::wheel::chargeFor(m), core::wheel::Charge::Points);
    m.points = 19;
    EXPECT_FALSE(core::wheel::chargeFor(m));
    // The two prizes differ only in their text, so the text alone marks a free spin.
    EXPECT_TRUE(core::wheel::givesFreeSpin(prize("ໝຸນຟຣີ 1 ຄັ້ງ", 1)));
    EXPECT_FALSE(core::wheel::givesFreeSpin(prize("ນ້ຳ", 1)));
}

// The special triples must be tested before the general triple, and triples before pairs, or 777
// would pay 300. A pair need not be adjacent: 6, 3, 6 pays 100, and a pair of sevens earns no more
// than others.
TEST(RewardSlot, PayoutsInTableOrder)
{
    const QStringList s = core::slot::symbols();
    struct Case
    {
        int a, b, c;
        qint64 points;
        const char *title;
    };
    const Case cases[] = {{6, 6, 6, 1000, "🎰 JACKPOT! 777"}, {5, 5, 5, 500, "💎 ເພັດ 3 ໂຕ!"},
            {0, 0, 0, 300, "🍒 🍒 🍒 ຄົບ 3 ໂຕ!"}, {6, 3, 6, 100, "ຄູ່ເໝືອນ 2 ໂຕ!"},
            {5, 5, 3, 100, "ຄູ່ເໝືອນ 2 ໂຕ!"}, {0, 1, 2, 0, ""}};
    for (const Case &c : cases) {
        const auto p = core::slot::payout(s[c.a], s[c.b], s[c.c]);
        EXPECT_EQ(p.points, c.points) << c.title;
        EXPECT_EQ(p.title, QString::fromUtf8(c.title));
    }
    EXPECT_EQ(s[6], QString::fromUtf8("7\uFE0F\u20E3"));
    // Reels turn one place per 1/48 of the spin, offset by 0.12 each, and stop in order.
    EXPECT_EQ(core::slot::reelAt(0, 0.0, s[4]), s[0]);
    // 0.12 * 48 is 5.76, so the second reel starts at symbol 5.
    EXPECT_EQ(core::slot::reelAt(1, 0.0, s[4]), s[int(std::floor(0.12 * 48)) % 7]);
    EXPECT_EQ(core::slot::reelAt(0, 0.45, s[4]), s[4]);
    EXPECT_NE(core::slot::reelAt(1, 0.69, s[4]), QString()) ;
    EXPECT_EQ(core::slot::reelAt(2, 0.95, s[2]), s[2]);
}

TEST(RewardTexts, HistoryLines)
{
    const QDateTime at(QDate(2025, 3, 7), QTime(14, 5));
    EXPECT_EQ(core::wheelHistoryText(at, QStringLiteral("ນ້ຳ")), QStringLiteral("07/03 14:05: ນ້ຳ"));
    EXPECT_EQ(core::slotHistoryText(at, QStringLiteral("ຄູ່ເໝືອນ 2 ໂຕ!"), 100),
            QStringLiteral("07/03 14:05: 🎰 ຄູ່ເໝືອນ 2 ໂຕ! (+100 ແຕ້ມ)"));
}

TEST(RewardConfetti, ScrapsFromOneGeneratorFadeOut)
{
    base::SeededRandom random(9);
    // The generator is passed in as a function returning numbers from 0 up to 1, so a seeded one
    // gives the same scraps each time.
    const auto scraps = core::makeConfetti([&] { return core::unitReal(random); });
    ASSERT_EQ(scraps.size(), 70u);
    for (const core::Confetto &c : scraps) {
        ASSERT_GE(c.drift, -0.7);
        ASSERT_LT(c.drift, 0.7);
        ASSERT_GE(c.fall, 0.55);
        ASSERT_LT(c.size, 14);
        ASSERT_LT(c.delay, 0.3);
        EXPECT_EQ(c.alphaAt(1.0), 0) << "nothing is seen at the end";
    }
    // The latest starter must still have faded out by the end of the run.
    core::Confetto late;
    late.delay = 0.3;
    EXPECT_EQ(late.progressAt(0.3), 0) << "not started before its delay";
    EXPECT_GT(late.progressAt(0.31), 0);
    EXPECT_EQ(late.alphaAt(1.0), 0);
    // Scraps start 20 above the top edge, out of view.
    EXPECT_NEAR(late.positionAt(0.0, 100, 100).y(), -20, 1e-9);
    EXPECT_NEAR(core::elasticOut(1), 1, 1e-9);
    EXPECT_GT(core::elasticOut(0.2), 1) << "overshoots";
}

} // namespace
