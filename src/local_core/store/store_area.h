#pragma once

// What every area of the store shares: the connection, the clock, the change stream and the
// calls one area makes into another (an order written queues its job in the outbox, a pulled
// product takes the stock waiting for it). Each area class owns the SQL of its tables; the
// calls across areas go through the helpers below, which reach the area that owns the call.

#include "base/json.h"
#include "local_core/local_db.h"

#include <QString>

#include <optional>
#include <set>

namespace base {
class Clock;
class Database;
} // namespace base

namespace local_core {

class StoreArea
{
public:
    using Json = base::Json;
    using Merge = LocalDb::Merge;
    using Ingredients = LocalDb::Ingredients;
    using WithRaw = LocalDb::WithRaw;
    using TryCount = LocalDb::TryCount;
    using StockPageResult = LocalDb::StockPageResult;
    using HeldMove = LocalDb::HeldMove;

    explicit StoreArea(LocalDb &store);
    StoreArea(const StoreArea &) = delete;
    StoreArea &operator=(const StoreArea &) = delete;

protected:
    LocalDb &_store;
    base::Database *const _db;
    base::Clock &_clock;
    int &_productsRevision;       // raised whenever the catalogue changes other than in stock
    std::set<qint64> &_inFlight;  // outbox jobs being pushed now

    // The store's own.
    void fire(const QString &name);
    // An event naming the records written.
    void fire(const QString &name, QStringList ids);
    // The catalogue changed other than in stock: a product added, deleted or rewritten.
    void raiseProductsRevision(const QString &shopId, const QString &id);
    QString deviceId();
    qint64 nextLocalSeq();
    std::optional<QString> getMeta(const QString &key);
    void setMeta(const QString &key, const QString &value);

    // Of the other areas.
    void enqueue(const QString &op, const QString &refId, const Json &payload);
    void upsertJob(const QString &op, const QString &refId, const Json &payload);
    bool hasJob(const QString &op, const QString &refId);
    void enqueueDocPut(const QString &shopId, const QString &col, const QString &id,
            const Json &data, const std::optional<QStringList> &mergeKeys,
            const std::optional<Json> &before = std::nullopt);
    void enqueueDocPutOfText(const QString &shopId, const QString &col, const QString &id,
            const std::string &dataText, const std::optional<QStringList> &mergeKeys,
            const Json *before);
    void enqueueDocDelete(const QString &shopId, const QString &col, const QString &id);
    bool hasPendingDocJob(const QString &shopId, const QString &col, const QString &id);
    static QString docRef(const QString &shopId, const QString &col, const QString &id);
    static Json stripOrderImages(const Json &order);
    bool orderBelongsToOtherShop(const QString &orderId, const QString &shopId);
    void removeOrderRows(const QString &shopId, const QString &orderId);
    void writeProductRow(const LocalProduct &product);
    void addStock(const QString &shopId, const QString &productId, double delta);
    bool addVariantStock(const QString &shopId, const QString &productId,
            const QString &variantLabel, double delta);
    std::optional<Json> productRow(const QString &shopId, const QString &id);
    void deleteProduct(const QString &shopId, const QString &id);
    std::optional<Json> liveDocFields(const QString &shopId, const QString &col, const QString &id);
    double takeOrphanStock(const QString &shopId, const QString &productId);
};

} // namespace local_core
