#pragma once

// The rules of the recipe block of the product dialogs: how a quantity is written and read
// back, the unit words offered for an ingredient, the size scopes a line may take and the
// stock line shown under it. The ingredient screen of the back office writes quantities the
// same way. Stateless; any thread.

#include "core/catalogue/product.h"
#include "core/catalogue/recipe_line.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace core {

// A whole number as an integer ("2", and "0" for minus zero too); anything else as the
// shortest decimal text that reads back as the same number ("0.25", "1.5").
QString fmtQty(double qty);

// The counting units offered as chips for an ingredient, in the order shown.
const QStringList &recipeUnitSuggestions();

// One entry of a line's size-scope drop-down.
struct RecipeScopeOption
{
    QString label;
    QString value;
};

// "ທຸກໄຊ", then "ສະເພາະ S" (only for products also sold in S), "ສະເພາະ M", "ສະເພາະ L".
QList<RecipeScopeOption> recipeScopeOptions(bool smallSize);

// A quantity field's text read with its thousands separators removed; `fallback` when it is
// empty or no number.
double recipeQtyFromText(const QString &text, double fallback);

// The first ingredient with `id`, or null.
const Product *findIngredient(const QList<Product> &ingredients, const QString &id);

// "${unit}  ·  ຄົງເຫຼືອ ${stock}" of the line's ingredient; an empty unit and stock 0 when the
// ingredient is no longer offered.
QString recipeStockText(const QList<Product> &ingredients, const QString &ingredientId);

// The line "ເພີ່ມ" appends: that ingredient, one portion, the same for every size.
RecipeLine newRecipeLine(const Product &ingredient);

} // namespace core
