#pragma once

// What the result of a stock reconcile shows: its title, its body line and one row per
// changed product ("1,200 → 0"). Pure; any thread.

#include "data/sync/stock_reconcile_result.h"

#include <QList>
#include <QString>

namespace data {

struct StockReconcileView
{
    struct Row
    {
        QString name;
        QString figures; // "before → after", each "#,###", a missing value or 0 as "0"
    };
    QString title;
    QString body;
    QList<Row> rows;
};

StockReconcileView stockReconcileView(const StockReconcileResult &result);

} // namespace data
