#pragma once

// Custom staff positions of the shop configuration (`config/main` keys `staffPositions` and
// `staffPositionOf`): named templates of a base role and permission overrides that the staff
// screens copy onto the users holding them. A position takes no part in permission checks
// itself. Pure functions; readers never throw on malformed data, writers return the whole new
// value of one key.

#include "core/staff/perms.h"

#include <nlohmann/json_fwd.hpp>

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace core {

struct StaffPosition
{
    QString id; // never empty; the staff screens make "pos" + epoch milliseconds
    QString name; // trimmed, never empty
    QString base = QStringLiteral("Cashier"); // "Manager" or "Cashier"
    PermOverrides perms;

    nlohmann::ordered_json toJson() const;
    StaffPosition copyWith(std::optional<QString> base = std::nullopt,
            std::optional<QString> name = std::nullopt,
            std::optional<PermOverrides> perms = std::nullopt) const;
    // None when raw is not a map or its id or trimmed name is empty.
    static std::optional<StaffPosition> fromJson(const nlohmann::ordered_json &raw);
};

std::vector<StaffPosition> positionsOf(const nlohmann::ordered_json &config);
std::optional<StaffPosition> positionById(const nlohmann::ordered_json &config, const QString &id);
std::optional<StaffPosition> positionOfUser(
        const nlohmann::ordered_json &config, const QString &uid);
// Lao title of a user: the owner's title for "Admin", else the position's name, else the
// role's title.
QString positionTitle(
        const nlohmann::ordered_json &config, const QString &uid, const QString &role);
// The new value of `staffPositions`: `p` replaces the position of its id in place (or is
// appended), and the one with `removeId` is dropped.
nlohmann::ordered_json mergedPositions(const nlohmann::ordered_json &config,
        const std::optional<StaffPosition> &p = std::nullopt, const QString &removeId = {});
// The new value of `staffPositionOf`; an empty id removes the user's assignment.
nlohmann::ordered_json mergedPositionOf(
        const nlohmann::ordered_json &config, const QString &uid, const QString &id);
QStringList usersInPosition(const nlohmann::ordered_json &config, const QString &id);

} // namespace core
