/*
 * Decides whether the current role may do an action, and converts personal overrides to and from
 * the shop configuration's staffPerms object. A decision tries Admin first, then the override,
 * then the table's default for the role. Overrides are stored through parse or the filtering
 * setOverrides, and both drop keys that the permission table lacks.
 */
#include "core/staff/perms.h"

#include "base/json.h"
#include "core/staff/perm_def.h"

namespace core {

namespace {

// Roles are compared exactly, letter case included: "admin" would get the cashier defaults.
const QString kAdmin = QStringLiteral("Admin");
const QString kManager = QStringLiteral("Manager");

} // namespace

bool Perms::can(const QString &key) const
{
    if (_role == kAdmin)
        return true;
    // An override wins in both directions, so a false also takes away what the role grants by
    // default.
    const auto it = _over.constFind(key);
    if (it != _over.constEnd())
        return it.value();
    return defaultFor(_role, key);
}

bool Perms::isAdmin() const
{
    return _role == kAdmin;
}

// Managing includes viewing: a Manager has stock.view off by default and still passes through
// stock.manage.
bool Perms::canSeeStock() const
{
    return can(QStringLiteral("stock.manage")) || can(QStringLiteral("stock.view"));
}

bool Perms::defaultFor(const QString &role, const QString &key)
{
    if (role == kAdmin)
        return true;
    const PermDef *def = permDefByKey(key);
    if (!def)
        return false;
    return role == kManager ? def->manager : def->cashier;
}

void Perms::setRole(const QString &role)
{
    // A blank role is ignored and the earlier one stays; only reset() empties it.
    const QString trimmed = role.trimmed();
    if (!trimmed.isEmpty())
        _role = trimmed;
}

void Perms::setOverrides(const base::Json &raw)
{
    _over = parse(raw);
}

void Perms::setOverrides(const PermOverrides &overrides)
{
    PermOverrides kept;
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        if (permDefByKey(it.key()))
            kept.insert(it.key(), it.value());
    _over = std::move(kept);
}

PermOverrides Perms::parse(const base::Json &raw)
{
    PermOverrides out;
    if (!raw.is_object())
        return out;
    // Only true booleans under known keys survive: {"sale.void": true, "sale.edit": 1, "x": true}
    // yields sale.void alone.
    for (const auto &[key, value] : raw.items()) {
        const QString k = QString::fromStdString(key);
        if (value.is_boolean() && permDefByKey(k))
            out.insert(k, value.get<bool>());
    }
    return out;
}

PermOverrides Perms::ofShop(const base::Json &config, const QString &uid)
{
    if (uid.isEmpty() || !config.is_object())
        return {};
    const auto perms = config.find("staffPerms");
    if (perms == config.end() || !perms->is_object())
        return {};
    const auto entry = perms->find(uid.toStdString());
    if (entry == perms->end())
        return {};
    return parse(*entry);
}

base::Json Perms::mergedShopMap(
        const base::Json &config, const QString &uid, const PermOverrides &overrides)
{
    base::Json out = base::Json::object();
    const std::string self = uid.toStdString();
    if (config.is_object()) {
        const auto perms = config.find("staffPerms");
        if (perms != config.end() && perms->is_object())
            for (const auto &[key, value] : perms->items())
                if (key != self && value.is_object())
                    out[key] = value;
    }
    // Without overrides the person's key is left out altogether, so ofShop finds no entry in this
    // map and the role defaults apply.
    if (!overrides.isEmpty() && !uid.isEmpty())
        out[self] = toJson(overrides);
    return out;
}

base::Json Perms::toJson(const PermOverrides &overrides)
{
    base::Json out = base::Json::object();
    for (const PermDef &def : permDefs()) {
        const auto it = overrides.constFind(def.key);
        if (it != overrides.constEnd())
            out[def.key.toStdString()] = it.value();
    }
    return out;
}

void Perms::reset()
{
    _role.clear();
    _over.clear();
}

} // namespace core
