#pragma once

// The number of every order of a shop, by a count query over shops/{id}/orders of the
// document facade: what the local-data screen compares the rollup with. Event-loop thread.

#include "data/orders/order_count_source.h"

namespace core {
class FirebaseFirestore;
}

namespace data {

class FacadeOrderCount final : public OrderCountSource
{
public:
    explicit FacadeOrderCount(core::FirebaseFirestore &docs) : _docs(docs) { }
    QCoro::Task<int> countOrders(QString shopId) override;

private:
    core::FirebaseFirestore &_docs;
};

} // namespace data
