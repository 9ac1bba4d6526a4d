/*
 * Keeps the chosen unit index and the quantity, and derives the total, the button text and the
 * cart line from them on demand.
 */
#include "ui/entry/unit_choice.h"

#include "core/sale/sale_route.h"

namespace ui {

void UnitChoice::choose(qsizetype unit)
{
    // An index outside the list is ignored and the earlier choice stays.
    if (unit >= 0 && unit < _product.units.size())
        _chosen = unit;
}

void UnitChoice::lower()
{
    if (canLower())
        --_quantity;
}

base::Money UnitChoice::total() const
{
    // Taken from the cart line itself, so the total shown and the total sold cannot differ.
    return line().totalPrice;
}

QString UnitChoice::confirmText() const
{
    const QString name = _product.units.isEmpty() ? QString() : _product.units[_chosen].name;
    return QStringLiteral("ຢືນຢັນ · ເພີ່ມລົງກະຕ່າ (%1 %2)").arg(_quantity).arg(name);
}

core::CartItem UnitChoice::line() const
{
    if (_product.units.isEmpty())
        return {};
    return core::unitLine(_product, _product.units[_chosen], _currency, _quantity);
}

} // namespace ui
