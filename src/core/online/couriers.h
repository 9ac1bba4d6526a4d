#pragma once

// The couriers the program knows, in their order, and the logo packaged for each of them. The
// table is the storefront's courier table (core::storefrontCouriers); "other" is a courier the
// shop names itself.

#include "base/json.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace core {

// (code, label): "anousith", "hal", "mixay", "other".
const std::vector<std::pair<QString, QString>> &knownCouriers();
// "assets/couriers/<code>.png" for the three couriers with a logo; none for "other" and any
// other code.
std::optional<QString> courierLogoAsset(const QString &code);

// The couriers a shop offers, as (code, label): the text codes of `storefront`'s "couriers"
// ("anousith" and "hal" without a configuration or a text code), each once, known codes only,
// "other" under the trimmed "otherCourier" and only when that is not empty; then the order's
// own courier (`courier` "code", "name") when no entry has its code.
std::vector<std::pair<QString, QString>> shopCouriers(const base::Json *storefront, const base::Json &courier);

} // namespace core
