#pragma once

// The products decoded from their stored JSON, shared by every repository of one store and
// owned by its device scope (data/store/pos_repository.h); read and filled by the catalogue
// area (data/store/repository_catalogue.h). Event-loop thread only.

#include "core/catalogue/product.h"

#include <QString>

#include <optional>
#include <set>
#include <unordered_map>

namespace data {

struct ProductCache
{
    // By shop id + "/" + product id (none: the JSON is unreadable), valid while the store's
    // productsRevision is `revision`. The column values, which change without the revision
    // (stock), are laid over at each read. Hashed: each pulled page looks up, drops and
    // stores hundreds of products, and a tree of tens of thousands costs a string comparison
    // and a cache miss at every level of each.
    std::unordered_map<QString, std::optional<core::Product>> products;
    int revision = -1;
    // The currency `products` hold their prices in; a read in another one starts them over.
    QString currency;
    // Products already logged as unreadable under the current revision (invariant 5 of
    // data/store/repository_catalogue.h).
    std::set<QString> reportedBad;
};

} // namespace data
