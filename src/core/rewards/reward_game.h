#pragma once

// The rules of the two reward games, apart from drawing and timing: what a turn costs, which
// prize a weighted draw gives, where the wheel comes to rest, what three reels pay, the history
// texts the games store, and the confetti of the celebration. Pure; randomness and time come
// from the caller.

#include "core/membership/member.h"
#include "core/membership/reward.h"

#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace base {
class Random;
}

namespace core {

// A uniform real in [0, 1) from `random`.
double unitReal(base::Random &random);

namespace wheel {

constexpr qint64 kSpinPoints = 20;
constexpr int kSpinMs = 4000;
inline const QString kFreeSpinWord = QStringLiteral("ໝຸນຟຣີ");

enum class Charge { FreeSpin, Points };
// A free spin first, else 20 points; none when the member has too few points.
std::optional<Charge> chargeFor(const Member &member);

// The sum of the weights; the wheel draws only when it is above 0.
qint64 totalWeight(const QList<Reward> &rewards);
// The first prize whose running weight sum exceeds r (0 <= r < total).
int drawIndex(const QList<Reward> &rewards, qint64 r);
// The clockwise turn from `angle` that brings prize k of n under the pointer at 12 o'clock,
// with u in [0, 1) placing it within the middle 80 % of its segment: 5 to 6 whole turns.
double stopDelta(double angle, int k, int n, double u);
// The timing of a spin: a cubic Bézier (0.4, 0) (0.2, 1) at time fraction t.
double spinEase(double t);
// Whether a prize's name gives one more free spin.
bool givesFreeSpin(const Reward &reward);

} // namespace wheel

namespace slot {

constexpr qint64 kSpinPoints = 50;
constexpr int kSpinMs = 2300;
// The strip, indexes 0 to 6.
const QStringList &symbols();
// What the reel `reel` (0..2) shows at spin progress v while it turns, or its target once
// it has stopped (at 0.45, 0.70 and 0.95).
QString reelAt(int reel, double v, const QString &target);
double stopAt(int reel);

struct Payout
{
    qint64 points = 0;
    QString title; // empty for no win
};
Payout payout(const QString &a, const QString &b, const QString &c);

} // namespace slot

// "dd/MM HH:mm: " + the prize name.
QString wheelHistoryText(const QDateTime &now, const QString &prize);
// "dd/MM HH:mm: 🎰 " + title + " (+w ແຕ້ມ)".
QString slotHistoryText(const QDateTime &now, const QString &title, qint64 points);

// One scrap of the celebration's confetti.
struct Confetto
{
    double x = 0;
    double drift = 0;
    double fall = 0;
    double size = 0;
    QRgb color = 0;
    double rotation = 0;
    double spin = 0;
    double delay = 0;

    // Progress of the scrap at t (0 before it starts, 1 at the end of its fall).
    double progressAt(double t) const;
    // Alpha 0..255 at t.
    int alphaAt(double t) const;
    // The centre of the scrap at t in an area w by h.
    QPointF positionAt(double t, double w, double h) const;
    double angleAt(double t) const;
};
constexpr int kConfettiCount = 70;
// 70 scraps, each drawing x, drift, fall, size, colour, rotation, spin and delay in that order
// from `uniform` (a real in [0, 1) per call).
std::vector<Confetto> makeConfetti(const std::function<double()> &uniform);
// The celebration card's pop: elastic out with period 0.4.
double elasticOut(double t);

} // namespace core
