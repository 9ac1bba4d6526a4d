/*
 * Builds a dialog card that lists the low ingredients, one row each with name and remaining stock,
 * above a close button and an optional restock button. The constructor does all the work, and the
 * rows are not updated afterwards. Closing finishes with false, restocking with true followed by
 * the caller's callback.
 */
#include "ui/cart/low_ingredients_dialog.h"

#include "core/common/num_input.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/theme/material_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

LowIngredientsDialog::LowIngredientsDialog(
        const QList<LowIngredient> &items, std::function<void()> onRestock)
{
    setObjectName(u"lowIngredientsDialog"_s);
    setMaxCardWidth(320);
    kit::setRole(card(), u"dialogCard"_s);
    auto *column = new QVBoxLayout(card());
    column->setContentsMargins(18, 16, 18, 12);
    column->setSpacing(6);
    auto *title = new kit::LaoLabel(u"⚠️ ວັດຖຸດິບໃກ້ໝົດ"_s, kit::Tone::Title, card());
    kit::setRole(title, u"dialogTitle"_s);
    column->addWidget(title);
    for (int i = 0; i < items.size(); ++i) {
        const LowIngredient &item = items.at(i);
        auto *row = new QFrame(card());
        // The index goes into the object names, so the first item has lowIngredientRow0 and
        // lowIngredientStock0.
        row->setObjectName(u"lowIngredientRow%1"_s.arg(i));
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 2, 0, 2);
        auto *icon = new QLabel(materialGlyph(u"rice_bowl"_s), row);
        icon->setFont(materialFont(18));
        kit::setRole(icon, u"muted"_s);
        h->addWidget(icon);
        // Stretch 1 gives the name the spare width and pushes the stock text to the right edge.
        h->addWidget(new kit::LaoLabel(item.name, kit::Tone::Body, row), 1);
        QString stock = u"ເຫຼືອ "_s + core::quantityText(item.stock);
        // The space is added together with the unit, so an item without one ends at the number.
        if (!item.unit.isEmpty())
            stock += u' ' + item.unit;
        auto *stockLabel = new QLabel(stock, row);
        stockLabel->setObjectName(u"lowIngredientStock%1"_s.arg(i));
        // A stock of 0 or below takes the out style, 0.5 the low style.
        kit::setRole(stockLabel, item.isOut() ? u"stockOut"_s : u"stockLow"_s);
        h->addWidget(stockLabel);
        column->addWidget(row);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton *close = kit::makeButton(kit::ButtonKind::Text, u"ປິດ"_s, card());
    close->setObjectName(u"lowIngredientsClose"_s);
    buttons->addWidget(close);
    connect(close, &QPushButton::clicked, this, [this] { done(false); });
    // An empty callback gets no button, as calling an empty std::function throws.
    if (onRestock) {
        QPushButton *restock
                = kit::makeButton(kit::ButtonKind::Primary, u"ໄປເຕີມສະຕັອກ"_s, card());
        restock->setObjectName(u"lowIngredientsRestock"_s);
        buttons->addWidget(restock);
        // The lambda keeps its own copy of the callback, since the constructor's argument is gone
        // by the time of the click. The dialog is finished before the callback runs.
        connect(restock, &QPushButton::clicked, this, [this, onRestock] {
            done(true);
            onRestock();
        });
    }
    column->addLayout(buttons);
}

} // namespace ui

#include "moc_low_ingredients_dialog.cpp"
