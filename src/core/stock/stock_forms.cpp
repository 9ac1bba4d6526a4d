/*
 * Converts between the texts of the stock dialogs and the numbers behind them. Field texts are
 * trimmed and stripped of grouping commas before parsing, and each caller-facing function picks
 * its own fallback for text that is no number.
 */
#include "core/stock/stock_forms.h"

#include "core/common/num_input.h"

#include <algorithm>

namespace core {

std::optional<qint64> typedWholeCount(const QString &text)
{
    return tryParseInt(stripThousands(text.trimmed()));
}

qint64 typedCountOrZero(const QString &text)
{
    return typedWholeCount(text).value_or(0);
}

UnitCost typedCost(const QString &text)
{
    return UnitCost(tryParseDouble(stripThousands(text.trimmed())).value_or(0));
}

QString stockOutPreview(double stock, qint64 pieces)
{
    // Worked out in double so a fractional stock keeps its fraction: 2.5 less 3 pieces gives -0.5,
    // which already brings the warning.
    const double after = stock - double(pieces);
    QString text = QStringLiteral("− %1 ອັນ  →  ສະຕັອກໃໝ່: %2").arg(pieces).arg(quantityText(after));
    if (after < 0)
        text += QStringLiteral(" ⚠️ ຕິດລບ!");
    return text;
}

QString restockPreview(double stock, qint64 pieces)
{
    return QStringLiteral("+ %1 ໜ່ວຍຖານ  →  ສະຕັອກໃໝ່: %2").arg(pieces).arg(quantityText(stock + double(pieces)));
}

QString restockCostText(UnitCost cost)
{
    return cost.isPositive() ? groupThousands(quantityText(cost.perUnit())) : QString();
}

LabelCopies labelCopiesOf(int mode, const QString &countText)
{
    // Clamped while still 64-bit, so narrowing to int cannot overflow: "5000" gives 999, "0" gives
    // 1, and an empty field gives 1.
    const qint64 n = typedWholeCount(countText).value_or(1);
    return {mode, int(std::clamp<qint64>(n, 1, 999))};
}

} // namespace core
