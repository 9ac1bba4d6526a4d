#pragma once

// The catalogue area of the store: products and their stock.
// LocalDb owns one of each and forwards its public calls here; see local_db.h for what
// each call does and the invariants it keeps.

#include "local_core/store/store_area.h"
#include "local_core/local_product.h"

namespace local_core {

class CatalogueStore : public StoreArea
{
public:
    using StoreArea::StoreArea;

    void writeProductRow(const LocalProduct &p);
    void upsertProduct(const LocalProduct &product);
    std::vector<Json> products(const QString &shopId, Ingredients ingredients, WithRaw withRaw);
    QStringList productIds(const QString &shopId, Ingredients ingredients);
    std::optional<Json> productRow(const QString &shopId, const QString &id);
    void deleteProduct(const QString &shopId, const QString &id);
    void addStock(const QString &shopId, const QString &productId, double delta);
    void applyStockDeltaLocal(const QString &shopId, const QString &productId, double delta);
    bool addVariantStock(const QString &shopId, const QString &productId,
            const QString &variantLabel, double delta);
    bool applyVariantStockDeltaLocal(const QString &shopId, const QString &productId,
            const QString &variantLabel, double delta);
};

} // namespace local_core
