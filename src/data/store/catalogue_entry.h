#pragma once

#include "core/catalogue/product.h"

#include <QString>

#include <optional>

namespace data {

// A product as a list of the catalogue holds it: the product and its place in the store's
// order (sort order, then name).
struct CatalogueEntry
{
    core::Product product;
    qint64 sortOrder = 0;
};

// What a change of one product means for a list: its entry now, or none when it is gone from
// the list (deleted, unreadable, or an ingredient in a list without them).
struct CatalogueUpdate
{
    QString id;
    std::optional<CatalogueEntry> now;
};

// True when `a` comes before `b` in the store's order. Names compare by code unit, as the
// store's binary collation does for every text below U+E000.
inline bool catalogueBefore(const CatalogueEntry &a, const CatalogueEntry &b)
{
    if (a.sortOrder != b.sortOrder)
        return a.sortOrder < b.sortOrder;
    return a.product.name < b.product.name;
}

} // namespace data
