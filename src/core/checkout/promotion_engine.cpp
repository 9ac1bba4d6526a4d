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

// What one running promotion takes off, in the subtotal's currency, made from the amounts the
// cart shows: a percent of the target's lines added together (or of the subtotal), rounded
// once; an amount per unit times the target's units, rounded once; each line's free units at
// that line's price per unit, rounded once per line.
base::Money promotionPart(const Promotion &p, const QList<CartItem> &lines, const base::Money &subtotal)
{
    const base::Money none = subtotal - subtotal;
    const double value = p.discountValue.figure();
    const bool targeted = !p.targetProductId.isEmpty();
    if (p.type == Promotion::amount) {
        if (!targeted)
            return base::Money::fromDouble(value, subtotal.currency());
        double units = 0;
        for (const CartItem &l : lines)
            if (l.product.id == p.targetProductId)
                units += double(l.quantity);
        return base::Money::fromDouble(units * value, subtotal.currency());
    }
    if (p.type == Promotion::percent) {
        if (!targeted)
            return subtotal.percent(value);
        base::Money target = none;
        for (const CartItem &l : lines)
            if (l.product.id == p.targetProductId)
                target += l.totalPrice;
        return target.percent(value);
    }
    base::Money free = none;
    if (p.type == Promotion::buyOneGetOne && targeted) {
        // The free unit is priced at the line's average unit price, options included.
        for (const CartItem &l : lines)
            if (l.product.id == p.targetProductId && freeUnits(l) > 0)
                free += l.totalPrice.times(double(freeUnits(l)) / double(l.quantity));
    }
    return free;
}

} // namespace

base::Money PromotionEngine::calculateDiscount(const QList<Promotion> &promotions,
        const QList<CartItem> &lines, const base::Money &subtotal, const base::Clock &clock)
{
    const base::Money none = subtotal - subtotal;
    if (promotions.isEmpty() || lines.isEmpty())
        return none;
    const QDateTime now = clock.nowLocal();
    base::Money off = none;
    for (const Promotion &p : promotions)
        if (applies(p, now, subtotal))
            off += promotionPart(p, lines, subtotal);
    return std::clamp(off, none, subtotal.atLeastZero());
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
