#include "core/online/couriers.h"

#include "core/storefront/storefront_config.h"

namespace core {

const std::vector<std::pair<QString, QString>> &knownCouriers()
{
    static const std::vector<std::pair<QString, QString>> couriers = [] {
        std::vector<std::pair<QString, QString>> out;
        for (const StorefrontChoice &c : storefrontCouriers())
            out.emplace_back(QString::fromUtf8(c.value), QString::fromUtf8(c.name));
        return out;
    }();
    return couriers;
}

std::optional<QString> courierLogoAsset(const QString &code)
{
    if (code == QLatin1String("anousith") || code == QLatin1String("hal") || code == QLatin1String("mixay"))
        return QStringLiteral("assets/couriers/") + code + QStringLiteral(".png");
    return std::nullopt;
}

} // namespace core
