#pragma once

#include "base/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace local_core {

// One line of a sale as the store writes it; its line number is its position in the order.
struct LocalOrderItem
{
    std::optional<QString> productId;
    QString name;
    double qty = 0;
    double price = 0; // unit price
    double cost = 0; // cost of one unit
};

// A new sale as handed to LocalDb::saveSale. `raw` is the whole order map; the columns are
// the fields the store indexes and reports on.
struct LocalOrder
{
    QString id;
    QString shopId;
    std::optional<qint64> queueNo;
    qint64 dateMs = 0;
    double finalAmount = 0;
    double cost = 0;
    std::optional<QString> paymentMethod;
    QString status;
    std::optional<QString> orderType;
    std::optional<QString> shiftId;
    std::vector<LocalOrderItem> items;
    base::Json raw = base::Json::object();
};

} // namespace local_core
