#pragma once

// One variant of a product on up to two axes (size and colour by default; the product names
// its axes). When a product has variants its stock is held per variant. Value type.

#include "base/json.h"
#include "base/money.h"

#include <QString>

namespace core {

struct ProductVariant
{
    QString size; // value on the first axis
    QString color; // value on the second axis
    double stock = 0;
    QString barcode;
    base::Money price; // in the shop's currency; zero means the product's priceM
    base::Money wholesale; // in the shop's currency; zero when none

    ProductVariant() = default;
    ProductVariant(QString size, QString color, double stock, QString barcode, base::Money price,
            base::Money wholesale)
        : size(std::move(size))
        , color(std::move(color))
        , stock(stock)
        , barcode(std::move(barcode))
        , price(std::move(price))
        , wholesale(std::move(wholesale))
    { }

    // The non-blank axis values as stored, joined with " · ".
    QString label() const;

    // Reads a stored variant map, its prices as money in `currency` (the shop's).
    static ProductVariant fromJson(const base::Json &map, const QString &currency);
    base::Json toJson() const;
};

} // namespace core
