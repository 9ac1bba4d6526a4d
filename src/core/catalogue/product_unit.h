#pragma once

// A pack unit a product can also be sold in, such as a box of twelve. Value type.

#include "base/json.h"
#include "base/money.h"

#include <QString>

namespace core {

struct ProductUnit
{
    QString name;
    base::Money price; // per such unit, in the shop's currency
    qint64 qty = 1; // stock units one such unit holds
    QString barcode;

    ProductUnit() = default;
    ProductUnit(QString name, base::Money price, qint64 qty, QString barcode)
        : name(std::move(name))
        , price(std::move(price))
        , qty(qty)
        , barcode(std::move(barcode))
    { }

    // Reads a stored unit map, its price as money in `currency` (the shop's).
    static ProductUnit fromJson(const base::Json &map, const QString &currency);
    base::Json toJson() const;
};

} // namespace core
