#pragma once

// The recipe block at the foot of the product dialogs. It marks the product as an ingredient
// (then only its counting unit is edited) or edits the recipe lines whose stock a sale takes.
// The dialog owns the flag, the unit text and the recipe list; the block writes into the list
// and the unit text it is pointed at and reports structural changes through the rebuild
// callback, after which the dialog passes the inputs again with setInputs. Quantity keystrokes
// replace their line silently. setInputs updates the cards in place and makes or drops cards
// only when lines come or go, so a field being typed in is never recreated. UI thread.

#include "core/catalogue/product.h"
#include "core/catalogue/recipe_line.h"

#include <QList>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace ui {

struct RecipeSectionInputs
{
    QList<core::Product> ingredients; // offered, in the order shown
    bool isIngredient = false;
    std::function<void()> rebuild;
    std::function<void(bool)> onIngredientChanged;
    QList<core::RecipeLine> *recipe = nullptr; // the dialog's; outlives the block
    bool twoSizes = false; // sold in M and L
    bool smallSize = false; // also sold in S
    QString *unit = nullptr; // the dialog's unit text; outlives the block
};

class RecipeCard;

class RecipeSection : public QWidget
{
    Q_OBJECT
public:
    explicit RecipeSection(RecipeSectionInputs inputs, QWidget *parent = nullptr);

    void setInputs(RecipeSectionInputs inputs);
    const RecipeSectionInputs &inputs() const { return _in; }

    // Callbacks of the cards.
    void replaceLine(int index, const core::RecipeLine &line, bool structural);
    void removeLine(int index);

private:
    void sync();
    void requestRebuild();

    RecipeSectionInputs _in;
    QCheckBox *_ingredientBox;
    QWidget *_unitPanel;
    QLineEdit *_unitField;
    QWidget *_recipePanel;
    QPushButton *_addButton;
    QLabel *_noIngredients;
    QVBoxLayout *_cardsLayout;
    QList<RecipeCard *> _cards;
};

RecipeSection *buildRecipeSection(RecipeSectionInputs inputs, QWidget *parent = nullptr);

} // namespace ui
