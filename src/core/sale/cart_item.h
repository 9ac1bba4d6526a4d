#pragma once

// One line of a cart, a held bill, a table round or a saved sale, carrying its product and
// toppings whole. Only quantity and totalPrice change once a line exists, and they change
// together through setQuantity(). Carts decide whether two lines are alike by their signature
// (line_merge.h), never by comparing lines. Value type; any thread.

#include "base/json.h"
#include "core/catalogue/product.h"

#include <QList>
#include <QString>

namespace core {

struct CartItem
{
    Product product;
    QString size; // "S"/"M"/"L", "Normal", a pack unit's name or a variant's label
    QString ice; // the drink's ice choice; empty for other lines
    QString note; // free text for the kitchen
    QList<Product> toppings;
    qint64 quantity = 1;
    double totalPrice = 0; // unit price (toppings included) times quantity
    qint64 unitQty = 1; // stock units one sold unit takes
    QString variantLabel;
    QString imei; // serial number of a sold serial unit
    qint64 warrantyMonths = 0;
    QString sizeLabel; // the shop's name of the size when it differs from the code
    QString addOnTo; // an add-on line: the name of the product it belongs to
    QString addOnCat; // an add-on line: that product's category

    CartItem() = default;
    CartItem(Product product, QString size, QString ice, QList<Product> toppings, qint64 quantity,
            double totalPrice)
        : product(std::move(product))
        , size(std::move(size))
        , ice(std::move(ice))
        , toppings(std::move(toppings))
        , quantity(quantity)
        , totalPrice(totalPrice)
    { }

    // totalPrice / quantity; the total itself when quantity is below 1.
    double unitPrice() const { return quantity < 1 ? totalPrice : totalPrice / double(quantity); }
    // Sets the quantity and the total at the current unit price.
    void setQuantity(qint64 newQuantity);
    // The size as shown to people (category_kind's sizeDisplayText).
    QString sizeText() const;

    // Reads a stored line; DecodeError when product, size, ice, toppings, quantity or
    // totalPrice is missing or a value has the wrong kind.
    static CartItem fromJson(const base::Json &map);
    base::Json toJson() const;
};

} // namespace core
