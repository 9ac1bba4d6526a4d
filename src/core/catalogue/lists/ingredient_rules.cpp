/*
 * Works out ingredient figures from the product and movement lists handed in. For a receipt,
 * receivedUnits gives the whole units added, and receivedUnitCost blends them with the stock held
 * before the receipt. For sales, ingredientUsage adds up what the movements took, while
 * portionCost prices a recipe from the current unit costs.
 */
#include "core/catalogue/lists/ingredient_rules.h"

#include "base/money.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace core {

QList<Product> ingredientsOf(const QList<Product> &products)
{
    QList<Product> out;
    for (const Product &p : products)
        if (p.isIngredient)
            out.append(p);
    std::stable_sort(out.begin(), out.end(), [](const Product &a, const Product &b) { return a.name < b.name; });
    return out;
}

QHash<QString, int> ingredientUses(const QList<Product> &products)
{
    // Ids are counted without checking that such a product exists, and an unused ingredient gets
    // no entry at all.
    QHash<QString, int> uses;
    for (const Product &menu : products) {
        QSet<QString> named;
        for (const RecipeLine &line : menu.recipe)
            named.insert(line.ingredientId);
        for (const QString &id : std::as_const(named))
            ++uses[id];
    }
    return uses;
}

qint64 ingredientShownStock(const Product &ingredient)
{
    // Cuts toward zero: 2.9 shows 2 and -0.5 shows 0.
    return qint64(std::trunc(ingredient.stock));
}

bool ingredientIsLow(const Product &ingredient)
{
    // Uses the shown number so that the warning agrees with the card: with a threshold of 5, a
    // stock of 5.8 shows 5 and is low.
    return ingredientShownStock(ingredient) <= ingredient.lowStockThreshold;
}

qint64 receivedUnits(double quantity, double multiplier)
{
    // Written as a negation so that NaN, which fails every comparison, also becomes 1.
    if (!(multiplier > 0))
        multiplier = 1;
    return qint64(base::roundHalfAway(quantity * multiplier));
}

UnitCost receivedUnitCost(double stock, UnitCost cost, qint64 received, const base::Money &paid)
{
    if (!paid.isPositive())
        return cost;
    const double s = std::max(stock, 0.0);
    // Guards the division below when neither old stock nor received units are left to average
    // over.
    if (s + double(received) <= 0)
        return cost;
    // Mean weighted by quantity: 10 units at 100 plus 5 bought for 800 give (1000 + 800) / 15 =
    // 120.
    return UnitCost((s * cost.perUnit() + paid.toDouble()) / (s + double(received)));
}

QList<IngredientUse> ingredientUsage(const QList<Product> &products, const std::vector<base::Json> &movements)
{
    QSet<QString> ingredients;
    for (const Product &p : products)
        if (p.isIngredient)
            ingredients.insert(p.id);
    QHash<QString, double> used;
    // QHash has no dependable order, so first appearances are noted here; ingredients with equal
    // use then keep that order.
    QList<QString> order;
    for (const base::Json &m : movements) {
        if (!m.is_object())
            continue;
        const auto id = m.find("productId");
        const auto change = m.find("quantityChange");
        const auto reason = m.find("reason");
        if (id == m.end() || !id->is_string() || change == m.end() || !change->is_number())
            continue;
        const QString pid = QString::fromStdString(id->get<std::string>());
        const double q = change->get<double>();
        const QString why = reason != m.end() && reason->is_string() ? QString::fromStdString(reason->get<std::string>())
                                                                      : QString();
        // Positive changes are skipped rather than subtracted, and the match on the reason is
        // case-sensitive. A missing reason was read as empty and fails here.
        if (!ingredients.contains(pid) || q >= 0 || !(why.contains(u"Sale") || why.contains(u"ຂາຍ")))
            continue;
        if (!used.contains(pid))
            order.append(pid);
        used[pid] += -q;
    }
    QList<IngredientUse> out;
    for (const QString &id : std::as_const(order))
        out.append({id, used.value(id)});
    std::stable_sort(out.begin(), out.end(), [](const IngredientUse &a, const IngredientUse &b) { return a.used > b.used; });
    return out;
}

UnitCost portionCost(const Product &menu, const QHash<QString, Product> &ingredientsById)
{
    double perPortion = 0;
    // Quantity times unit rate, summed: 20 at 15 and 2 at 100 make 500.
    for (const RecipeLine &line : menu.recipe)
        if (const auto it = ingredientsById.constFind(line.ingredientId); it != ingredientsById.cend())
            perPortion += line.qty * it->cost.perUnit();
    return UnitCost(perPortion);
}

} // namespace core
