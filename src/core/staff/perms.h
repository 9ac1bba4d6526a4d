#pragma once

// Whether the person now at the till may do a guarded action ("sale.void", "stock.manage", ...).
// One object holds the role and the person's own overrides from the shop configuration; it is
// made once with the program's services (core::TillStaff) and handed to every screen that
// consults it, which asks at the moment of each check. The POS screen sets them at start, on
// each configuration change and on each PIN switch. Event-loop thread only.
//
// Invariants:
//  1. "Admin" may do everything, also keys outside the table; overrides are never consulted.
//  2. Any other role takes its override when one exists, else the table default of its role
//     ("Manager" has its own column; every other role, "manager" in lower case included,
//     takes the cashier column).
//  3. Only table keys with a boolean value ever become overrides (`parse`), so a key that is
//     not in the table is refused for every role but "Admin".

#include <nlohmann/json_fwd.hpp>

#include <QMap>
#include <QString>

namespace core {

// Permission key to allowed, as taken from the shop configuration's `staffPerms`.
using PermOverrides = QMap<QString, bool>;

class Perms
{
public:
    bool can(const QString &key) const;
    bool isAdmin() const;
    bool canSeeStock() const;
    static bool defaultFor(const QString &role, const QString &key);

    const QString &role() const { return _role; }
    // Stores the trimmed role; blanks only leave the role as it was.
    void setRole(const QString &role);

    const PermOverrides &overrides() const { return _over; }
    void setOverrides(const nlohmann::ordered_json &raw);
    // The typed form of the same step, as `ofShop` gives it; keys outside the table are dropped.
    void setOverrides(const PermOverrides &overrides);

    // Overrides from any value; never throws: what is not a table key with a boolean is dropped.
    static PermOverrides parse(const nlohmann::ordered_json &raw);
    // The overrides of `uid` in `config`'s `staffPerms`; empty for a missing config or uid.
    static PermOverrides ofShop(const nlohmann::ordered_json &config, const QString &uid);
    // The new value of `staffPerms` with `uid`'s entry replaced by `overrides` (removed when
    // they are empty). Entries that are not maps are dropped.
    static nlohmann::ordered_json mergedShopMap(const nlohmann::ordered_json &config,
            const QString &uid, const PermOverrides &overrides);
    // The stored form of overrides, keys in table order.
    static nlohmann::ordered_json toJson(const PermOverrides &overrides);

    // Back to the start state: no role (cashier defaults) and no overrides. Until the POS
    // screen sets a role, nothing beyond the cashier defaults is allowed.
    void reset();

private:
    QString _role;
    PermOverrides _over;
};

} // namespace core
