/*
 * Builds ledger rows from movements and products, and sums them for the totals. buildStockLedger
 * groups the movements by product id, sorts each group by date, derives the opening stock from the
 * oldest movement and feeds every movement of the group through StockLedgerRow::add. The row's
 * closing stock is then computed from those sums, while the figure recorded by the last movement
 * is kept beside it for comparison. The totals are recomputed from the rows at each call.
 */
#include "core/stock/stock_ledger.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace core {

namespace {

// The stock a row starts from when no movement says: the variants' sum, else the product's.
qint64 ledgerCurrentStock(const Product *p)
{
    if (!p)
        return 0;
    // A product with variants is counted by them alone; its own stock figure is ignored.
    if (p->variants.isEmpty())
        return qint64(p->stock);
    qint64 sum = 0;
    for (const ProductVariant &v : p->variants)
        sum += qint64(v.stock);
    return sum;
}

// Sums f over the rows in whatever type f returns. The call on rows.front() only names that type
// inside decltype and is never run, so an empty list is fine and gives zero.
template<typename F>
auto ledgerSum(const QList<StockLedgerRow> &rows, F f)
{
    decltype(f(rows.front())) sum{};
    for (const StockLedgerRow &r : rows)
        sum += f(r);
    return sum;
}

} // namespace

// Every branch moves computedClosing by exactly `q`: a waste of -3 adds 3 to `waste`, which the
// closing subtracts. Only Adjust keeps its sign. A rise counts as received even when its kind is a
// sale or waste, which keeps those two sums from going negative.
void StockLedgerRow::add(StockMoveKind kind, qint64 q)
{
    if (kind == StockMoveKind::Adjust)
        adjust += q;
    else if (q < 0 && kind == StockMoveKind::Waste)
        waste += -q;
    else if (q < 0)
        sale += -q;
    else
        receive += q;
}

qint64 StockLedgerResult::totalOpening() const
{
    return ledgerSum(rows, [](const StockLedgerRow &r) { return r.opening; });
}

qint64 StockLedgerResult::totalReceive() const
{
    return ledgerSum(rows, [](const StockLedgerRow &r) { return r.receive; });
}

qint64 StockLedgerResult::totalSale() const
{
    return ledgerSum(rows, [](const StockLedgerRow &r) { return r.sale; });
}

qint64 StockLedgerResult::totalAdjust() const
{
    return ledgerSum(rows, [](const StockLedgerRow &r) { return r.adjust; });
}

qint64 StockLedgerResult::totalWaste() const
{
    return ledgerSum(rows, [](const StockLedgerRow &r) { return r.waste; });
}

qint64 StockLedgerResult::totalClosing() const
{
    return ledgerSum(rows, [](const StockLedgerRow &r) { return r.computedClosing(); });
}

base::Money StockLedgerResult::totalValue(const QString &currency) const
{
    // Adds values already rounded per row, so the total agrees with the figures the rows show
    // rather than with one rounding of the whole.
    base::Money value = base::Money::ofUnits(0, currency);
    for (const StockLedgerRow &r : rows)
        value += r.value(currency);
    return value;
}

int StockLedgerResult::diffCount() const
{
    return int(std::count_if(
            rows.cbegin(), rows.cend(), [](const StockLedgerRow &r) { return r.hasDiff(); }));
}

StockLedgerResult buildStockLedger(bool includeIngredients, const QList<StockMoveEntry> &moves,
        const QList<Product> &products, const StockLedgerRange &range, bool truncated)
{
    // 1. Products by id, a later one replacing an earlier.
    QHash<QString, qsizetype> productAt;
    productAt.reserve(products.size());
    for (qsizetype i = 0; i < products.size(); ++i)
        productAt.insert(products[i].id, i);

    // 3. Row keys: counted products in list order, then ids with movements in first-seen
    // order; 2. each key's movements in input order.
    QHash<QString, qsizetype> keyAt;
    // `keys` and `groups` run in parallel: index k is the same product in both, and keyOf is the
    // only place that extends them, always together.
    QList<QString> keys;
    std::vector<std::vector<qsizetype>> groups;
    const auto keyOf = [&](const QString &id) {
        const auto it = keyAt.constFind(id);
        if (it != keyAt.cend())
            return *it;
        const qsizetype k = keys.size();
        keyAt.insert(id, k);
        keys.append(id);
        groups.emplace_back();
        return k;
    };
    keyAt.reserve(products.size());
    for (const Product &p : products) {
        // A product that fails this test still gets a row if the movements below mention its id.
        if (p.trackStock || !p.variants.isEmpty())
            keyOf(p.id);
    }
    // Groups hold indexes into `moves`, so sorting them later leaves the caller's list untouched.
    // keyOf may grow `groups`, but it has returned before the subscript is applied.
    for (qsizetype i = 0; i < moves.size(); ++i)
        groups[size_t(keyOf(moves[i].productId))].push_back(i);

    // A reason's words decide its kind, or else the sign of the change does: each distinct
    // reason is looked up once, as the kinds of a fall and of a rise.
    QHash<QString, std::pair<StockMoveKind, StockMoveKind>> kindsOfReason;
    // Asks with -1 for a fall and 0 for a rise or no change. The cache is right only as long as
    // stockMoveKindOf looks at no more of the change than whether it is below zero.
    const auto kindOf = [&kindsOfReason](const StockMoveEntry &m) {
        auto it = kindsOfReason.constFind(m.reason);
        if (it == kindsOfReason.cend())
            it = kindsOfReason.insert(
                    m.reason, {stockMoveKindOf(m.reason, -1), stockMoveKindOf(m.reason, 0)});
        return m.quantityChange < 0 ? it->first : it->second;
    };

    StockLedgerResult result;
    result.range = range;
    result.truncated = truncated;
    result.rows.reserve(keys.size());
    for (qsizetype k = 0; k < keys.size(); ++k) {
        const auto pit = productAt.constFind(keys[k]);
        const Product *product = pit != productAt.cend() ? &products[*pit] : nullptr;
        // Only a product still in the list can be recognised as an ingredient; an id known from
        // movements alone always keeps its row.
        if (product && product->isIngredient && !includeIngredients)
            continue;
        std::vector<qsizetype> &group = groups[size_t(k)];
        // Must come before the opening and closing are read, since they take the front and back of
        // the group. Movements with equal dates keep their input order.
        std::stable_sort(group.begin(), group.end(),
                [&](qsizetype a, qsizetype b) { return moves[a].date < moves[b].date; });

        StockLedgerRow row;
        if (product) {
            row.name = product->name;
            row.category = product->category;
            row.unit = product->unit;
            row.cost = product->cost;
            row.isIngredient = product->isIngredient;
        } else {
            // A product no longer in the list takes the name its oldest movement recorded;
            // category and unit stay empty.
            row.name = group.empty() ? keys[k] : moves[group.front()].productName;
        }
        const qint64 current = ledgerCurrentStock(product);
        // Without movements the current stock serves as opening, and `closing` stays unset, so the
        // row reports no difference.
        if (group.empty()) {
            row.opening = current;
        } else {
            const StockMoveEntry &first = moves[group.front()];
            // The opening comes from the best source at hand. A recorded previous stock is used as
            // it is; a recorded new stock is taken back by its own change, so 15 after +5 gives
            // 10. With neither, all changes of the group are taken off the current stock: 20 now
            // with +5 and -2 gives 17, marked as estimated.
            if (first.previousStock) {
                row.opening = *first.previousStock;
            } else if (first.newStock) {
                row.opening = *first.newStock - first.quantityChange;
            } else {
                qint64 sum = 0;
                for (qsizetype i : group)
                    sum += moves[i].quantityChange;
                row.opening = current - sum;
                row.openingEstimated = true;
            }
            // Stays empty when the last movement recorded no new stock; an earlier movement's
            // figure is not used instead, and diff then gives 0.
            row.closing = moves[group.back()].newStock;
            row.moves.reserve(qsizetype(group.size()));
            for (qsizetype i : group) {
                const StockMoveEntry &m = moves[i];
                row.moves.append(m);
                row.add(kindOf(m), m.quantityChange);
            }
        }
        result.rows.append(std::move(row));
    }

    // 5. Active rows first, then by name in code-unit order.
    std::stable_sort(result.rows.begin(), result.rows.end(),
            [](const StockLedgerRow &a, const StockLedgerRow &b) {
                // Rows equal in both activity and name keep the key order from above, because the
                // sort is stable.
                const bool aa = a.isActive(), ba = b.isActive();
                if (aa != ba)
                    return aa;
                return a.name < b.name;
            });
    return result;
}

} // namespace core
