/*
 * Shows a product's pack units as rows and turns the chosen one into a cart line. Clicks on rows
 * and on the stepper change only the UnitChoice, and refresh() then repaints everything from it,
 * so no widget holds state of its own. Confirming closes the dialog before the line goes to the
 * add callback.
 */
#include "ui/entry/unit_picker.h"

#include "core/common/num_input.h"
#include "core/catalogue/product_labels.h"
#include "core/money/shop_currency.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/style_role.h"
#include "ui/cart/picker_parts.h"
#include "ui/cart/qty_stepper.h"
#include "ui/kit/theme/material_icons.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace ui {

UnitPicker::UnitPicker(
        core::Product product, QString currency, std::function<bool(const core::CartItem &)> add)
    : _choice(std::move(product), std::move(currency))
    , _add(std::move(add))
{
    setObjectName(u"unitPicker"_s);
    setMaxCardWidth(440);
    kit::setRole(card(), u"dialogCard"_s);
    const core::Product &p = _choice.product();
    auto *column = new QVBoxLayout(card());
    column->setContentsMargins(18, 16, 18, 14);
    column->setSpacing(8);
    column->addWidget(makePickerHeader(p, u"inventory_2"_s,
            p.trackStock ? u"ເລືອກໜ່ວຍຂາຍ · ສະຕັອກ "_s + core::quantityText(p.stock)
                         : u"ເລືອກໜ່ວຍຂາຍ"_s,
            card()));
    for (qsizetype i = 0; i < p.units.size(); ++i) {
        const core::ProductUnit &u = p.units[i];
        auto *row = new ChoiceTile(Qt::Horizontal, card());
        row->setObjectName(u"unitRow%1"_s.arg(i));
        QLabel *mark = row->addLabel(QString(), u"accent"_s);
        mark->setFont(materialFont(22));
        // Marks and rows are appended in the same pass, so one index serves both lists and the
        // product's units.
        _marks.append(mark);
        QString name = u.name;
        // The content in base units is shown only for real packs: a unit with qty 6 gets a second
        // line "= 6 ໜ່ວຍຖານ", a unit with qty 1 gets none.
        if (u.qty > 1)
            name += u"\n= "_s + QString::number(u.qty) + u" ໜ່ວຍຖານ"_s;
        row->addLabel(name, u"strong"_s, 1);
        row->addLabel(
                core::productAmountText(p, core::shopMoney(u.price.toDouble(), _choice.currency())),
                u"accent"_s);
        connect(row, &QPushButton::clicked, this, [this, i] {
            _choice.choose(i);
            refresh();
        });
        _rows.append(row);
        column->addWidget(row);
    }

    const PickerFooter foot = addPickerFooter(column, card(), u"unit"_s);
    _stepper = foot.stepper;
    _total = foot.total;
    _confirm = foot.confirm;
    QPushButton *cancel = foot.cancel;

    connect(_stepper, &QtyStepper::lowerPressed, this, [this] {
        _choice.lower();
        refresh();
    });
    connect(_stepper, &QtyStepper::raisePressed, this, [this] {
        _choice.raise();
        refresh();
    });
    // The line and the callback are copied to locals before done(), so the add step does not touch
    // the picker once it has closed. The callback's result is not used here.
    connect(_confirm, &QPushButton::clicked, this, [this] {
        const core::CartItem line = _choice.line();
        auto add = _add;
        done(true);
        if (add)
            add(line);
    });
    connect(cancel, &QPushButton::clicked, this, [this] { done(false); });
    // Marks, total and confirm text have no content until this first pass.
    refresh();
}

// Must run after each change to _choice, as nothing else updates the widgets.
void UnitPicker::refresh()
{
    for (qsizetype i = 0; i < _rows.size(); ++i) {
        const bool chosen = i == _choice.chosen();
        _rows[i]->setChosen(chosen);
        _marks[i]->setText(materialGlyph(chosen ? u"check_circle"_s
                                                : u"radio_button_unchecked"_s));
    }
    // Raising is enabled at any quantity; lowering needs at least 2.
    _stepper->setState(_choice.quantity(), _choice.canLower(), true);
    _total->setText(core::productAmountText(_choice.product(), _choice.total()));
    _confirm->setText(buttonText(_choice.confirmText()));
    // With no units the choice yields a default cart line, which must not reach the cart.
    _confirm->setEnabled(!_choice.product().units.isEmpty());
}

} // namespace ui

#include "moc_unit_picker.cpp"
