/*
 * Splits a stock greedily, from the largest pack unit down, and ends with the pieces no pack could
 * take as a bare number.
 */
#include "core/stock/stock_breakdown.h"

#include <QStringList>

#include <algorithm>

namespace core {

QString stockBreakdown(const Product &product)
{
    if (product.units.isEmpty() || product.stock <= 0)
        return {};
    QList<ProductUnit> units = product.units;
    std::stable_sort(units.begin(), units.end(),
            [](const ProductUnit &a, const ProductUnit &b) { return a.qty > b.qty; });
    qint64 rest = qint64(product.stock);
    QStringList parts;
    for (const ProductUnit &u : units) {
        // Skipped because the division below needs a quantity above zero.
        if (u.qty <= 0)
            continue;
        // For 40 with units of 24 and 6: one of 24 leaves 16, two of 6 leave 4, and 4 is appended
        // without a unit.
        const qint64 count = rest / u.qty;
        if (count > 0) {
            parts.append(QString::number(count) + QLatin1Char(' ') + u.name);
            rest -= count * u.qty;
        }
    }
    if (rest > 0)
        parts.append(QString::number(rest));
    if (parts.isEmpty())
        return {};
    return QStringLiteral("= ") + parts.join(QLatin1Char(' '));
}

} // namespace core
