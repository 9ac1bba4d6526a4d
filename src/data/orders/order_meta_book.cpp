/*
 * Writes the queue number as a merge, so fields already in the order's document are kept.
 */
#include "data/orders/order_meta_book.h"

#include "base/json.h"
#include "data/store/pos_repository.h"

#include <nlohmann/json.hpp>

namespace data {

void OrderMetaBook::setQueueNumber(const QString &orderId, qint64 number) const
{
    _repo->documents().setDoc(QStringLiteral("orders_meta"), orderId,
            base::Json{{"queueNumber", number}}, PosRepository::Merge::Yes);
}

} // namespace data
