#pragma once

// One line of a cart, a held bill, a table round or a saved sale, carrying its product and
// toppings whole. Only quantity and totalPrice change once a line exists, and they change
// together through setQuantity(). Carts decide whether two lines are alike by their signature
// (line_merge.h), never by comparing lines. The total is money in the shop's base currency
// (ShopCurrency), made once, rounded to its unit, by whoever makes the line from a price; the
// stored map keeps it as the plain number it always was. Value type; any thread once made
// (reading a line takes the shop currency as a parameter).

#include "base/json.h"
#include "base/money.h"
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
    base::Money totalPrice; // unit price (toppings included) times quantity
    qint64 unitQty = 1; // stock units one sold unit takes
    QString variantLabel;
    QString imei; // serial number of a sold serial unit
    qint64 warrantyMonths = 0;
    QString sizeLabel; // the shop's name of the size when it differs from the code
    QString addOnTo; // an add-on line: the name of the product it belongs to
    QString addOnCat; // an add-on line: that product's category

    CartItem() = default;
    CartItem(Product product, QString size, QString ice, QList<Product> toppings, qint64 quantity,
            base::Money totalPrice)
        : product(std::move(product))
        , size(std::move(size))
        , ice(std::move(ice))
        , toppings(std::move(toppings))
        , quantity(quantity)
        , totalPrice(std::move(totalPrice))
    { }

    // totalPrice / quantity, rounded to the unit; the total itself when quantity is below 1.
    base::Money unitPrice() const;
    // Sets the quantity and scales the total to it, rounded once: a whole unit price stays
    // exact, and so does the total of a line whose unit price has a fraction.
    void setQuantity(qint64 newQuantity);
    // The size as shown to people (category_kind's sizeDisplayText).
    QString sizeText() const;

    // Reads a stored line; DecodeError when product, size, ice, toppings, quantity or
    // totalPrice is missing or a value has the wrong kind. totalPrice is read in `currency`,
    // a fraction below its unit (older lines kept 9005.4) rounded half away from
    // zero, so the line adds up exactly with the others.
    static CartItem fromJson(const base::Json &map, const QString &currency);
    base::Json toJson() const;
};

} // namespace core
