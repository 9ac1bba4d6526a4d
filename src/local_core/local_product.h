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

} // namespace local_core
