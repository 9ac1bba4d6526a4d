/*
 * Picks the toppings that can be offered for a kind of sale, decides which ordered lines accept
 * them, and turns the picks into separate cart lines that carry the parent's product name and
 * category.
 */
#include "core/sale/add_on.h"

#include "core/money/shop_currency.h"
#include "core/sale/sale_route.h"

namespace core {

QList<Product> addOnChoices(const QList<Product> &products, const QString &kind)
{
    QList<Product> out;
    for (const Product &p : products)
        if (p.category == toppingCategory && !p.isIngredient && suitsKind(p, kind))
            out << p;
    return out;
}

bool canAddOnTo(const CartItem &line)
{
    // Both tests count: a topping sold by itself has an empty addOnTo but is still refused.
    return line.addOnTo.isEmpty() && line.product.category != toppingCategory;
}

QList<CartItem> addOnLines(const CartItem &line, const AddOnPick &pick, const QString &currency)
{
    QList<CartItem> out;
    for (const Product &p : pick.products) {
        Product product = p;
        if (product.image.startsWith(u"data:"))
            product.image.clear();
        // The price is read from p because product is moved from in this same call, and argument
        // order is unspecified.
        CartItem item(std::move(product), QStringLiteral("Normal"), QString(), {}, pick.qty,
                shopMoney(p.priceM.toDouble(), currency).times(double(pick.qty)));
        item.note = pick.note.trimmed();
        item.addOnTo = line.product.name;
        item.addOnCat = line.product.category;
        out << item;
    }
    return out;
}

} // namespace core
