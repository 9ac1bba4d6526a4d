#pragma once

// The stock room's live lists over the shop's documents (`shops/<shopId>/products` and
// `shops/<shopId>/stock_movements`), through the document store it was handed (borrowed,
// living as long as the program). UI thread.

#include "core/stock/stock_room_model.h"

namespace core {
class FirebaseFirestore;
}

namespace data {

class StockRoomWatch final : public core::StockRoomSource
{
public:
    explicit StockRoomWatch(core::FirebaseFirestore &docs)
        : _docs(&docs)
    {
    }

    std::shared_ptr<core::QueryWatch> watchProducts(const QString &shopId) override;
    std::shared_ptr<core::QueryWatch> watchMovements(const QString &shopId, int limit) override;

private:
    core::FirebaseFirestore *_docs;
};

} // namespace data
