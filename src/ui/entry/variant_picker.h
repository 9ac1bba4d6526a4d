#pragma once

// The variant picker: a product in sizes and colours. Tiles (or, for a product with two
// axes, the two-axis chooser) show each variant's price and what is left of it; a variant with
// nothing left is dimmed and cannot be picked unless selling below zero is allowed. The rules
// are core::VariantChoice's. Keys: variantPicker, variantTile<i>, variantTileStock<i>,
// variantDot<i>, variantAxes, variantMinus, variantQty, variantPlus, variantTotal,
// variantConfirm, variantCancel.

#include "core/sale/cart.h"
#include "core/sale/variant_choice.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <QColor>
#include <QList>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace ui {

class ChoiceTile;
class QtyStepper;

// The dot colour of a variant colour name (trimmed, lower-cased; Lao or English); none for a
// name the table does not know.
std::optional<QColor> variantDotColor(const QString &colorName);

class VariantPicker : public ModalDialog
{
    Q_OBJECT
public:
    // Opacity of a tile that cannot be picked.
    static constexpr double dimmedOpacity = 0.45;

    // Prices are in `currency`, the shop's base currency.
    VariantPicker(core::Product product, const core::Cart &cart, bool allowNegativeStock,
            QString currency, std::function<bool(const core::CartItem &)> add);

    const core::VariantChoice &choice() const { return _choice; }

private:
    void buildChoices();
    void refresh();

    core::VariantChoice _choice;
    QString _currency;
    bool _allowNegative;
    std::function<bool(const core::CartItem &)> _add;
    QWidget *_choiceArea;
    QVBoxLayout *_choiceLayout;
    QWidget *_axisPicker = nullptr;
    QList<ChoiceTile *> _tiles;
    QtyStepper *_stepper;
    QLabel *_total;
    QPushButton *_confirm;
};

} // namespace ui
