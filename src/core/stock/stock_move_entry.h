#pragma once

// One stock movement document of the shop's "stock_movements" as the stock ledger reads it.
// The reader is lenient: wrong kinds read as "" or none, fractions count by their whole part
// (a recipe's −0.75 counts as 0). Value type; any thread.

#include "base/json.h"
#include "core/common/date_time.h"

#include <QString>

#include <optional>

namespace core {

struct StockMoveEntry
{
    QString productId;
    QString productName;
    QString reason;
    QString userId;
    QString supplier;
    DateTime date;
    qint64 quantityChange = 0;
    std::optional<qint64> previousStock;
    std::optional<qint64> newStock;

    // None for a document without a readable date (ISO text, local when it names no zone, or
    // a {"__ts": ms} value) or without a productId.
    static std::optional<StockMoveEntry> fromMap(const base::Json &map);
    // The same, local dates read through `times` (for a run of documents).
    static std::optional<StockMoveEntry> fromMap(const base::Json &map, LocalWallTimes &times);
};

} // namespace core
