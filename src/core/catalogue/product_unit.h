#pragma once

// A pack unit a product can also be sold in, such as a box of twelve. Value type.

#include "base/json.h"

#include <QString>

namespace core {

struct ProductUnit
{
    QString name;
    double price = 0;
    qint64 qty = 1; // stock units one such unit holds
    QString barcode;

    ProductUnit() = default;
    ProductUnit(QString name, double price, qint64 qty, QString barcode)
        : name(std::move(name))
        , price(price)
        , qty(qty)
        , barcode(std::move(barcode))
    { }

    static ProductUnit fromJson(const base::Json &map);
    base::Json toJson() const;
};

} // namespace core
