#pragma once

// The correction of a saved sale before it is stored again: copies of its lines with their
// quantities changed, lines removed or added, the payment method and the discount as typed.
// A quantity change keeps the line's unit price (totalPrice / quantity), as the cart does, so
// a variant's, a pack unit's, a wholesale or a typed price survives the edit. The order
// itself is never changed; corrected() makes the changed copy. Value type; any thread.

#include "core/catalogue/product.h"
#include "core/sale/order.h"

#include <QList>
#include <QString>

namespace core {

class OrderEdit
{
public:
    explicit OrderEdit(const Order &order);
    // The currency of the order's amounts, the shop's base currency.
    const QString &currency() const { return _order.finalAmount.currency(); }

    const QString &method() const { return _method; }
    void setMethod(const QString &method) { _method = method; }

    // The discount field: starts as the order's discount in its shortest decimal text, with
    // at least one fraction digit, grouped ("5,000.0", "0.0").
    const QString &discountText() const { return _discountText; }
    void setDiscountText(const QString &text) { _discountText = text; }
    static QString discountFieldText(const base::Money &discount);
    // The field as money, rounded once to the shop currency's unit; 0 for a text that is none.
    base::Money discount() const;

    const QList<CartItem> &items() const { return _items; }
    // Raises or lowers a line by `change`; false (nothing changes) when it would reach 0.
    bool updateQuantity(int index, int change);
    void removeItem(int index);
    void addLine(const CartItem &line) { _items << line; }

    // The sum of the lines.
    base::Money totalAmount() const;
    // The total less the discount, below 0 when the discount is larger.
    base::Money newTotal() const { return totalAmount() - discount(); }

    // The order with the method, the discount, the lines and their totals replaced; the
    // amount due never goes below 0.
    Order corrected() const;

private:
    Order _order;
    QString _method;
    QString _discountText;
    QList<CartItem> _items;
};

// The products a correction may add: neither toppings nor ingredients.
QList<Product> addableProducts(const QList<Product> &products);
// Those of `products` whose name or barcode holds the search text, ignoring case and the
// blanks around it; all of them for a blank text.
QList<Product> matchingProducts(const QList<Product> &products, const QString &search);

} // namespace core
