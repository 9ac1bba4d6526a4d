#pragma once

// Rules of the counter's two-axis variant picker and of the variants card of the product
// dialogs. Stateless; any thread.

#include "core/catalogue/form/form_rows.h"
#include "core/catalogue/product_variant.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace core {

// The first variant whose size, trimmed and in lower case, is `a` trimmed and in lower case.
std::optional<ProductVariant> firstOfA(const QList<ProductVariant> &variants, const QString &a);

// The variant a tap on the first-axis value `a` selects: the current colour if in stock, else
// the first of `a` in stock; when selling without stock is allowed, then the pair with the
// current colour, then the first of `a`. None: the tap does nothing.
std::optional<ProductVariant> variantForTapOnA(const QList<ProductVariant> &variants,
        const QString &a, const std::optional<ProductVariant> &selected, bool allowOutOfStock);

// One chip of the second axis.
struct AxisBChip
{
    QString value;
    std::optional<ProductVariant> variant;
    bool enabled = false;
    QString subLabel; // "ໝົດ", "ເຫຼືອ n" or empty
    bool selected = false;
};
// The second-axis values of the selected first value (all when none is selected).
QList<AxisBChip> axisBChips(const QList<ProductVariant> &variants,
        const std::optional<ProductVariant> &selected, bool allowOutOfStock);

bool sameVariant(const ProductVariant &x, const ProductVariant &y);

// The grid of second-axis chips: whole 66-point columns held to 4..6, 8 points apart.
struct ChipGrid
{
    int columns = 4;
    double cellWidth = 0;
};
ChipGrid chipGrid(double availableWidth);

// What the variants card shows of a list.
struct VariantsSummary
{
    int count = 0;
    qint64 stock = 0; // stocks of 1 or more
    int soldOut = 0; // stock below 1
    QStringList valuesA; // distinct trimmed sizes, first seen first
    QStringList valuesB; // distinct trimmed colours
};
VariantsSummary summarizeVariants(const QList<FormVariant> &variants);
// "ຍັງບໍ່ມີແບບ" or "${n} ແບບ"; the stock line "ສະຕັອກ ${total}[ · ໝົດ ${k} ແບບ]".
QString variantsCardTitle(const VariantsSummary &summary);
QString variantsCardStockLine(const VariantsSummary &summary);

} // namespace core
