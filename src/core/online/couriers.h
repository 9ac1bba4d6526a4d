#pragma once

// The couriers the program knows, in their order, and the logo packaged for each of them. The
// table is the storefront's courier table (core::storefrontCouriers); "other" is a courier the
// shop names itself.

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

} // namespace core
