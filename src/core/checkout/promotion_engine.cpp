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
    return !(p.minOrderAmount > 0
            && subtotal < base::Money::fromDouble(p.minOrderAmount, subtotal.currency()));
}

// Units given free on a line: every second one. Lines below two units (none, or a quantity
// that a bad stored line made negative) give none, and never divide by zero.
qint64 freeUnits(const CartItem &line)
{
    return line.quantity >= 2 ? line.quantity / 2 : 0;
}

} // namespace

base::Money PromotionEngine::calculateDiscount(const QList<Promotion> &promotions,
        const QList<CartItem> &lines, const base::Money &subtotal, const base::Clock &clock)
{
    const base::Money none = subtotal - subtotal;
    if (promotions.isEmpty() || lines.isEmpty())
        return none;
    const QDateTime now = clock.nowLocal();
    double sum = 0;
    for (const Promotion &p : promotions) {
        if (!applies(p, now, subtotal))
            continue;
        const bool targeted = !p.targetProductId.isEmpty();
        if (p.type == Promotion::amount) {
            if (!targeted) {
                sum += p.discountValue;
                continue;
            }
            for (const CartItem &l : lines)
                if (l.product.id == p.targetProductId)
                    sum += double(l.quantity) * p.discountValue;
        } else if (p.type == Promotion::percent) {
            if (!targeted) {
                sum += p.discountValue / 100.0 * subtotal.toDouble();
                continue;
            }
            for (const CartItem &l : lines)
                if (l.product.id == p.targetProductId)
                    sum += p.discountValue / 100.0 * l.totalPrice.toDouble();
        } else if (p.type == Promotion::buyOneGetOne && targeted) {
            // The free unit is priced at the line's average unit price, options included.
            for (const CartItem &l : lines)
                if (l.product.id == p.targetProductId && freeUnits(l) > 0)
                    sum += double(freeUnits(l)) * (l.totalPrice.toDouble() / double(l.quantity));
        }
    }
    return std::clamp(base::Money::fromDouble(sum, subtotal.currency()), none, subtotal.atLeastZero());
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
