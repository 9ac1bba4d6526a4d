/*
 * Keeps the chosen range, the filters and the latest ledger for a view, and signals each change. A
 * new range or ingredient choice loads again through reload, while the search text and the
 * moved-only switch are applied to the loaded result in visible(). Loads may overlap; a generation
 * number lets only the newest one store its outcome.
 */
#include "core/stock/stock_ledger_model.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/error.h"
#include "core/stock/stock_ledger_view.h"

#include <QPointer>

namespace core {

StockLedgerModel::StockLedgerModel(
        QString shopId, StockLedgerSource &source, const base::Clock &clock, QObject *parent)
    : QObject(parent)
    , _shopId(std::move(shopId))
    , _source(source)
    , _clock(clock)
    , _range(defaultLedgerRange(clock.nowLocal()))
{
    reload();
}

QList<StockLedgerRow> StockLedgerModel::visible() const
{
    // Empty while a load runs and after a failed one, since reload drops the previous result
    // first.
    return _result ? visibleLedgerRows(*_result, _query, _onlyMoved) : QList<StockLedgerRow>{};
}

void StockLedgerModel::quickRange(int monthsBack)
{
    _range = quickLedgerRange(_clock.nowLocal(), monthsBack);
    reload();
}

void StockLedgerModel::pickRange(const QDate &start, const QDate &end)
{
    _range = pickedLedgerRange(start, end);
    reload();
}

void StockLedgerModel::setQuery(const QString &text)
{
    _query = text;
    Q_EMIT changed();
}

void StockLedgerModel::setOnlyMoved(bool on)
{
    _onlyMoved = on;
    Q_EMIT changed();
}

void StockLedgerModel::setIncludeIngredients(bool on)
{
    _includeIngredients = on;
    reload();
}

void StockLedgerModel::reload()
{
    _loading = true;
    _error.reset();
    _result.reset();
    // Raised before the new load starts, which makes any load still running stale.
    const quint64 generation = ++_generation;
    Q_EMIT changed();
    // Range and flag are passed by value, so the running load keeps its own even if the members
    // change meanwhile.
    base::spawn(runLoad(generation, _range, _includeIngredients), QStringLiteral("stock ledger"));
}

QCoro::Task<> StockLedgerModel::runLoad(quint64 generation, StockLedgerRange range, bool includeIngredients)
{
    // The model can be destroyed while the load is suspended, so after the co_await no member may
    // be touched until `self` has been checked.
    QPointer<StockLedgerModel> self(this);
    std::optional<StockLedgerResult> loaded;
    std::optional<QString> failure;
    try {
        auto task = _source.load(_shopId, range, includeIngredients);
        loaded = co_await task;
    } catch (const std::exception &e) {
        failure = base::errorText(e);
    }
    // `self` is tested first because `_generation` is itself a member.
    if (!self || generation != _generation)
        co_return; // a later load took its place
    _loading = false;
    _result = std::move(loaded);
    _error = std::move(failure);
    Q_EMIT changed();
}

} // namespace core

#include "moc_stock_ledger_model.cpp"
