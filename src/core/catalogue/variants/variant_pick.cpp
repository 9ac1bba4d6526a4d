/*
 * Works out what the variant picker selects and shows, and the summary on the variants card. A tap
 * on a first-axis value goes through variantForTapOnA, and the resulting selection is then passed
 * to axisBChips to build the second-axis chips. The card texts are made from a VariantsSummary,
 * which summarizeVariants has to fill first.
 */
#include "core/catalogue/variants/variant_pick.h"

#include "core/catalogue/variants/variant_axes.h"
#include "core/common/num_input.h"

#include <algorithm>
#include <cmath>

namespace core {

// Ignores case as well as outer blanks, unlike variantOf and pickForA, so "m" finds "M" here.
// Stock plays no part.
std::optional<ProductVariant> firstOfA(const QList<ProductVariant> &variants, const QString &a)
{
    const QString want = a.trimmed().toLower();
    for (const ProductVariant &v : variants) {
        if (v.size.trimmed().toLower() == want)
            return v;
    }
    return std::nullopt;
}

std::optional<ProductVariant> variantForTapOnA(const QList<ProductVariant> &variants,
        const QString &a, const std::optional<ProductVariant> &selected, bool allowOutOfStock)
{
    const std::optional<QString> colour
            = selected ? std::optional<QString>(selected->color) : std::nullopt;
    std::optional<ProductVariant> choice = pickForA(variants, a, colour);
    // Reached when nothing under this value has stock. The current second value is tried first to
    // keep the selection steady, then the first variant of the value; without permission to sell
    // out of stock the result stays none.
    if (!choice && allowOutOfStock) {
        choice = variantOf(variants, a, colour.value_or(QString()));
        if (!choice)
            choice = firstOfA(variants, a);
    }
    return choice;
}

// Compares every field exactly, without trimming, so a selection copied before a stock change no
// longer equals the variant in the list.
bool sameVariant(const ProductVariant &x, const ProductVariant &y)
{
    return x.size == y.size && x.color == y.color && x.stock == y.stock && x.barcode == y.barcode
            && x.price == y.price && x.wholesale == y.wholesale;
}

QList<AxisBChip> axisBChips(const QList<ProductVariant> &variants,
        const std::optional<ProductVariant> &selected, bool allowOutOfStock)
{
    const std::optional<QString> a
            = selected ? std::optional<QString>(selected->size.trimmed()) : std::nullopt;
    QList<AxisBChip> chips;
    for (const QString &value : axisBValues(variants, a)) {
        AxisBChip chip;
        chip.value = value;
        // Without a selection there is no first value to pair with, so the chips list every second
        // value and carry no variant, label or selected mark.
        if (a)
            chip.variant = variantOf(variants, *a, value);
        if (chip.variant) {
            const double stock = chip.variant->stock;
            // Less than one whole unit counts as sold out: 0.5 gets the sold-out label, 5 shows
            // how many are left, and 6 shows no label. Allowing out-of-stock sales enables the
            // chip but keeps the label.
            chip.enabled = allowOutOfStock || stock >= 1;
            if (stock < 1)
                chip.subLabel = QStringLiteral("ໝົດ");
            else if (stock <= 5)
                chip.subLabel = QStringLiteral("ເຫຼືອ ") + quantityText(stock);
            chip.selected = selected && sameVariant(*chip.variant, *selected);
        }
        chips << chip;
    }
    return chips;
}

ChipGrid chipGrid(double availableWidth)
{
    ChipGrid grid;
    // A width of 320 gives 320 / 66 = 4.8, so 4 columns of (320 - 24) / 4 = 74. The lower bound of
    // 4 also keeps the division below away from zero. The gaps of 8 lie between columns, one fewer
    // than there are columns.
    grid.columns = std::clamp(static_cast<int>(std::floor(availableWidth / 66.0)), 4, 6);
    grid.cellWidth = (availableWidth - 8.0 * (grid.columns - 1)) / grid.columns;
    return grid;
}

VariantsSummary summarizeVariants(const QList<FormVariant> &variants)
{
    VariantsSummary s;
    s.count = static_cast<int>(variants.size());
    for (const FormVariant &v : variants) {
        // Stocks below 1 are counted as sold out and not added, so a negative stock cannot lower
        // the total: 3, 0.5 and -2 give a stock of 3 with 2 sold out.
        if (v.stock >= 1)
            s.stock += v.stock;
        else
            ++s.soldOut;
        const QString a = v.size.trimmed();
        const QString b = v.color.trimmed();
        if (!a.isEmpty() && !s.valuesA.contains(a))
            s.valuesA << a;
        if (!b.isEmpty() && !s.valuesB.contains(b))
            s.valuesB << b;
    }
    return s;
}

QString variantsCardTitle(const VariantsSummary &summary)
{
    return summary.count == 0 ? QStringLiteral("ຍັງບໍ່ມີແບບ")
                              : QStringLiteral("%1 ແບບ").arg(summary.count);
}

QString variantsCardStockLine(const VariantsSummary &summary)
{
    QString line = QStringLiteral("ສະຕັອກ ") + groupThousands(quantityText(summary.stock));
    if (summary.soldOut > 0)
        line += QStringLiteral(" · ໝົດ %1 ແບບ").arg(summary.soldOut);
    return line;
}

} // namespace core
