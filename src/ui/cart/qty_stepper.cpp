/*
 * Lays out a minus button, a number and a plus button and passes the presses on as signals. It
 * stores no quantity: a press changes nothing on screen until the owner answers with setState(),
 * as OrderDialog does from its refresh().
 */
#include "ui/cart/qty_stepper.h"

#include "ui/kit/theme/style_role.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace ui {

// Until the first setState() the number is blank and both buttons are enabled, so the owner should
// call it once after building.
QtyStepper::QtyStepper(const Keys &keys, QWidget *parent)
    : QWidget(parent)
    , _minus(new QPushButton(this))
    , _qty(new QLabel(this))
    , _plus(new QPushButton(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    _minus->setObjectName(keys.minus);
    _minus->setIcon(materialIcon(u"remove"_s, AppColors::textMuted()));
    _plus->setObjectName(keys.plus);
    _plus->setIcon(materialIcon(u"add"_s, AppColors::textMuted()));
    for (QPushButton *b : {_minus, _plus}) {
        kit::setRole(b, u"qtyButton"_s);
        b->setFixedSize(40, 40);
    }
    _qty->setObjectName(keys.qty);
    kit::setRole(_qty, u"cartTotal"_s);
    _qty->setAlignment(Qt::AlignCenter);
    _qty->setMinimumWidth(44);
    row->addWidget(_minus);
    row->addWidget(_qty);
    row->addWidget(_plus);
    connect(_minus, &QPushButton::clicked, this, &QtyStepper::lowerPressed);
    connect(_plus, &QPushButton::clicked, this, &QtyStepper::raisePressed);
}

// Shows the values as given, without clamping, and emits nothing, so it can be called from a
// handler of lowerPressed or raisePressed.
void QtyStepper::setState(qint64 quantity, bool canLower, bool canRaise)
{
    _qty->setText(QString::number(quantity));
    _minus->setEnabled(canLower);
    _plus->setEnabled(canRaise);
}

} // namespace ui

#include "moc_qty_stepper.cpp"
