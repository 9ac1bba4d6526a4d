#pragma once

// The pulls area of the store: pull positions, writes of records pulled from the server,
// stock movements and the stock reconciliation. None of them queues anything: what they
// write is already on the server.
// LocalDb owns one and hands it out (LocalDb::pulls()); the invariants cited are those of
// local_db.h.

#include "local_core/store/store_area.h"
#include "local_core/sync/remote_stock_move.h"

namespace local_core {

class PullsStore : public StoreArea
{
public:
    using StoreArea::StoreArea;

    std::optional<QString> pullCursor(const QString &shopId);
    void setPullCursor(const QString &shopId, const QString &cursor);
    // `kind` is "docs" or "stock".
    std::optional<QString> pullCursorFor(const QString &shopId, const QString &kind);
    void setPullCursorFor(const QString &shopId, const QString &kind, const QString &cursor);

    static Json remoteRaw(const Json &payload);
    bool applyRemoteOrder(const QString &orderId, const QString &shopId,
            std::optional<qint64> queueNo, qint64 dateMs, const Json &payload);
    bool applyRemoteOrderDelete(const QString &shopId, const QString &orderId);
    void applyRemoteDoc(const QString &shopId, const QString &col, const QString &id, const Json &payload);
    void applyRemoteDocDelete(const QString &shopId, const QString &col, const QString &id);
    // A product with a document job waiting here is passed over (false). `mayWait` false:
    // the caller knows that no document job of the shop waits, and none is looked for.
    bool applyRemoteProduct(
            const QString &shopId, const QString &id, const Json &payload, bool mayWait = true);
    bool applyRemoteProductDelete(const QString &shopId, const QString &id, bool mayWait = true);
    // Applies one page of stock movements and stores `cursor` as the stock pull position in
    // the same transaction, so a page is never added to the stock twice. Movements made by
    // this device are skipped: they are in the local stock already; so are another device's
    // once-changes this device made too (RemoteStockMove::onceRef), which the store then
    // stops keeping.
    StockPageResult applyRemoteStockPage(const QString &shopId,
            const std::vector<RemoteStockMove> &moves, const QString &cursor);
    // The ref ids of the once-changes this device made whose movement was not pulled yet.
    QStringList onceStockRefs(const QString &shopId);
    // One pulled movement of another device: onto the product's or its variant's stock, or
    // kept for it until it arrives; true when a stored product took it.
    bool applyRemoteMove(const QString &shopId, const RemoteStockMove &move);

    // Keeps a pulled record that could not be written aside, with its reason, replacing what
    // was kept for the same record: its stream goes on past it instead of stopping at it on
    // every device. Another outcome for the record (a newer version written, or passed over)
    // clears it.
    void quarantineRecord(const QString &shopId, const QString &stream, const QString &recordId,
            const Json &record, const QString &reason);
    void clearQuarantined(const QString &shopId, const QString &stream, const QString &recordId);
    // The shop's records kept aside, the oldest first.
    std::vector<LocalDb::QuarantinedRecord> quarantined(const QString &shopId);

    // Sets each product's stock to the server's `totals` plus the changes still queued that
    // the server does not hold (`held`): a queued change whose reply was lost is in the
    // totals already and counts once. With `variants`, each variant held here is set the same
    // way from its own total and queued changes, and variants not held wait as orphans;
    // without, variants are left as they are. The first count of a shop also puts each
    // variant's opening on the server when neither the server nor the queue holds one: its
    // stock with the unseen changes, less its total and queued changes, queued as a change
    // under variantOpeningRef; so stock a variant held before its changes travelled as
    // movements is kept, not counted away. Later counts never open.
    std::vector<Json> applyStockReconcile(const QString &shopId,
            const std::map<QString, double> &totals, const std::optional<QString> &cursor,
            const HeldMove &held = {},
            const std::optional<LocalDb::VariantCount> &variants = std::nullopt);
    // The shop's stock changes still queued, by product; without the jobs `held` says the
    // server already holds (given the job's device and ref id).
    std::map<QString, double> pendingStockDeltas(const QString &shopId, const HeldMove &held = {});
    // The same for variants' changes, by variantStockKey.
    std::map<QString, double> pendingVariantDeltas(const QString &shopId, const HeldMove &held = {});

private:
    friend class StoreArea;
    double takeOrphanStock(const QString &shopId, const QString &productId);

    // The queued stock changes of the shop: products' own, or variants' by variantStockKey;
    // with `openings`, variants' openings go there instead.
    std::map<QString, double> pendingDeltas(const QString &shopId, const HeldMove &held,
            bool ofVariants, std::map<QString, double> *openings = nullptr);
};

} // namespace local_core
