/*
 * Builds the lists of couriers to choose from. The storefront's table is converted once by
 * knownCouriers(), and shopCouriers() filters a shop's configured codes against it, takes the
 * labels from it and finally makes room for the courier an order already has.
 */
#include "core/online/couriers.h"

#include "base/json_reader.h"
#include "core/storefront/storefront_config.h"

#include <algorithm>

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

// The path is put together only after the code has matched one of the three names, so other text
// never ends up in it.
std::optional<QString> courierLogoAsset(const QString &code)
{
    if (code == QLatin1String("anousith") || code == QLatin1String("hal") || code == QLatin1String("mixay"))
        return QStringLiteral("assets/couriers/") + code + QStringLiteral(".png");
    return std::nullopt;
}

// The result keeps the order of the shop's list, and `has` looks at what was added so far, so a
// repeated code keeps its first place.
std::vector<std::pair<QString, QString>> shopCouriers(const base::Json *storefront, const base::Json &courier)
{
    QStringList codes;
    if (storefront && storefront->is_object())
        if (const base::Json *list = base::jFind(*storefront, "couriers"); list && list->is_array())
            for (const base::Json &c : *list)
                if (c.is_string())
                    codes << QString::fromStdString(c.get<std::string>());
    // The default applies when no text code was read at all. A list holding nothing but unknown
    // codes is not empty and does not bring it in.
    if (codes.isEmpty())
        codes = {QStringLiteral("anousith"), QStringLiteral("hal")};
    std::vector<std::pair<QString, QString>> out;
    auto has = [&](const QString &code) {
        return std::any_of(out.begin(), out.end(), [&](const auto &e) { return e.first == code; });
    };
    for (const QString &code : codes) {
        if (has(code))
            continue;
        const auto &known = knownCouriers();
        const auto it = std::find_if(known.begin(), known.end(), [&](const auto &e) { return e.first == code; });
        if (it == known.end())
            continue;
        if (code == QLatin1String("other")) {
            const QString label = storefront ? base::jAnyText(*storefront, "otherCourier").trimmed() : QString();
            if (!label.isEmpty())
                out.emplace_back(code, label);
            continue;
        }
        out.emplace_back(code, it->second);
    }
    // The order's own code is not checked against the known table, so an order keeps its courier
    // after the shop drops it, and "other" can appear here even when the shop gave it no label.
    // The code itself is the default label.
    const QString own = courier.is_object() ? base::jAnyText(courier, "code") : QString();
    if (!own.isEmpty() && !has(own))
        out.emplace_back(own, base::jAnyText(courier, "name", own));
    return out;
}

} // namespace core
