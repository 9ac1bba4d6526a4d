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

} // namespace local_core
