#include "core/checkout/promotion_engine.h"

#include "base/clock.h"

#include <algorithm>

namespace core {

namespace {

bool applies(const Promotion &p, const QDateTime &now, const base::Money &subtotal)
{
    if (!p.runsAt(now))
        return false;
    // The whole subtotal is compared, also for a promotion on one product.
    return !(p.minOrderAmount.isPositive() && subtotal < p.minOrderAmount);
}

// Units given free on a line: every second one. Lines below two units (none, or a quantity
// that a bad stored line made negative) give none, and never divide by zero.
qint64 freeUnits(const CartItem &line)
{
    return line.quantity >= 2 ? line.quantity / 2 : 0;
}

// The discount of every running promotion and line added up unrounded, and made money once,
// at the end: the payment dialog shows one promotion discount, and a cart's parts with
// fractions below the unit (10 % of 1,005 twice) add up before they are rounded.
class PromotionDiscountSum
{
public:
    void add(double figure) { _figure += figure; }
    base::Money in(const QString &currency) const { return base::Money::fromDouble(_figure, currency); }

private:
    double _figure = 0;
};

// Adds what one running promotion takes off: an amount once or per unit of the target, a
// percent of the subtotal or of each of the target's lines, each line's free units at that
// line's price per unit (options included).
void addPromotionPart(PromotionDiscountSum &sum, const Promotion &p, const QList<CartItem> &lines,
        const base::Money &subtotal)
{
    const double value = p.discountValue.figure();
    const bool targeted = !p.targetProductId.isEmpty();
    if (p.type == Promotion::amount) {
        if (!targeted) {
            sum.add(value);
            return;
        }
        for (const CartItem &l : lines)
            if (l.product.id == p.targetProductId)
                sum.add(double(l.quantity) * value);
    } else if (p.type == Promotion::percent) {
        if (!targeted) {
            sum.add(value / 100.0 * subtotal.toDouble());
            return;
        }
        for (const CartItem &l : lines)
            if (l.product.id == p.targetProductId)
                sum.add(value / 100.0 * l.totalPrice.toDouble());
    } else if (p.type == Promotion::buyOneGetOne && targeted) {
        for (const CartItem &l : lines)
            if (l.product.id == p.targetProductId && freeUnits(l) > 0)
                sum.add(double(freeUnits(l)) * (l.totalPrice.toDouble() / double(l.quantity)));
    }
}

} // namespace

base::Money PromotionEngine::calculateDiscount(const QList<Promotion> &promotions,
        const QList<CartItem> &lines, const base::Money &subtotal, const base::Clock &clock)
{
    const base::Money none = subtotal - subtotal;
    if (promotions.isEmpty() || lines.isEmpty())
        return none;
    const QDateTime now = clock.nowLocal();
    PromotionDiscountSum sum;
    for (const Promotion &p : promotions)
        if (applies(p, now, subtotal))
            addPromotionPart(sum, p, lines, subtotal);
    return std::clamp(sum.in(subtotal.currency()), none, subtotal.atLeastZero());
}

qint64 PromotionEngine::calculateFreeItems(const QList<Promotion> &promotions,
        const QList<CartItem> &lines, const base::Money &subtotal, const base::Clock &clock)
{
    if (promotions.isEmpty() || lines.isEmpty())
        return 0;
    const QDateTime now = clock.nowLocal();
    qint64 count = 0;
    for (const Promotion &p : promotions) {
        if (p.type != Promotion::buyOneGetOne || p.targetProductId.isEmpty()
                || !applies(p, now, subtotal))
            continue;
        for (const CartItem &l : lines)
            if (l.product.id == p.targetProductId)
                count += freeUnits(l);
    }
    return count;
}

} // namespace core
