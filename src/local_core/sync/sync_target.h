#pragma once

// What the sync engine knows of the shop's server: seven push operations, one per outbox job
// kind, and three pull operations paging through the server's records. Implemented by the
// server targets above this layer and by an in-memory target in the tests.
//
// Push operations take the payload of one outbox job and complete when the server holds the
// change:
//   createOrder      order_create   the order exists (one already there counts as success)
//   applyStockDelta  stock_delta    the movement is recorded; `refId` is the job's own ref id,
//                                   the key of the movement, and a movement the server
//                                   already holds under it counts as success
//   updateOrder      order_update   the server's order carries the update
//   deleteOrder      order_delete   the order is marked deleted, or is not there
//   putDoc           doc_put        the document holds `data` (only the `mergeKeys` fields
//                                   when they are given)
//   deleteDoc        doc_delete     the document is marked deleted, or is not there
//   incDocField      doc_inc        `delta` was added to the document's `field`
//
// Pull operations take (cursor text or none, page size, shop id) and return the shop's
// records strictly after the cursor in (update time, record id) order, at most the page
// size of them; a shorter page means the end was reached; each record's cursor is the
// position that reads the records after it.
//
// Every write also takes the job's key (SyncEngine::jobKey): the same for every send of one
// version of one job, so a server that keeps the keys it has seen answers a repeat (the
// reply of the first send lost, or the request resent) with the first outcome instead of
// applying it again. The stock movement's own key serves it in applyStockDelta.
//
// Every failure of the server or the network is a SyncFailure of the right kind; anything
// else escaping an operation counts as an unexpected error of the job.

#include "base/json.h"
#include "local_core/sync/remote_doc.h"
#include "local_core/sync/remote_order.h"
#include "local_core/sync/remote_stock_move.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <optional>
#include <vector>

namespace local_core {

class SyncTarget
{
public:
    virtual ~SyncTarget() = default;

    virtual QCoro::Task<> createOrder(base::Json payload, QString jobKey) = 0;
    virtual QCoro::Task<> applyStockDelta(base::Json payload, QString refId) = 0;
    virtual QCoro::Task<> updateOrder(base::Json payload, QString jobKey) = 0;
    virtual QCoro::Task<> deleteOrder(base::Json payload, QString jobKey) = 0;
    virtual QCoro::Task<> putDoc(base::Json payload, QString jobKey) = 0;
    virtual QCoro::Task<> deleteDoc(base::Json payload, QString jobKey) = 0;
    virtual QCoro::Task<> incDocField(base::Json payload, QString jobKey) = 0;

    virtual QCoro::Task<std::vector<RemoteOrder>> fetchOrdersSince(
            std::optional<QString> cursor, int pageSize, QString shopId) = 0;
    virtual QCoro::Task<std::vector<RemoteDoc>> fetchDocsSince(
            std::optional<QString> cursor, int pageSize, QString shopId) = 0;
    virtual QCoro::Task<std::vector<RemoteStockMove>> fetchStockMovesSince(
            std::optional<QString> cursor, int pageSize, QString shopId) = 0;

    // How many live documents of `col` the shop has on the server; none when the target
    // cannot tell. Lets a first pull show how far it got.
    virtual QCoro::Task<std::optional<qint64>> countDocs(QString shopId, QString col)
    {
        co_return std::nullopt;
    }

    // The key under which the server holds the movement of this device's stock_delta job
    // `refId` (RemoteStockMove::key); empty when the target cannot tell.
    virtual QString stockMoveKey(const QString &device, const QString &refId) const
    {
        return {};
    }
};

} // namespace local_core
