#pragma once

// The rules of the kitchen's ingredients: which products are ingredients and menus, how many
// menus use each ingredient, when one is low, what a receipt adds and costs, what sales used
// in a period, and the ingredient cost of one portion of a menu. Pure; any thread.

#include "base/json.h"
#include "core/catalogue/product.h"

#include <QHash>
#include <QList>
#include <QString>

#include <vector>

namespace core {

// The products flagged as ingredients, by name in code-unit order.
QList<Product> ingredientsOf(const QList<Product> &products);
// Ingredient id -> how many menus (products with a recipe) use it; a menu counts once however
// many of its lines name the ingredient. One pass over the menus.
QHash<QString, int> ingredientUses(const QList<Product> &products);
// The stock an ingredient's card shows: the stored stock without its fraction.
qint64 ingredientShownStock(const Product &ingredient);
bool ingredientIsLow(const Product &ingredient);

// Quantity × multiplier (a multiplier of 0 or below counts as 1), to the nearest whole number,
// halves away from zero.
qint64 receivedUnits(double quantity, double multiplier);
// The average unit cost after receiving `received` units for `paid`, counting a negative stock
// as none; the old cost when nothing was paid.
UnitCost receivedUnitCost(double stock, UnitCost cost, qint64 received, const base::Money &paid);

// What sales used of each ingredient: the negative movements of ingredients whose reason holds
// "Sale" or "ຂາຍ", as positive quantities, largest first.
struct IngredientUse
{
    QString ingredientId;
    double used = 0;
};
QList<IngredientUse> ingredientUsage(const QList<Product> &products, const std::vector<base::Json> &movements);

// The ingredient cost of one standard portion of `menu`, a rate like a piece's cost (money once
// a number of portions is priced); lines naming no ingredient add 0.
UnitCost portionCost(const Product &menu, const QHash<QString, Product> &ingredientsById);

} // namespace core
