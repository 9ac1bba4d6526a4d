#pragma once

// The catalogue area of the store: products and their stock.
// LocalDb owns one and hands it out (LocalDb::catalogue()); the invariants cited are those of
// local_db.h.

#include "local_core/store/store_area.h"
#include "local_core/local_product.h"

namespace local_core {

// The columns of a product that rows are matched by (CatalogueStore::productKeys).
struct ProductKeys
{
    QString id;
    QString name;
    QString barcode;
};

class CatalogueStore : public StoreArea
{
public:
    using StoreArea::StoreArea;

    void upsertProduct(const LocalProduct &product);
    std::vector<Json> products(
            const QString &shopId, Ingredients ingredients, WithRaw withRaw = WithRaw::Yes);
    // The ids of the shop's products in the order products() gives them (a catalogue read).
    QStringList productIds(const QString &shopId, Ingredients ingredients);
    // The id, name and barcode columns of every product, ingredients included, in the order
    // products() gives them, without the stored JSON: what matching rows by name or barcode
    // reads. Not a catalogue read.
    std::vector<ProductKeys> productKeys(const QString &shopId);
    std::optional<Json> productRow(const QString &shopId, const QString &id);
    // The product's name and stock columns as productRow would give them (a name that is not
    // text as empty, a stock that is not a number as none), read without the rest of the row.
    struct NameAndStock
    {
        QString name;
        std::optional<double> stock;
    };
    std::optional<NameAndStock> productNameAndStock(const QString &shopId, const QString &id);
    void deleteProduct(const QString &shopId, const QString &id);
    void applyStockDeltaLocal(const QString &shopId, const QString &productId, double delta);
    // Adds `delta` to the stock of the product's variant labelled `variantLabel` (kept in
    // the product's JSON); false, changing nothing, when the product or the variant is not
    // here. Queues nothing.
    bool applyVariantStockDeltaLocal(const QString &shopId, const QString &productId,
            const QString &variantLabel, double delta);

    // Reads of a shop's whole catalogue (products() or productIds() with more than the
    // ingredients) since the store was opened: a listener that follows the change stream
    // should not add to it.
    quint64 catalogueReads() const { return _catalogueReads; }

private:
    friend class StoreArea;
    void writeProductRow(const LocalProduct &p);
    void addStock(const QString &shopId, const QString &productId, double delta);
    bool addVariantStock(const QString &shopId, const QString &productId,
            const QString &variantLabel, double delta);

    quint64 _catalogueReads = 0;
};

} // namespace local_core
