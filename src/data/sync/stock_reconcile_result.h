#pragma once

// The outcome of recomputing one shop's stock from the server. The sale screen shows how many
// products were corrected; a failure carries its text and no changes. Value type.

#include "base/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace data {

struct StockReconcileResult
{
    // One map per product whose stock changed: `id`, `name`, `before`, `after`.
    std::vector<base::Json> changes;
    // None on success; the failure text otherwise.
    std::optional<QString> message;

    // What a reconciliation gives while no server is configured: "ຍັງບໍ່ໄດ້ເຊື່ອມຕໍ່ເຊີເວີ".
    static StockReconcileResult notConnected()
    {
        return {{}, QStringLiteral("ຍັງບໍ່ໄດ້ເຊື່ອມຕໍ່ເຊີເວີ")};
    }

    friend bool operator==(const StockReconcileResult &, const StockReconcileResult &) = default;
};

} // namespace data
