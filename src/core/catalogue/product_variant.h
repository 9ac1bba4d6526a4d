#pragma once

// One variant of a product on up to two axes (size and colour by default; the product names
// its axes). When a product has variants its stock is held per variant. Value type.

#include "base/json.h"

#include <QString>

namespace core {

struct ProductVariant
{
    QString size; // value on the first axis
    QString color; // value on the second axis
    double stock = 0;
    QString barcode;
    double price = 0; // 0 means the product's priceM
    double wholesale = 0; // 0 when none

    ProductVariant() = default;
    ProductVariant(QString size, QString color, double stock, QString barcode, double price,
            double wholesale)
        : size(std::move(size))
        , color(std::move(color))
        , stock(stock)
        , barcode(std::move(barcode))
        , price(price)
        , wholesale(wholesale)
    { }

    // The non-blank axis values as stored, joined with " · ".
    QString label() const;

    static ProductVariant fromJson(const base::Json &map);
    base::Json toJson() const;
};

} // namespace core
