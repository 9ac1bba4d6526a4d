/*
 * Converts recipe quantities between number and text and builds what a recipe line's row offers:
 * unit words, size scopes, stock text and a fresh line. Ingredients are looked up by id in the
 * list the caller passes in, and nothing is kept between calls.
 */
#include "core/catalogue/form/recipe_rules.h"

#include "core/common/num_input.h"

#include <QLocale>

#include <cmath>

namespace core {

QString fmtQty(double qty)
{
    // The finite test and the bound guard the cast, which is undefined for NaN, infinity or a
    // value outside qint64. Below 9.0e15 a double still holds every whole number exactly. So 2.0
    // gives "2", while 0.25 falls through to the shortest form.
    if (std::isfinite(qty) && qty == std::trunc(qty) && std::fabs(qty) < 9.0e15)
        return QString::number(static_cast<qint64>(qty)); // -0.0 converts to 0
    return QString::number(qty, 'g', QLocale::FloatingPointShortest);
}

const QStringList &recipeUnitSuggestions()
{
    static const QStringList units = {QStringLiteral("ໂຕ"), QStringLiteral("ກຣາມ"),
        QStringLiteral("ກກ."), QStringLiteral("ml"), QStringLiteral("ລິດ"), QStringLiteral("ຂວດ"),
        QStringLiteral("ຖົງ"), QStringLiteral("ອັນ"), QStringLiteral("ລູກ"), QStringLiteral("ແກ້ວ"),
        QStringLiteral("ຫຼອດ")};
    return units;
}

QList<RecipeScopeOption> recipeScopeOptions(bool smallSize)
{
    QList<RecipeScopeOption> out{{QStringLiteral("ທຸກໄຊ"), QStringLiteral("both")}};
    if (smallSize)
        out.append({QStringLiteral("ສະເພາະ S"), QStringLiteral("S")});
    out.append({QStringLiteral("ສະເພາະ M"), QStringLiteral("M")});
    out.append({QStringLiteral("ສະເພາະ L"), QStringLiteral("L")});
    return out;
}

double recipeQtyFromText(const QString &text, double fallback)
{
    return tryParseDouble(text).value_or(fallback);
}

const Product *findIngredient(const QList<Product> &ingredients, const QString &id)
{
    // The result points into the caller's list, so it holds only while that list lives unchanged;
    // do not pass a temporary.
    for (const Product &p : ingredients) {
        if (p.id == id)
            return &p;
    }
    return nullptr;
}

QString recipeStockText(const QList<Product> &ingredients, const QString &ingredientId)
{
    // A line can outlive its ingredient in the list, hence the null checks below.
    const Product *ing = findIngredient(ingredients, ingredientId);
    return QStringLiteral("%1  ·  ຄົງເຫຼືອ %2")
            .arg(ing ? ing->unit : QString())
            .arg(quantityText(ing ? ing->stock : 0));
}

RecipeLine newRecipeLine(const Product &ingredient)
{
    return RecipeLine(ingredient.id, ingredient.name, 1, 0, 0, QStringLiteral("both"));
}

} // namespace core
