// The catalogue and documents calls of the store, forwarded to their areas
// (local_core/store/).

#include "local_core/local_db.h"

#include "local_core/store/catalogue_store.h"
#include "local_core/store/documents_store.h"

namespace local_core {

using base::Json;

void LocalDb::writeProductRow(const LocalProduct &p)
{
    _catalogue->writeProductRow(p);
}

void LocalDb::upsertProduct(const LocalProduct &product)
{
    _catalogue->upsertProduct(product);
}

std::vector<Json> LocalDb::products(const QString &shopId, Ingredients ingredients, WithRaw withRaw)
{
    // A read that asks for ingredients alone leaves _catalogueReads as it was; any other choice
    // adds one. The count goes up before the store is called, so a read that throws is counted
    // too.
    if (ingredients != Ingredients::Only)
        ++_catalogueReads;
    return _catalogue->products(shopId, ingredients, withRaw);
}

QStringList LocalDb::productIds(const QString &shopId, Ingredients ingredients)
{
    // The same rule as in products(), on the same counter: a caller that reads the rows and then
    // the ids, neither with Ingredients::Only, raises it by 2.
    if (ingredients != Ingredients::Only)
        ++_catalogueReads;
    return _catalogue->productIds(shopId, ingredients);
}

// A lookup of one row does not touch _catalogueReads. A missing result is nullopt, which a caller
// can tell from an empty map.
std::optional<Json> LocalDb::productRow(const QString &shopId, const QString &id)
{
    return _catalogue->productRow(shopId, id);
}

void LocalDb::deleteProduct(const QString &shopId, const QString &id)
{
    _catalogue->deleteProduct(shopId, id);
}

// The change is a double because stock may hold a fraction, as LocalProduct::stock does.
void LocalDb::addStock(const QString &shopId, const QString &productId, double delta)
{
    _catalogue->addStock(shopId, productId, delta);
}

// Unlike addStock, this hands back the catalogue store's bool, so a caller that ignores it loses
// that answer.
bool LocalDb::addVariantStock(const QString &shopId, const QString &productId,
        const QString &variantLabel, double delta)
{
    return _catalogue->addVariantStock(shopId, productId, variantLabel, delta);
}

// Takes the same arguments as addVariantStock but reaches a different store method, so swapping
// one for the other still compiles and must be a deliberate choice.
bool LocalDb::applyVariantStockDeltaLocal(const QString &shopId, const QString &productId,
        const QString &variantLabel, double delta)
{
    return _catalogue->applyVariantStockDeltaLocal(shopId, productId, variantLabel, delta);
}

void LocalDb::applyStockDeltaLocal(const QString &shopId, const QString &productId, double delta)
{
    _catalogue->applyStockDeltaLocal(shopId, productId, delta);
}

std::vector<Json> LocalDb::docs(const QString &shopId, const QString &col)
{
    return _documents->docs(shopId, col);
}

std::optional<Json> LocalDb::doc(const QString &shopId, const QString &col, const QString &id)
{
    return _documents->doc(shopId, col, id);
}

// The stored body of a live document (without id), or nullopt when missing or deleted.
std::optional<Json> LocalDb::liveDocFields(
        const QString &shopId, const QString &col, const QString &id)
{
    return _documents->liveDocFields(shopId, col, id);
}

// The merge choice goes on untouched; nothing is read or combined at this level.
void LocalDb::putDoc(
        const QString &shopId, const QString &col, const QString &id, const Json &data, Merge merge)
{
    _documents->putDoc(shopId, col, id, data, merge);
}

void LocalDb::addDoc(const QString &shopId, const QString &col, const QString &id, const Json &data)
{
    _documents->addDoc(shopId, col, id, data);
}

void LocalDb::deleteDoc(const QString &shopId, const QString &col, const QString &id)
{
    _documents->deleteDoc(shopId, col, id);
}

// The step is a JSON value, not a double as in addStock, so an integer such as 1 reaches the
// documents store still an integer.
void LocalDb::incDocField(const QString &shopId, const QString &col, const QString &id,
        const QString &field, const Json &delta)
{
    _documents->incDocField(shopId, col, id, field, delta);
}

} // namespace local_core
