#pragma once

// Where the global order listener gets its live counts: the document-database facade's query
// of `shops/<shop id>/orders` with `paymentMethod` "Pending", limit 50, adapted in `app`.

#include "ui/kit/orders/pending_order_watch.h"

#include <QString>

#include <memory>

namespace ui {

class PendingOrderFeed
{
public:
    virtual ~PendingOrderFeed() = default;
    virtual std::unique_ptr<PendingOrderWatch> watch(const QString &shopId) = 0;
};

} // namespace ui
