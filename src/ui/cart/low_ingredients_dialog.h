#pragma once

// The low-ingredient warning: one row per ingredient at or below its threshold, its stock in
// orange while above 0 and red at 0 or below, and the way to the ingredient screen. The list
// is the one the warning button was built with. Keys: lowIngredientsDialog,
// lowIngredientRow<N>, lowIngredientStock<N>, lowIngredientsClose, lowIngredientsRestock.

#include "ui/cart/counter_model.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <functional>

namespace ui {

class LowIngredientsDialog : public ModalDialog
{
    Q_OBJECT
public:
    // Without `onRestock` there is no "ໄປເຕີມສະຕັອກ".
    LowIngredientsDialog(const QList<LowIngredient> &items, std::function<void()> onRestock);
};

} // namespace ui
