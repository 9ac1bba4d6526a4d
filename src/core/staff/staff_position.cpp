/*
 * Reads custom positions and their holders out of the configuration map and builds new values for
 * the two keys that store them. Lookups by id or by user go through positionsOf, which leaves out
 * entries fromJson refuses, so a user mapped to such an entry, or to none, simply has no position.
 * The merge functions start from what those same readers accept and return a fresh value; the
 * configuration passed in stays as it was, and storing the result is left to the caller.
 */
#include "core/staff/staff_position.h"

#include "base/json.h"

namespace core {

namespace {

// The pointer leads into `config` itself, so it must not outlive that map or a change to it. Null
// stands for both a missing key and a configuration that is no object.
const base::Json *member(const base::Json &config, const char *key)
{
    if (!config.is_object())
        return nullptr;
    const auto it = config.find(key);
    return it == config.end() ? nullptr : &*it;
}

// A value "taken as text": texts as they are, numbers and flags in their JSON form, and
// missing or null as empty.
QString asText(const base::Json &v)
{
    if (v.is_null())
        return {};
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    // A number 7 becomes "7", so an id stored as a number still matches the same id stored as
    // text.
    return QString::fromStdString(v.dump());
}

} // namespace

base::Json StaffPosition::toJson() const
{
    return base::Json{{"id", id.toStdString()}, {"name", name.toStdString()},
            {"base", base.toStdString()}, {"perms", Perms::toJson(perms)}};
}

StaffPosition StaffPosition::copyWith(std::optional<QString> newBase,
        std::optional<QString> newName, std::optional<PermOverrides> newPerms) const
{
    StaffPosition out = *this;
    if (newBase)
        out.base = *newBase;
    if (newName)
        out.name = *newName;
    if (newPerms)
        out.perms = *newPerms;
    return out;
}

std::optional<StaffPosition> StaffPosition::fromJson(const base::Json &raw)
{
    if (!raw.is_object())
        return std::nullopt;
    StaffPosition p;
    const auto id = raw.find("id");
    p.id = id == raw.end() ? QString() : asText(*id);
    const auto name = raw.find("name");
    // Trimmed before the emptiness test, so a name made only of blanks is refused; the id is taken
    // untrimmed.
    p.name = name == raw.end() ? QString() : asText(*name).trimmed();
    if (p.id.isEmpty() || p.name.isEmpty())
        return std::nullopt;
    const auto base = raw.find("base");
    // The type is tested before get, which throws on a value that is not a string. Anything but
    // the exact text "Manager", a missing base included, ends as "Cashier".
    const bool manager =
            base != raw.end() && base->is_string() && base->get<std::string>() == "Manager";
    p.base = manager ? QStringLiteral("Manager") : QStringLiteral("Cashier");
    const auto perms = raw.find("perms");
    if (perms != raw.end())
        p.perms = Perms::parse(*perms);
    return p;
}

std::vector<StaffPosition> positionsOf(const base::Json &config)
{
    std::vector<StaffPosition> out;
    const base::Json *list = member(config, "staffPositions");
    if (!list || !list->is_array())
        return out;
    for (const base::Json &raw : *list)
        if (auto p = StaffPosition::fromJson(raw))
            out.push_back(std::move(*p));
    return out;
}

std::optional<StaffPosition> positionById(const base::Json &config, const QString &id)
{
    if (id.isEmpty())
        return std::nullopt;
    // With duplicate ids the first in list order wins. Moving out of `p` is fine because the list
    // is a temporary that ends with this loop.
    for (StaffPosition &p : positionsOf(config))
        if (p.id == id)
            return std::move(p);
    return std::nullopt;
}

std::optional<StaffPosition> positionOfUser(const base::Json &config, const QString &uid)
{
    const base::Json *of = member(config, "staffPositionOf");
    if (!of || !of->is_object())
        return std::nullopt;
    const auto it = of->find(uid.toStdString());
    if (it == of->end())
        return std::nullopt;
    return positionById(config, asText(*it));
}

QString positionTitle(const base::Json &config, const QString &uid, const QString &role)
{
    // Tested before the position lookup, so a position assigned to an "Admin" user never changes
    // the title shown.
    if (role == u"Admin")
        return QStringLiteral("ເຈົ້າຂອງຮ້ານ");
    if (const auto p = positionOfUser(config, uid))
        return p->name;
    if (role == u"Manager")
        return QStringLiteral("ຜູ້ຈັດການ");
    return QStringLiteral("ພະນັກງານຂາຍ");
}

base::Json mergedPositions(
        const base::Json &config, const std::optional<StaffPosition> &p, const QString &removeId)
{
    base::Json out = base::Json::array();
    bool placed = false;
    for (const StaffPosition &cur : positionsOf(config)) {
        // Removal is tested before replacement. With positions a, b, c and both `p` and `removeId`
        // naming b, the old b is skipped, `placed` stays false and the new b is appended: a, c, b.
        if (!removeId.isEmpty() && cur.id == removeId)
            continue;
        if (p && cur.id == p->id) {
            out.push_back(p->toJson());
            placed = true;
            continue;
        }
        out.push_back(cur.toJson());
    }
    if (p && !placed)
        out.push_back(p->toJson());
    return out;
}

base::Json mergedPositionOf(const base::Json &config, const QString &uid, const QString &id)
{
    base::Json out = base::Json::object();
    const std::string self = uid.toStdString();
    const base::Json *of = member(config, "staffPositionOf");
    // The user's own entry is left out of the copy and set again below only for a non-empty id,
    // which is how an empty id removes the assignment.
    if (of && of->is_object())
        for (const auto &[key, value] : of->items())
            if (key != self && value.is_string() && !value.get<std::string>().empty())
                out[key] = value;
    if (!id.isEmpty() && !uid.isEmpty())
        out[self] = id.toStdString();
    return out;
}

QStringList usersInPosition(const base::Json &config, const QString &id)
{
    QStringList out;
    const base::Json *of = member(config, "staffPositionOf");
    // An empty id must stop here: asText turns a null assignment into empty text, which would
    // otherwise match it.
    if (!of || !of->is_object() || id.isEmpty())
        return out;
    for (const auto &[key, value] : of->items())
        if (asText(value) == id)
            out << QString::fromStdString(key);
    return out;
}

} // namespace core
