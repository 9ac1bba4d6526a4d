#pragma once

// The pulls area of the store: pull positions, writes of records pulled from the server,
// stock movements and the stock reconciliation. None of them queues anything: what they
// write is already on the server.
// LocalDb owns one of each and forwards its public calls here; see local_db.h for what
// each call does and the invariants it keeps.

#include "local_core/store/store_area.h"
#include "local_core/sync/remote_stock_move.h"

namespace local_core {

class PullsStore : public StoreArea
{
public:
    using StoreArea::StoreArea;

    static Json remoteRaw(const Json &payload);
    bool applyRemoteOrder(const QString &orderId, const QString &shopId, std::optional<qint64> queueNo, qint64 dateMs, const Json &payload);
    bool applyRemoteOrderDelete(const QString &shopId, const QString &orderId);
    void applyRemoteDoc(const QString &shopId, const QString &col, const QString &id, const Json &payload);
    void applyRemoteDocDelete(const QString &shopId, const QString &col, const QString &id);
    double takeOrphanStock(const QString &shopId, const QString &productId);
    bool applyRemoteProduct(const QString &shopId, const QString &id, const Json &payload);
    bool applyRemoteProductDelete(const QString &shopId, const QString &id);
    StockPageResult applyRemoteStockPage(const QString &shopId, const std::vector<RemoteStockMove> &moves, const QString &cursor);
    std::map<QString, double> pendingStockDeltas(const QString &shopId, const HeldMove &held);
    std::optional<QString> pullCursor(const QString &shopId);
    std::map<QString, double> pendingVariantDeltas(const QString &shopId, const HeldMove &held);
    std::vector<Json> applyStockReconcile(const QString &shopId, const std::map<QString, double> &totals, const std::optional<QString> &cursor, const HeldMove &held, const std::optional<LocalDb::VariantCount> &variants);
    // One pulled movement of another device: onto the product's or its variant's stock, or
    // kept for it until it arrives; true when a stored product took it.
    bool applyRemoteMove(const QString &shopId, const RemoteStockMove &move);
    void setPullCursor(const QString &shopId, const QString &cursor);
    std::optional<QString> pullCursorFor(const QString &shopId, const QString &kind);
    void setPullCursorFor(const QString &shopId, const QString &kind, const QString &cursor);
    void quarantineRecord(const QString &shopId, const QString &stream, const QString &recordId,
            const Json &record, const QString &reason);
    void clearQuarantined(const QString &shopId, const QString &stream, const QString &recordId);
    std::vector<LocalDb::QuarantinedRecord> quarantined(const QString &shopId);

private:
    // The queued stock changes of the shop: products' own, or variants' by variantStockKey;
    // with `openings`, variants' openings go there instead.
    std::map<QString, double> pendingDeltas(const QString &shopId, const HeldMove &held,
            bool ofVariants, std::map<QString, double> *openings = nullptr);
};

} // namespace local_core
