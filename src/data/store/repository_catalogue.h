#pragma once

// The products of one shop's repository (data/store/pos_repository.h): reading the catalogue
// through the store's cache of decoded products, saving and deleting products. A save moves
// stock only by the change asked for; the stock area (data/store/repository_stock.h) moves it
// otherwise. Owned by its repository, reached as `repo.catalogue()`; event-loop thread only.
//
// Invariant of the area (numbered as the repository's, so a citation names one):
//  5. One unreadable product is left out of every read (and logged once); the rest of the
//     catalogue still reads.

#include "base/json.h"
#include "data/store/catalogue_entry.h"
#include "data/store/catalogue_rows.h"
#include "data/store/repository_area.h"
#include "local_core/local_db.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace local_core {
struct ProductKeys;
}

namespace core {
struct Product;
} // namespace core

namespace data {

// Why a product save (RepositoryCatalogue::saveProduct) changed its stock, and who changed it.
struct ProductStockNote
{
    QString reason; // empty: by the change's sign
    QString user;
    // A document write's stock increment comes with the movement its writer adds itself.
    enum class Movement { Written, ByCaller } movement = Movement::Written;
};

class RepositoryCatalogue : public RepositoryArea
{
public:
    using Ingredients = local_core::LocalDb::Ingredients;
    // Changes of variants' stock an editor asks for, by variant label.
    using VariantStockChanges = QHash<QString, double>;

    explicit RepositoryCatalogue(PosRepository &repo)
        : RepositoryArea(repo)
    { }

    // Products carry this device's warehouse stock when the shop keeps warehouses. Every read
    // decodes the prices as money in `currency`, the shop's (core::Product::fromJson); a
    // product whose price is past what money holds is unreadable (invariant 5).
    std::vector<core::Product> loadProducts(
            const QString &currency, Ingredients ingredients = Ingredients::Exclude);
    std::optional<core::Product> productById(const QString &id, const QString &currency);
    // The same list with each product's place in the store's order.
    std::vector<CatalogueEntry> loadCatalogue(
            const QString &currency, Ingredients ingredients = Ingredients::Exclude);
    // What the listed products are now, one update per distinct id, read row by row: the
    // change stream names the products a write touched, and a list applies just those.
    std::vector<CatalogueUpdate> productsByIds(const QStringList &ids, const QString &currency,
            Ingredients ingredients = Ingredients::Exclude);
    // The rows productsByIds would decode, read on this thread; decodeCatalogueRows decodes
    // them on any thread, and keepDecoded hands back the updates, keeping what was decoded
    // in the cache while no product was written since the read.
    CatalogueRows readCatalogueRows(const QStringList &ids, const QString &currency,
            Ingredients ingredients = Ingredients::Exclude);
    std::vector<CatalogueUpdate> keepDecoded(DecodedCatalogue decoded);
    // The id, name and barcode of every product, ingredients included, in loadProducts'
    // order, without decoding any (local_core::CatalogueStore::productKeys).
    std::vector<local_core::ProductKeys> productKeys();
    // The ids of loadCatalogue's products, in its order, without decoding any.
    QStringList catalogueIds(Ingredients ingredients = Ingredients::Exclude);
    // How many products the server had when this shop's first pull began, while that pull
    // has not read the shop's documents to their end; none otherwise.
    std::optional<qint64> firstPullTotal();
    // Whole-catalogue reads of the store so far (LocalDb::catalogueReads).
    quint64 catalogueReads() const;
    // Stores the product (doc_put without stock). The stock of a product the store holds is
    // never set by a save: it moves by `stockChange` (an editor's "changed by X from what I
    // showed", 0 when the stock field was not edited), in the same transaction, as a
    // stock_delta. A new product starts at its `stock` plus `stockChange`. Variants alike: one
    // the stored product has keeps its stored stock and moves by its entry in
    // `variantChanges`; one new to it starts at its `stock`; each change travels as a
    // stock_delta naming the variant. Every change of a stored product's or stored variant's
    // stock is written with its stock movement in the same transaction, so the stock ledger
    // counts it (a new product's or variant's opening stock is no movement): `note` gives its
    // reason and who made it, the reason otherwise by its sign (editStockInReason,
    // editStockOutReason).
    using StockNote = ProductStockNote;
    void saveProduct(const core::Product &product, double stockChange = 0,
            const VariantStockChanges &variantChanges = {}, const StockNote &note = {});
    static QString editStockInReason(); // "ຮັບເຄື່ອງ/ເຕີມສະຕັອກ"
    static QString editStockOutReason(); // "ປັບສະຕັອກ (ແກ້ເອງ)"
    // Edited minus shown stock of every variant both hold, by label; zeros left out.
    static VariantStockChanges variantStockChanges(
            const core::Product &shown, const core::Product &edited);
    // Gives a product without an id a new one, saves it and returns the id.
    QString saveNewProduct(const core::Product &product);
    void deleteProduct(const QString &id);
    // Loads the shop's network pictures (product photos, pictures in the shop configuration
    // and in promotions) into the image cache; gives how many were loaded, 0 on any failure.
    // The products are read in `currency`, the shop's, as every read (the cache keeps them).
    QCoro::Task<int> prefetchImages(QString currency);
    // The network pictures of the listed products (those still stored), read in `currency` as
    // prefetchImages reads them, and of the shop's configuration and promotions: a pull looks
    // up just the products it wrote.
    QStringList productImageUrls(const QStringList &ids, const QString &currency);
    QStringList shopImageUrls();
    // Loads `urls` into the image cache; gives how many were loaded, 0 on any failure.
    QCoro::Task<int> prefetchImageUrls(QStringList urls);

    // This device's warehouse stock by product id, for the products the shop manages in
    // warehouses (0 for one its warehouse holds none of); empty when it keeps none. Stock
    // changes not yet pushed count at once.
    std::map<QString, qint64> branchStocks();

private:
    std::optional<core::Product> decodeProduct(
            const base::Json &row, const base::Json &raw, const QString &currency);
    std::optional<core::Product> productFrom(const base::Json &row, const base::Json &raw,
            const std::map<QString, qint64> &stocks, const QString &currency);
    std::optional<core::Product> toProduct(const base::Json &row, const QString &currency);
    // Drops the decoded products whose revision rose since the cache was filled, and every
    // one when they were decoded in another currency than `currency`.
    void refreshProductCache(const QString &currency);
};

} // namespace data
