#pragma once

// Products read from the store and not decoded yet, so the decoding (a product's stored JSON,
// the dear part of reading a catalogue) can run on a worker thread while the store is read on
// the event loop: RepositoryCatalogue::readCatalogueRows reads them, decodeCatalogueRows
// decodes them anywhere, RepositoryCatalogue::keepDecoded takes the result back into the
// repository's cache on the event loop. productsByIds is the three in a row.

#include "base/json.h"
#include "core/catalogue/product.h"
#include "data/store/catalogue_entry.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace data {

struct CatalogueRows
{
    struct Row
    {
        QString id;
        // The products row (columns and stored JSON); none when the product is not in the
        // list asked for (gone, or an ingredient in a list without them).
        std::optional<base::Json> row;
        // The product decoded before (none inside: it could not be read), when cached.
        std::optional<std::optional<core::Product>> cached;
    };
    QString shopId;
    QString currency; // the prices are decoded as money in it, the shop's
    int revision = -1; // the store's products revision when read
    // This device's warehouse stock of managed products, by id.
    std::shared_ptr<const std::map<QString, qint64>> stocks;
    std::vector<Row> rows; // one per distinct id, in the order asked
};

struct DecodedCatalogue
{
    QString shopId;
    QString currency;
    int revision = -1;
    std::vector<CatalogueUpdate> updates; // one per row, in order
    // What was decoded now (before the columns' overlay), for the cache; none inside for a
    // product that could not be read, whose reason is in `unreadable`.
    std::vector<std::pair<QString, std::optional<core::Product>>> decoded;
    std::vector<std::pair<QString, QString>> unreadable; // id, why
};

// Decodes `rows`. Touches nothing shared: any thread may run it.
DecodedCatalogue decodeCatalogueRows(CatalogueRows rows);

} // namespace data
