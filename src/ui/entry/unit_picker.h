#pragma once

// The unit picker: a product sold in pack sizes (a can, a pack of 6, a case of 24). One row
// per unit with its price, the quantity, the total and the confirm button that closes the
// dialog and hands the line to the cart. Logic in UnitChoice. Keys: unitPicker, unitRow<i>,
// unitMinus, unitQty, unitPlus, unitTotal, unitConfirm, unitCancel.

#include "core/sale/cart_item.h"
#include "ui/entry/unit_choice.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <QList>

#include <functional>

class QLabel;
class QPushButton;

namespace ui {

class ChoiceTile;
class QtyStepper;

class UnitPicker : public ModalDialog
{
    Q_OBJECT
public:
    // `add` is the cart's add operation (it applies the stock gate); prices are in `currency`.
    UnitPicker(core::Product product, QString currency,
            std::function<bool(const core::CartItem &)> add);

    const UnitChoice &choice() const { return _choice; }

private:
    void refresh();

    UnitChoice _choice;
    std::function<bool(const core::CartItem &)> _add;
    QList<ChoiceTile *> _rows;
    QList<QLabel *> _marks;
    QtyStepper *_stepper;
    QLabel *_total;
    QPushButton *_confirm;
};

} // namespace ui
