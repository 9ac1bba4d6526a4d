#pragma once

// The product options dialog: size, spiciness, ice, toppings, a note and the quantity of one
// line, with the line total kept current. The sections shown are numbered from 1 among
// themselves. Confirming hands the finished line to `onAdd` once and closes; closing any
// other way hands nothing. Choices and the line are core::OrderOptions'.
// Keys: orderDialog, orderClose, orderSection<n> (the n-th shown section's title),
// orderSize<code>, orderSpicy<i>, orderIce<i>, orderTopping<i>, orderNote, orderMinus,
// orderQty, orderPlus, orderTotal, orderConfirm, orderScroll (the choices, scrolling on a low
// window between the fixed title and the fixed quantity and confirm rows; Enter confirms).

#include "core/sale/order_options.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <QList>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {

class QtyStepper;

class OrderDialog : public ModalDialog
{
    Q_OBJECT
public:
    OrderDialog(core::Product product, const QList<core::Product> &toppingChoices,
            std::function<void(const core::CartItem &)> onAdd, std::optional<QString> categoryKind,
            core::TextMap sizeNames, QString currency);

    const core::OrderOptions &options() const { return _options; }

protected:
    int cardHeightForWidth(int width) const override;

private:
    void refresh();

    core::OrderOptions _options;
    QString _currency; // the shop's base currency
    std::function<void(const core::CartItem &)> _onAdd;
    QList<QPushButton *> _sizeChips;
    QList<QPushButton *> _spicyChips;
    QList<QPushButton *> _iceChips;
    QList<QPushButton *> _toppingTiles;
    QLineEdit *_note;
    QtyStepper *_stepper;
    QLabel *_total;
};

} // namespace ui
