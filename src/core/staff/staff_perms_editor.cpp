/*
 * Holds a working role, overrides and chosen position beside the values they started from, and
 * compares the two for the unsaved state and the audit list. In user mode load must bring the
 * overrides and position; in position mode the constructor has them all. auditChanges has to run
 * before markSaved, which overwrites the saved overrides it compares with.
 */
#include "core/staff/staff_perms_editor.h"

namespace core {

namespace {

QString positionName(const std::optional<base::Json> &config, const std::optional<QString> &id)
{
    if (!config || !id)
        return QStringLiteral("-");
    const std::optional<StaffPosition> p = positionById(*config, *id);
    return p ? p->name : QStringLiteral("-");
}

base::Json change(const QString &field, const QString &label, const QString &from, const QString &to)
{
    return base::Json{{"f", field.toStdString()}, {"l", label.toStdString()}, {"from", from.toStdString()},
            {"to", to.toStdString()}};
}

QString allowedWord(bool on)
{
    return on ? QStringLiteral("ໄດ້") : QStringLiteral("ບໍ່ໄດ້");
}

} // namespace

QString roleWord(const QString &role)
{
    if (role == u"Admin")
        return QStringLiteral("ແອດມິນ");
    if (role == u"Manager")
        return QStringLiteral("ຜູ້ຈັດການ");
    return QStringLiteral("ແຄຊເຊຍ");
}

// _inputRole is declared before _role, so the role is copied before it is moved from; swapping the
// fields would leave _inputRole empty.
StaffPermsEditor::StaffPermsEditor(QString uid, QString name, QString role)
    : _uid(std::move(uid))
    , _name(std::move(name))
    , _inputRole(role)
    , _role(std::move(role))
{ }

// _position is declared after the fields filled from `position`, so the move comes last.
StaffPermsEditor::StaffPermsEditor(StaffPosition position)
    : _name(position.name)
    , _inputRole(position.base)
    , _role(position.base)
    , _over(position.perms)
    , _saved(position.perms)
    , _position(std::move(position))
{ }

void StaffPermsEditor::load(const base::Json &config)
{
    // Unsaved overrides and the position choice are replaced here, but the role is left alone.
    _config = config;
    _over = _saved = Perms::ofShop(config, _uid);
    if (const std::optional<StaffPosition> p = positionOfUser(config, _uid))
        _chosen = _loadedPosition = p->id;
    else
        _chosen = _loadedPosition = std::nullopt;
}

std::vector<StaffPosition> StaffPermsEditor::positions() const
{
    return _config ? positionsOf(*_config) : std::vector<StaffPosition>{};
}

bool StaffPermsEditor::value(const QString &key) const
{
    const auto it = _over.constFind(key);
    return it != _over.constEnd() ? *it : Perms::defaultFor(_role, key);
}

void StaffPermsEditor::set(const QString &key, bool on)
{
    // An account with a hand-changed right no longer matches its position, so the choice is
    // dropped.
    if (!editingPosition())
        _chosen.reset();
    // For a right that is off by default, switching it on stores true and switching it off again
    // removes the entry.
    if (on == Perms::defaultFor(_role, key))
        _over.remove(key);
    else
        _over.insert(key, on);
}

void StaffPermsEditor::setRole(const QString &role)
{
    _role = role;
    _chosen.reset();
    // A right granted to a cashier as an override is dropped here if the new role has it by
    // default; overrides that still differ stay. erase returns the next entry, so only the other
    // branch advances.
    for (auto it = _over.begin(); it != _over.end();) {
        if (it.value() == Perms::defaultFor(_role, it.key()))
            it = _over.erase(it);
        else
            ++it;
    }
}

void StaffPermsEditor::pickPosition(const StaffPosition &position)
{
    // The fields are assigned directly because setRole and set would clear the choice.
    _role = position.base;
    _over = position.perms;
    _chosen = position.id;
}

void StaffPermsEditor::lockAdvised()
{
    if (!editingPosition())
        _chosen.reset();
    for (const PermDef &def : permDefs()) {
        if (!def.risky)
            continue;
        // Every risky right ends up off: one that is on by default needs a false override, one
        // that is off by default needs its override gone. Other rights keep their values.
        if (Perms::defaultFor(_role, def.key))
            _over.insert(def.key, false);
        else
            _over.remove(def.key);
    }
}

bool StaffPermsEditor::moneyRightsOpen() const
{
    for (const PermDef &def : permDefs())
        if (def.risky && value(def.key))
            return true;
    return false;
}

bool StaffPermsEditor::sameMap(const PermOverrides &a, const PermOverrides &b)
{
    // The loop only looks for a's keys in b, so without the size check an extra key in b would go
    // unnoticed.
    if (a.size() != b.size())
        return false;
    for (auto it = a.constBegin(); it != a.constEnd(); ++it) {
        const auto other = b.constFind(it.key());
        if (other == b.constEnd() || *other != it.value())
            return false;
    }
    return true;
}

bool StaffPermsEditor::dirty() const
{
    // Switching a right on and back restores the map, yet an account loaded with a position stays
    // dirty because set cleared the choice.
    return _role != _inputRole || !sameMap(_over, _saved) || _chosen != _loadedPosition;
}

std::vector<StaffPermsEditor::Group> StaffPermsEditor::groups(const QString &query)
{
    std::vector<Group> out;
    for (const QString group : {QStringLiteral("sale"), QStringLiteral("stock"), QStringLiteral("money"),
                 QStringLiteral("manage")}) {
        Group g{group, {}};
        for (const PermDef &def : permDefs()) {
            if (def.group != group || def.key == u"ai.assistant")
                continue;
            // Only the row's text is lower-cased, so the query must already be in lower case to
            // match.
            if (query.isEmpty() || (def.label + u' ' + def.desc + u' ' + def.key).toLower().contains(query))
                g.rows.push_back(&def);
        }
        if (!g.rows.empty())
            out.push_back(std::move(g));
    }
    return out;
}

base::Json StaffPermsEditor::auditChanges() const
{
    base::Json list = base::Json::array();
    if (_role != _inputRole)
        list.push_back(change(QStringLiteral("role"), QStringLiteral("ແມ່ແບບ"), roleWord(_inputRole), roleWord(_role)));
    if (_chosen != _loadedPosition)
        list.push_back(change(QStringLiteral("position"), QStringLiteral("ຕຳແໜ່ງ"), positionName(_config, _loadedPosition),
                positionName(_config, _chosen)));
    for (const PermDef &def : permDefs()) {
        // Effective values are compared, not overrides, so a change of role alone also lists the
        // rights it gives or takes.
        const bool before = _inputRole == u"Admin"
                || (_saved.contains(def.key) ? _saved.value(def.key) : Perms::defaultFor(_inputRole, def.key));
        const bool after = isAdmin() || value(def.key);
        if (before != after)
            list.push_back(change(def.key, def.label, allowedWord(before), allowedWord(after)));
    }
    return list;
}

void StaffPermsEditor::markSaved()
{
    _saved = _over;
}

void StaffPermsEditor::addPosition(const StaffPosition &position)
{
    // The local configuration gets the position too, so that positions() and the audit can find it
    // by id.
    if (_config)
        (*_config)["staffPositions"] = mergedPositions(*_config, position);
    else
        _config = base::Json{{"staffPositions", mergedPositions(base::Json::object(), position)}};
    _chosen = position.id;
}

} // namespace core
