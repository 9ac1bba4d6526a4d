#pragma once

// Add-ons: toppings ordered on top of a line already ordered (an extra egg on a plate), sold as
// lines of their own that name the product they belong to. Stateless; any thread.

#include "core/catalogue/product.h"
#include "core/sale/cart_item.h"

#include <QList>
#include <QString>

namespace core {

// What the add-on sheet hands back: the picked add-ons in the order offered, the number of
// plates (1 to 99) and the note as typed.
struct AddOnPick
{
    QList<Product> products;
    qint64 qty = 1;
    QString note;
};

// The products of category "Topping", not ingredients, that suit `kind`; in the given order.
// Availability and stock are not looked at.
QList<Product> addOnChoices(const QList<Product> &products, const QString &kind);

// Whether a line takes add-ons: not an add-on itself and not a topping.
bool canAddOnTo(const CartItem &line);

// One line per picked add-on: `qty` of it at priceM each, the note trimmed, linked to the
// parent line's product by name and category. An inline ("data:") picture is dropped from
// the line's copy of the product.
QList<CartItem> addOnLines(const CartItem &line, const AddOnPick &pick, const QString &currency);

} // namespace core
