/*
 * Holds a saved sale's lines, payment method and discount text while they are corrected, and
 * filters the products that may be added. Edits touch the copies made by the constructor; totals
 * and the discount are worked out afresh on each call, and corrected() joins them into a new
 * order.
 */
#include "core/checkout/order_edit.h"

#include "core/common/num_input.h"
#include "core/money/shop_currency.h"

#include <QLocale>

#include <algorithm>

namespace core {

OrderEdit::OrderEdit(const Order &order)
    : _order(order)
    , _method(order.paymentMethod)
    , _discountText(discountFieldText(order.discount))
{
    // Copies through the stored form, so nothing of the order's own lines is shared.
    for (const CartItem &line : order.items)
        _items << CartItem::fromJson(line.toJson(), order.finalAmount.currency());
}

QString OrderEdit::discountFieldText(const base::Money &discount)
{
    QString text = QString::number(discount.toDouble(), 'f', QLocale::FloatingPointShortest);
    if (!text.contains(u'.'))
        text += QStringLiteral(".0");
    return groupThousands(text);
}

base::Money OrderEdit::discount() const
{
    return shopMoney(tryParseDouble(_discountText).value_or(0), _order.finalAmount.currency());
}

// The check is on the resulting quantity: from 2, a change of -1 gives 1, while -2 is refused and
// leaves the line at 2.
bool OrderEdit::updateQuantity(int index, int change)
{
    if (index < 0 || index >= _items.size())
        return false;
    const qint64 next = _items[index].quantity + change;
    if (next <= 0)
        return false; // the delete button removes a line
    _items[index].setQuantity(next);
    return true;
}

void OrderEdit::removeItem(int index)
{
    if (index >= 0 && index < _items.size())
        _items.removeAt(index);
}

base::Money OrderEdit::totalAmount() const
{
    base::Money sum;
    for (const CartItem &line : _items)
        sum += line.totalPrice;
    return sum;
}

Order OrderEdit::corrected() const
{
    const base::Money total = totalAmount();
    const base::Money off = discount();
    Order::Changes changes;
    changes.paymentMethod = _method;
    changes.discount = off;
    // With a total of 100 and a discount of 150 the amount due is 0, while the discount is stored
    // as 150; newTotal() would give -50.
    changes.finalAmount = (total - off).atLeastZero();
    changes.totalAmount = total;
    changes.items = _items;
    return _order.copyWith(changes);
}

QList<Product> addableProducts(const QList<Product> &products)
{
    QList<Product> out;
    for (const Product &p : products)
        if (p.category != QStringLiteral("Topping") && !p.isIngredient)
            out << p;
    return out;
}

QList<Product> matchingProducts(const QList<Product> &products, const QString &search)
{
    const QString q = search.trimmed().toLower();
    if (q.isEmpty())
        return products;
    QList<Product> out;
    for (const Product &p : products)
        if (p.name.toLower().contains(q) || p.barcode.toLower().contains(q))
            out << p;
    return out;
}

} // namespace core
