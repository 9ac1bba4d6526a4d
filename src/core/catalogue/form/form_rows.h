#pragma once

// The pack units and variants of a product while its form is open. Their prices are figures
// in the product's price currency (which may be baht with satang), not yet money: the form
// turns them into kip money once, where it saves the product. Value types.

#include "core/money/unit_cost.h"
#include "local_core/local_product.h"

#include <QString>

namespace core {

struct FormUnit
{
    QString name;
    UnitCost price;
    qint64 qty = 1; // stock units one such unit holds
    QString barcode;

    FormUnit() = default;
    FormUnit(QString name, UnitCost price, qint64 qty, QString barcode)
        : name(std::move(name))
        , price(price)
        , qty(qty)
        , barcode(std::move(barcode))
    { }

    friend bool operator==(const FormUnit &, const FormUnit &) = default;
};

struct FormVariant
{
    QString size; // value on the first axis
    QString color; // value on the second axis
    double stock = 0;
    QString barcode;
    UnitCost price; // 0 means the product's main price
    UnitCost wholesale; // 0 when none

    FormVariant() = default;
    FormVariant(QString size, QString color, double stock, QString barcode, UnitCost price,
            UnitCost wholesale)
        : size(std::move(size))
        , color(std::move(color))
        , stock(stock)
        , barcode(std::move(barcode))
        , price(price)
        , wholesale(wholesale)
    { }

    // The non-blank axis values, joined with " · ".
    QString label() const { return local_core::variantLabelOf(size, color); }

    friend bool operator==(const FormVariant &, const FormVariant &) = default;
};

} // namespace core
