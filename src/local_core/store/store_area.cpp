#include "local_core/store/store_area.h"

namespace local_core {

StoreArea::StoreArea(LocalDb &store)
    : _store(store)
    , _db(store._db.get())
    , _clock(store._clock)
    , _productsRevision(store._productsRevision)
    , _inFlight(store._inFlight)
{ }

void StoreArea::fire(const QString &name)
{
    _store.fire(name);
}

void StoreArea::fire(const QString &name, QStringList ids)
{
    _store.fire(local_core::StoreChange{name, std::move(ids), false});
}

void StoreArea::raiseProductsRevision(const QString &shopId, const QString &id)
{
    _store.raiseProductsRevision(shopId, id);
}

QString StoreArea::deviceId()
{
    return _store.deviceId();
}

qint64 StoreArea::nextLocalSeq()
{
    return _store.nextLocalSeq();
}

std::optional<QString> StoreArea::getMeta(const QString &key)
{
    return _store.getMeta(key);
}

void StoreArea::setMeta(const QString &key, const QString &value)
{
    _store.setMeta(key, value);
}

void StoreArea::enqueue(const QString &op, const QString &refId, const Json &payload)
{
    _store.enqueue(op, refId, payload);
}

void StoreArea::upsertJob(const QString &op, const QString &refId, const Json &payload)
{
    _store.upsertJob(op, refId, payload);
}

bool StoreArea::hasJob(const QString &op, const QString &refId)
{
    return _store.hasJob(op, refId);
}

void StoreArea::enqueueDocPut(const QString &shopId, const QString &col, const QString &id,
        const Json &data, const std::optional<QStringList> &mergeKeys, const std::optional<Json> &before)
{
    _store.enqueueDocPut(shopId, col, id, data, mergeKeys, before);
}

void StoreArea::enqueueDocDelete(const QString &shopId, const QString &col, const QString &id)
{
    _store.enqueueDocDelete(shopId, col, id);
}

bool StoreArea::hasPendingDocJob(const QString &shopId, const QString &col, const QString &id)
{
    return _store.hasPendingDocJob(shopId, col, id);
}

QString StoreArea::docRef(const QString &shopId, const QString &col, const QString &id)
{
    return LocalDb::docRef(shopId, col, id);
}

base::Json StoreArea::stripOrderImages(const Json &order)
{
    return LocalDb::stripOrderImages(order);
}

bool StoreArea::orderBelongsToOtherShop(const QString &orderId, const QString &shopId)
{
    return _store.orderBelongsToOtherShop(orderId, shopId);
}

void StoreArea::removeOrderRows(const QString &shopId, const QString &orderId)
{
    _store.removeOrderRows(shopId, orderId);
}

void StoreArea::writeProductRow(const LocalProduct &product)
{
    _store.writeProductRow(product);
}

void StoreArea::addStock(const QString &shopId, const QString &productId, double delta)
{
    _store.addStock(shopId, productId, delta);
}

bool StoreArea::addVariantStock(const QString &shopId, const QString &productId,
        const QString &variantLabel, double delta)
{
    return _store.addVariantStock(shopId, productId, variantLabel, delta);
}

std::optional<base::Json> StoreArea::productRow(const QString &shopId, const QString &id)
{
    return _store.productRow(shopId, id);
}

void StoreArea::deleteProduct(const QString &shopId, const QString &id)
{
    _store.deleteProduct(shopId, id);
}

std::optional<base::Json> StoreArea::liveDocFields(
        const QString &shopId, const QString &col, const QString &id)
{
    return _store.liveDocFields(shopId, col, id);
}

double StoreArea::takeOrphanStock(const QString &shopId, const QString &productId)
{
    return _store.takeOrphanStock(shopId, productId);
}

} // namespace local_core
