#pragma once

// The stock ledger of a date range: one row per product with its opening stock, what came in,
// what was sold, adjusted and lost, and the closing stock, checked against the figure the last
// movement recorded. Rests on opening + received − sold ± adjusted − wasted = closing.
// Pure computation over lists the caller loaded; a result is not changed after it is built.
// Value types; any thread.

#include "base/money.h"
#include "core/catalogue/product.h"
#include "core/money/unit_cost.h"
#include "core/common/date_time.h"
#include "core/stock/stock_move_entry.h"
#include "core/stock/stock_move_kind.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace core {

struct StockLedgerRange
{
    DateTime start;
    DateTime end;
};

struct StockLedgerRow
{
    QString name;
    QString category;
    QString unit;
    UnitCost cost; // 0 when the product is gone
    bool isIngredient = false;
    qint64 opening = 0;
    qint64 receive = 0; // never negative
    qint64 sale = 0; // counted positive
    qint64 adjust = 0; // signed
    qint64 waste = 0; // counted positive
    std::optional<qint64> closing; // newStock of the range's last movement, if it has one
    bool openingEstimated = false; // taken back from the product's stock at build time
    QList<StockMoveEntry> moves; // oldest first

    // Adds one movement of kind `kind` to the sums (not to `moves`).
    void add(StockMoveKind kind, qint64 change);

    // What every view and export shows as the closing stock.
    qint64 computedClosing() const { return opening + receive - sale + adjust - waste; }
    // The closing stock at the cost, in `currency`, rounded once: what the row shows.
    base::Money value(const QString &currency) const { return cost.of(double(computedClosing()), currency); }
    qint64 diff() const { return closing ? *closing - computedClosing() : 0; }
    bool hasDiff() const { return diff() != 0; }
    bool isActive() const { return receive != 0 || sale != 0 || adjust != 0 || waste != 0; }
};

struct StockLedgerResult
{
    QList<StockLedgerRow> rows; // active rows first, then by name in code-unit order
    StockLedgerRange range;
    bool truncated = false; // the movement query hit its limit: movements may be missing
    QSet<QString> movementIds; // the movement documents the rows were built from

    // Over all rows, whatever a view filters.
    qint64 totalOpening() const;
    qint64 totalReceive() const;
    qint64 totalSale() const;
    qint64 totalAdjust() const;
    qint64 totalWaste() const;
    qint64 totalClosing() const;
    // The sum of the rows' values as they show, each rounded once.
    base::Money totalValue(const QString &currency) const;
    int diffCount() const;
};

// Rows for every product that tracks stock or has variants (in list order), then for every
// other product id with movements (in order of its first movement); ingredients are left out,
// movements and all, unless `includeIngredients`. `moves` may come in any order.
StockLedgerResult buildStockLedger(bool includeIngredients, const QList<StockMoveEntry> &moves,
        const QList<Product> &products, const StockLedgerRange &range, bool truncated);

} // namespace core
