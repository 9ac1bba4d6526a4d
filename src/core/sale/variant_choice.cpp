/*
 * Keeps the picker's state as one index into two parallel lists: `_shown`, with stock reduced by
 * the cart's holdings, sets the limits, while `_product.variants` supplies the line. total reads
 * its amount from line, so both come from one calculation.
 */
#include "core/sale/variant_choice.h"

#include "core/sale/sale_route.h"

namespace core {

VariantChoice::VariantChoice(Product product, const Cart &cart, bool allowNegativeStock)
    : _product(std::move(product))
    , _shown(_product.variants)
    , _allowNegative(allowNegativeStock)
{
    for (ProductVariant &v : _shown)
        v.stock -= cart.heldVariantUnits(_product.id, v.label());
    // With nothing left of any variant `_chosen` stays 0, and canConfirm then refuses unless
    // selling below zero is allowed.
    for (qsizetype i = 0; i < _shown.size(); ++i) {
        if (_shown[i].stock > 0) {
            _chosen = i;
            break;
        }
    }
}

qint64 VariantChoice::left(qsizetype variant) const
{
    return variant >= 0 && variant < _shown.size() ? _shown[variant].stock : 0;
}

bool VariantChoice::canPick(qsizetype variant) const
{
    return variant >= 0 && variant < _shown.size() && (_allowNegative || left(variant) >= 1);
}

void VariantChoice::choose(qsizetype variant)
{
    if (!canPick(variant))
        return;
    _chosen = variant;
    // Moving from a quantity of 5 to a variant with 3 left lowers the quantity to 3.
    if (!_allowNegative && left(variant) < _quantity)
        _quantity = left(variant);
    if (_quantity < 1)
        _quantity = 1;
}

bool VariantChoice::canRaise() const
{
    return _allowNegative || _quantity < left(_chosen);
}

void VariantChoice::lower()
{
    if (canLower())
        --_quantity;
}

void VariantChoice::raise()
{
    if (canRaise())
        ++_quantity;
}

bool VariantChoice::canConfirm() const
{
    return !_shown.isEmpty() && (_allowNegative || left(_chosen) > 0);
}

base::Money VariantChoice::total(const QString &currency) const
{
    return line(currency).totalPrice;
}

CartItem VariantChoice::line(const QString &currency) const
{
    if (_product.variants.isEmpty())
        return {};
    return variantLine(_product, _product.variants[_chosen], currency, _quantity);
}

} // namespace core
