/*
 * Gives the areas of the store one shared way to reach LocalDb and each other. An area calls a
 * method here, which passes the call on either to LocalDb itself or to the sibling area that does
 * the work, and hands back any result. No rule about orders, stock or queued jobs is decided here;
 * a change in behaviour belongs in the target. Siblings are looked up through LocalDb at each
 * call, so they must exist by the time a forwarder is used.
 */
#include "local_core/store/store_area.h"

#include "local_core/store/catalogue_store.h"
#include "local_core/store/documents_store.h"
#include "local_core/store/orders_store.h"
#include "local_core/store/outbox_store.h"
#include "local_core/store/pulls_store.h"

namespace local_core {

// The database pointer is read from LocalDb once, here, so LocalDb must have set it before it
// builds an area, and replacing it later would leave the area with the old one. No sibling area is
// touched, so the areas can be built in any order.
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

// Wraps the name and ids in a StoreChange, with its last field fixed to false; the ids are moved,
// not copied again.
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
    _store._outbox->enqueue(op, refId, payload);
}

void StoreArea::upsertJob(const QString &op, const QString &refId, const Json &payload)
{
    _store._outbox->upsertJob(op, refId, payload);
}

bool StoreArea::hasJob(const QString &op, const QString &refId)
{
    return _store._outbox->hasJob(op, refId);
}

void StoreArea::enqueueDocPut(const QString &shopId, const QString &col, const QString &id,
        const Json &data, const std::optional<QStringList> &mergeKeys, const std::optional<Json> &before)
{
    _store._outbox->enqueueDocPut(shopId, col, id, data, mergeKeys, before);
}

// Takes the document as text and `before` as a plain pointer, which has to stay valid until the
// call returns.
void StoreArea::enqueueDocPutOfText(const QString &shopId, const QString &col, const QString &id,
        const std::string &dataText, const std::optional<QStringList> &mergeKeys,
        const Json *before)
{
    _store._outbox->enqueueDocPutOfText(shopId, col, id, dataText, mergeKeys, before);
}

void StoreArea::enqueueDocDelete(const QString &shopId, const QString &col, const QString &id)
{
    _store._outbox->enqueueDocDelete(shopId, col, id);
}

bool StoreArea::hasPendingDocJob(const QString &shopId, const QString &col, const QString &id)
{
    return _store._outbox->hasPendingDocJob(shopId, col, id);
}

QString StoreArea::docRef(const QString &shopId, const QString &col, const QString &id)
{
    return OutboxStore::docRef(shopId, col, id);
}

base::Json StoreArea::stripOrderImages(const Json &order)
{
    return OrdersStore::stripOrderImages(order);
}

// The order id comes first here but second in removeOrderRows; both are QString, so swapped
// arguments still compile.
bool StoreArea::orderBelongsToOtherShop(const QString &orderId, const QString &shopId)
{
    return _store._orders->orderBelongsToOtherShop(orderId, shopId);
}

void StoreArea::removeOrderRows(const QString &shopId, const QString &orderId)
{
    _store._orders->removeOrderRows(shopId, orderId);
}

void StoreArea::writeProductRow(const LocalProduct &product)
{
    _store._catalogue->writeProductRow(product);
}

void StoreArea::addStock(const QString &shopId, const QString &productId, double delta)
{
    _store._catalogue->addStock(shopId, productId, delta);
}

bool StoreArea::addVariantStock(const QString &shopId, const QString &productId,
        const QString &variantLabel, double delta)
{
    return _store._catalogue->addVariantStock(shopId, productId, variantLabel, delta);
}

std::optional<base::Json> StoreArea::productRow(const QString &shopId, const QString &id)
{
    return _store._catalogue->productRow(shopId, id);
}

void StoreArea::deleteProduct(const QString &shopId, const QString &id)
{
    _store._catalogue->deleteProduct(shopId, id);
}

std::optional<base::Json> StoreArea::liveDocFields(
        const QString &shopId, const QString &col, const QString &id)
{
    return _store._documents->liveDocFields(shopId, col, id);
}

// PullsStore keeps its takeOrphanStock private and befriends StoreArea alone; friendship is not
// inherited, so other areas need this forwarder. PullsStore also derives from StoreArea, and its
// own method hides this one: without it, the call below would come back here endlessly.
double StoreArea::takeOrphanStock(const QString &shopId, const QString &productId)
{
    return _store._pulls->takeOrphanStock(shopId, productId);
}

} // namespace local_core
