#pragma once

// The unit picker's choice: which pack unit and how many of it. The first unit is chosen when
// the picker opens; the quantity starts at 1 and has no upper limit (the cart's stock gate
// judges the line). Value type; event-loop thread.

#include "core/catalogue/product.h"
#include "core/sale/cart_item.h"

namespace ui {

class UnitChoice
{
public:
    // Prices are in `currency`, the shop's base currency.
    UnitChoice(core::Product product, QString currency)
        : _product(std::move(product))
        , _currency(std::move(currency))
    { }

    const core::Product &product() const { return _product; }
    const QString &currency() const { return _currency; }
    qsizetype chosen() const { return _chosen; }
    void choose(qsizetype unit);
    qint64 quantity() const { return _quantity; }
    bool canLower() const { return _quantity >= 2; }
    void lower();
    void raise() { ++_quantity; }
    // The chosen unit's price times the quantity.
    base::Money total() const;
    // "ຢືນຢັນ · ເພີ່ມລົງກະຕ່າ (3 Pack)".
    QString confirmText() const;
    core::CartItem line() const;

private:
    core::Product _product;
    QString _currency;
    qsizetype _chosen = 0;
    qint64 _quantity = 1;
};

} // namespace ui
