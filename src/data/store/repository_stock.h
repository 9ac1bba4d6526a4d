#pragma once

// The stock of one shop's repository (data/store/pos_repository.h): moving a product's or a
// variant's stored stock by a change, queued as a stock_delta in the same transaction
// (the repository's invariant 2), reading it back, and the shop's stock ledger. Stock moves
// only as changes: nothing here writes a stock value. Owned by its repository, reached as
// `repo.stock()`; event-loop thread only.

#include "data/store/repository_area.h"

#include <QString>

#include <optional>

namespace data {

class RepositoryStock : public RepositoryArea
{
public:
    // One entry of the shop's stock ledger ("stock_moves").
    struct StockMove
    {
        qint64 balanceAfter = 0;
        QString byUser;
        QString productId;
        QString productName;
        qint64 qty = 0;
        QString reason;
        QString type;
    };

    // A product's stock as stored now, with the fraction a recipe may leave (this device's
    // warehouse stock when the shop keeps warehouses), and its name.
    struct StoredStock
    {
        QString name;
        double stock = 0;
    };

    explicit RepositoryStock(PosRepository &repo)
        : RepositoryArea(repo)
    { }

    // Nothing for an empty id or a zero delta. `sale`: the order id of the sale whose own
    // change this is (its stock out, its void or its edit), empty for any other. `once`: the
    // name of a change made once in the shop whichever device makes it
    // (OutboxStore::enqueueStockDelta), empty for any other.
    void adjustStock(const QString &productId, double delta, const QString &sale = {},
            const QString &once = {});
    // The stored stock of the product's variant labelled `variantLabel` by `delta`, queued as
    // a stock_delta naming the variant, one transaction; false, changing nothing, when the
    // product or the variant is not stored. True for a zero delta of a stored variant.
    bool adjustVariantStock(const QString &productId, const QString &variantLabel, double delta,
            const QString &sale = {}, const QString &once = {});
    // None without the product.
    std::optional<StoredStock> storedStock(const QString &productId);
    // The stored stock of the product's variant labelled `variantLabel`, read from the stored
    // document without decoding the product (no price is read); none without the product or
    // the variant.
    std::optional<double> storedVariantStock(const QString &productId, const QString &variantLabel);
    // Nothing for an empty product id or a zero quantity.
    void logStockMove(const StockMove &move);
};

} // namespace data
