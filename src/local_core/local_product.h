#pragma once

#include "base/json.h"

#include <QString>

namespace local_core {

// The column values of one product row; `raw` is the whole product map, stored as its JSON.
struct LocalProduct
{
    QString shopId;
    QString id;
    QString name;
    QString category;
    double priceM = 0;
    double cost = 0;
    double stock = 0; // a recipe may leave a fraction
    qint64 lowStock = 0;
    bool trackStock = false;
    bool isAvailable = true;
    bool isIngredient = false;
    QString barcode;
    qint64 sortOrder = 0;
    base::Json raw = base::Json::object();
};

// The label a product variant is known by: its non-blank axis values joined with " · ".
QString variantLabelOf(const QString &size, const QString &color);

// The key under which a pulled change of a variant this device does not hold yet waits for
// it: the product id and the label, apart by U+001F, which neither holds.
QString variantStockKey(const QString &productId, const QString &variantLabel);

// The ref id of a variant's opening: the one change that puts on the server the stock a
// variant held before its changes travelled as movements. Every device names it alike, so
// the server keeps the first opening of a variant and refuses any other as its duplicate.
QString variantOpeningRef(const QString &shopId, const QString &productId, const QString &label);
bool isVariantOpeningRef(const QString &refId);
// The meta key set once the shop's variants were counted (and opened) for the first time.
QString variantOpeningsMetaKey(const QString &shopId);

// The ref id of a stock change that happens once in the shop whichever device makes it (a
// delivery order's payment taking its lines' stock): `once` names the change and the count
// of changes of this product or variant within it, so every device that makes it names it
// alike and the server keeps the first one made and refuses the others as its duplicates.
QString onceStockRef(const QString &shopId, const QString &productId, const QString &variantLabel,
        const QString &once);
bool isOnceStockRef(const QString &refId);
// The prefix of the meta keys under which the store keeps the once-changes it made itself
// until the server's movement under their key is pulled: one another device made first is
// already in this device's stock.
QString onceStockMetaPrefix(const QString &shopId);

} // namespace local_core
