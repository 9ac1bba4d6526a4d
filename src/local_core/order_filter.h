#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace local_core {

// A keyset position for paging through orders by (date_ms, id).
struct OrderPosition
{
    qint64 dateMs = 0;
    QString id;
    bool inclusive = false;
};

// The filters of LocalDb::ordersRaw; each one applies only when given.
struct OrderFilter
{
    std::optional<QString> status;
    std::optional<QString> paymentMethod;
    std::optional<QString> id;
    std::optional<QString> shiftId;
    std::optional<qint64> fromMs; // date_ms >= fromMs
    std::optional<qint64> toMs; // date_ms <= toMs
    // Extra comparisons on date_ms: "<", "<=", ">", ">=" or "=="; other operators are ignored.
    std::vector<std::pair<QString, qint64>> dateOps;
    std::optional<OrderPosition> after;
    bool ascending = false;
    int limit = 5000; // negative: no limit
    // The rows are cut between milliseconds, never inside one: `after` bounds the date alone
    // (its millisecond is read whole), and the millisecond of the last row within `limit` is
    // read to its end. For a caller that orders ids of one millisecond otherwise than the
    // store's bytes (the document facade's UTF-16 order) and applies its cursor and limit itself.
    bool wholeMilliseconds = false;
};

} // namespace local_core
