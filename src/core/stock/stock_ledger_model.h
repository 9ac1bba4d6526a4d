#pragma once

// The stock ledger screen's state: the range, search, "only moved" and "ingredients" choices,
// and the current load. Only the latest load is ever shown: one that an earlier range started
// and that ends later is dropped. A range or ingredients change loads again; the search and
// "only moved" narrow the loaded result. UI thread.

#include "core/stock/stock_ledger.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace base {
class Clock;
}

namespace core {

// Where a ledger is read from (data::StockLedgerReader over the shop's documents): the shop's
// products and the range's movements, at most `movementLimit`, built into the ledger.
class StockLedgerSource
{
public:
    static constexpr int movementLimit = 4000;
    virtual ~StockLedgerSource() = default;
    virtual QCoro::Task<StockLedgerResult> load(QString shopId, StockLedgerRange range, bool includeIngredients) = 0;
};

class StockLedgerModel : public QObject
{
    Q_OBJECT
public:
    // `source`, `clock` borrowed, outliving the model; the first load starts at once.
    StockLedgerModel(QString shopId, StockLedgerSource &source, const base::Clock &clock,
            QObject *parent = nullptr);

    const base::Clock &clock() const { return _clock; }
    const StockLedgerRange &range() const { return _range; }
    const QString &query() const { return _query; }
    bool includeIngredients() const { return _includeIngredients; }
    bool onlyMoved() const { return _onlyMoved; }

    bool isLoading() const { return _loading; }
    const std::optional<QString> &error() const { return _error; }
    const std::optional<StockLedgerResult> &result() const { return _result; }
    QList<StockLedgerRow> visible() const;

    void quickRange(int monthsBack);
    void pickRange(const QDate &start, const QDate &end);
    void setQuery(const QString &text);
    void setOnlyMoved(bool on);
    void setIncludeIngredients(bool on);
    void reload();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> runLoad(quint64 generation, StockLedgerRange range, bool includeIngredients);

    QString _shopId;
    StockLedgerSource &_source;
    const base::Clock &_clock;
    StockLedgerRange _range;
    QString _query;
    bool _includeIngredients = true;
    bool _onlyMoved = false;
    bool _loading = false;
    std::optional<QString> _error;
    std::optional<StockLedgerResult> _result;
    quint64 _generation = 0;
};

} // namespace core
