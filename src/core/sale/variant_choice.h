#pragma once

// The variant picker's choice: which variant, how many, and what stock allows. A variant's
// stock counts what the cart already holds of it, so repeated picks of a variant with 3 in
// stock stop at 3 while selling below zero is not allowed. Value type; event-loop thread.

#include "core/catalogue/product.h"
#include "core/sale/cart.h"
#include "core/sale/cart_item.h"

#include <QList>

namespace core {

class VariantChoice
{
public:
    // Chooses the first variant with stock left, else the first variant; quantity 1.
    VariantChoice(Product product, const Cart &cart, bool allowNegativeStock);

    const Product &product() const { return _product; }
    // The variants with what is left of each (stock less the cart's pieces of it), for the
    // tiles and the two-axis chooser.
    const QList<ProductVariant> &shownVariants() const { return _shown; }
    qsizetype chosen() const { return _chosen; }
    qint64 quantity() const { return _quantity; }

    // A variant with nothing left is picked only when selling below zero is allowed.
    bool canPick(qsizetype variant) const;
    // Picks the variant (unless it cannot be picked) and brings the quantity within its stock.
    void choose(qsizetype variant);
    bool canLower() const { return _quantity >= 2; }
    bool canRaise() const;
    void lower();
    void raise();
    bool canConfirm() const;
    // The chosen variant's price (priceM when 0) times the quantity.
    base::Money total(const QString &currency) const;
    CartItem line(const QString &currency) const;

private:
    qint64 left(qsizetype variant) const;

    Product _product;
    QList<ProductVariant> _shown;
    bool _allowNegative = false;
    qsizetype _chosen = 0;
    qint64 _quantity = 1;
};

} // namespace core
