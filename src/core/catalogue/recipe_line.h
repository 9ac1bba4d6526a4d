#pragma once

// An ingredient taken from stock when one unit of a product is sold. Value type.

#include "base/json.h"

#include <QString>

namespace core {

struct RecipeLine
{
    QString ingredientId;
    QString ingredientName;
    double qty = 1; // per unit sold (size M, or any size without a size quantity)
    double qtyL = 0; // 0 means qty
    double qtyS = 0; // 0 means qty
    QString sizeScope = QStringLiteral("both"); // "both", or the one size code it applies to

    RecipeLine() = default;
    RecipeLine(QString ingredientId, QString ingredientName, double qty, double qtyL, double qtyS,
            QString sizeScope)
        : ingredientId(std::move(ingredientId))
        , ingredientName(std::move(ingredientName))
        , qty(qty)
        , qtyL(qtyL)
        , qtyS(qtyS)
        , sizeScope(std::move(sizeScope))
    { }

    // The quantity used for one unit sold in `size`; "Normal" and empty count as "M".
    double qtyForSize(const QString &size) const;

    static RecipeLine fromJson(const base::Json &map);
    base::Json toJson() const;
};

} // namespace core
