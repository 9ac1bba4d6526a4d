/*
 * Holds the arithmetic of a prize wheel and a three-reel slot game, plus the confetti and pop of
 * the celebration. For the wheel, a weighted draw picks an index, stopDelta() turns that index
 * into a rotation, and spinEase() spreads the rotation over time. For the slot, reelAt() gives the
 * symbol to show at each moment and payout() judges the three targets. The functions keep no state
 * between calls, so the caller supplies progress, random numbers and the current time.
 */
#include "core/rewards/reward_game.h"

#include "base/random.h"

#include <algorithm>
#include <cmath>

namespace core {

namespace {

constexpr double kPi = 3.14159265358979323846;

// std::fmod keeps the sign of v, so a negative remainder is lifted by m: -1 modulo 4 gives 3.
double positiveMod(double v, double m)
{
    const double r = std::fmod(v, m);
    return r < 0 ? r + m : r;
}

// One coordinate of a cubic Bézier from (0, 0) to (1, 1) with control values a and b.
double bezierAxis(double a, double b, double s)
{
    const double u = 1 - s;
    return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
}

} // namespace

double unitReal(base::Random &random)
{
    // The same 2^31 is bound and divisor, so a draw below the bound always gives a result below 1.
    constexpr quint32 kSteps = 1u << 31;
    return double(random.bounded(kSteps)) / double(kSteps);
}

namespace wheel {

std::optional<Charge> chargeFor(const Member &member)
{
    if (member.freeSpins > 0)
        return Charge::FreeSpin;
    if (member.points >= kSpinPoints)
        return Charge::Points;
    return std::nullopt;
}

qint64 totalWeight(const QList<Reward> &rewards)
{
    qint64 total = 0;
    for (const Reward &r : rewards)
        total += r.weight;
    return total;
}

// With weights 3, 0, 2, r from 0 to 2 gives index 0 and r of 3 or 4 gives index 2; a zero weight
// is never hit. An r at or above the total falls to the last index, which is -1 for an empty list.
int drawIndex(const QList<Reward> &rewards, qint64 r)
{
    qint64 sum = 0;
    for (int i = 0; i < rewards.size(); ++i) {
        sum += rewards[i].weight;
        if (r < sum)
            return i;
    }
    return int(rewards.size()) - 1;
}

double stopDelta(double angle, int k, int n, double u)
{
    // Angles are radians growing clockwise, so 3π/2 is 12 o'clock. With angle 0, k 0, n 4 and u
    // 0.5, s is π/2, the jitter is 0, the target is 5π/4 and the result is 11.25π. n must be above
    // 0.
    const double s = 2 * kPi / n;
    const double jitter = u * s * 0.8 - 0.4 * s;
    const double target = positiveMod(3 * kPi / 2 - (k * s + s / 2) - jitter, 2 * kPi);
    double delta = target - positiveMod(angle, 2 * kPi);
    // A negative difference would turn the wheel backwards; one more turn brings it into [0, 2π)
    // before the five whole turns are added.
    if (delta < 0)
        delta += 2 * kPi;
    return delta + 10 * kPi;
}

double spinEase(double t)
{
    if (t <= 0)
        return 0;
    if (t >= 1)
        return 1;
    // Solve x(s) = t for s by bisection (x is increasing), then give y(s).
    double lo = 0, hi = 1;
    // Forty halvings narrow s to 2^-40, far finer than a frame can show, at a fixed cost.
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        (bezierAxis(0.4, 0.2, mid) < t ? lo : hi) = mid;
    }
    return bezierAxis(0.0, 1.0, (lo + hi) / 2);
}

bool givesFreeSpin(const Reward &reward)
{
    return reward.name.contains(kFreeSpinWord);
}

} // namespace wheel

namespace slot {

const QStringList &symbols()
{
    static const QStringList strip{QStringLiteral("🍒"), QStringLiteral("🍋"), QStringLiteral("🔔"),
            QStringLiteral("⭐"), QStringLiteral("🍉"), QStringLiteral("💎"), QStringLiteral("7️⃣")};
    return strip;
}

double stopAt(int reel)
{
    static constexpr double stops[] = {0.45, 0.70, 0.95};
    return stops[std::clamp(reel, 0, 2)];
}

QString reelAt(int reel, double v, const QString &target)
{
    if (v >= stopAt(reel))
        return target;
    const double offset = 0.12 * std::clamp(reel, 0, 2);
    // The strip advances 48 symbols over the full progress, and the offset keeps the reels out of
    // step. Reel 1 at v 0.5 gives floor(0.62 × 48) = 29, and 29 % 7 = 1.
    const int index = int(std::floor((v + offset) * 48)) % 7;
    return symbols().at(index < 0 ? index + 7 : index);
}

Payout payout(const QString &a, const QString &b, const QString &c)
{
    const QString seven = symbols().at(6);
    const QString diamond = symbols().at(5);
    // Three alike also pass the pair test below, so this case has to come first.
    if (a == b && b == c) {
        if (a == seven)
            return {1000, QStringLiteral("🎰 JACKPOT! 777")};
        if (a == diamond)
            return {500, QStringLiteral("💎 ເພັດ 3 ໂຕ!")};
        return {300, a + QLatin1Char(' ') + b + QLatin1Char(' ') + c + QStringLiteral(" ຄົບ 3 ໂຕ!")};
    }
    if (a == b || b == c || a == c)
        return {100, QStringLiteral("ຄູ່ເໝືອນ 2 ໂຕ!")};
    return {};
}

} // namespace slot

QString wheelHistoryText(const QDateTime &now, const QString &prize)
{
    return now.toString(QStringLiteral("dd/MM HH:mm")) + QStringLiteral(": ") + prize;
}

QString slotHistoryText(const QDateTime &now, const QString &title, qint64 points)
{
    return now.toString(QStringLiteral("dd/MM HH:mm")) + QStringLiteral(": 🎰 ") + title
            + QStringLiteral(" (+%1 ແຕ້ມ)").arg(points);
}

double Confetto::progressAt(double t) const
{
    // The delay shortens the fall instead of moving its end, so all scraps finish at t = 1. It
    // must stay below 1; makeConfetti() keeps it under 0.3.
    return std::clamp((t - delay) / (1 - delay), 0.0, 1.0);
}

int Confetto::alphaAt(double t) const
{
    const double o = std::clamp(1 - progressAt(t), 0.0, 1.0);
    return int(std::lround(o * 255));
}

QPointF Confetto::positionAt(double t, double w, double h) const
{
    const double p = progressAt(t);
    // Scraps start 20 above the top edge, and the squared term makes them speed up as they fall.
    return {x * w + drift * w * p, fall * h * p - 20 + 300 * p * p};
}

double Confetto::angleAt(double t) const
{
    return rotation + spin * progressAt(t);
}

std::vector<Confetto> makeConfetti(const std::function<double()> &uniform)
{
    static constexpr QRgb palette[] = {0xFFF57C00, 0xFFE53935, 0xFF43A047, 0xFF1E88E5, 0xFFAB47BC, 0xFFFFC107};
    std::vector<Confetto> out;
    out.reserve(kConfettiCount);
    for (int i = 0; i < kConfettiCount; ++i) {
        Confetto c;
        c.x = uniform();
        c.drift = (uniform() - 0.5) * 1.4;
        c.fall = uniform() + 0.55;
        c.size = uniform() * 8 + 6;
        // The min keeps the index inside the palette even if uniform() returns exactly 1.
        c.color = palette[std::min(5, int(uniform() * 6))];
        c.rotation = uniform() * kPi;
        c.spin = (uniform() - 0.5) * 6;
        c.delay = uniform() * 0.3;
        out.push_back(c);
    }
    return out;
}

double elasticOut(double t)
{
    if (t <= 0)
        return 0;
    if (t >= 1)
        return 1;
    // Overshoots before settling: t = 0.2 gives 0.25 × 1 + 1 = 1.25. At t = 1 the formula would
    // still be about 0.001 too high, hence the exact end value above.
    return std::pow(2.0, -10 * t) * std::sin((t - 0.1) * 2 * kPi / 0.4) + 1;
}

} // namespace core
