#pragma once

// The storefront listings of a shop, through its repository: the products the storefront may
// sell (catalogue order, ingredients left out), each product's listing document of the
// collection "listings" (an empty map when it has none), the listed switch (the key "visible"
// alone) and the editor's save (a merge without "visible"). Every write is local and
// immediate; the repository sends it on. Event-loop thread; the repository must outlive this.

#include "base/json.h"
#include "core/catalogue/product.h"

#include <QList>
#include <QString>

namespace data {

class PosRepository;

class ListingStore
{
public:
    explicit ListingStore(PosRepository &repository);

    // Prices as money in `currency`, the shop's.
    QList<core::Product> listableProducts(const QString &currency);
    base::Json listing(const QString &productId);
    void setVisible(const QString &productId, bool visible);
    void save(const QString &productId, const base::Json &values);
    // `shopName` of the shop document, empty when missing.
    QString shopName();

private:
    PosRepository &_repo;
};

} // namespace data
