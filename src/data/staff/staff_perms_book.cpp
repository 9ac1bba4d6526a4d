/*
 * Keeps an account's role consistent across the two places that hold it, the user record and the
 * shop document's PIN entry, together with the overrides and position link beside it. The public
 * writes share one shape: open a transaction, read the shop document inside it, build an update
 * from that read with core's merge functions, and save only the keys concerned. Roles go to user
 * records through setRole, which relies on its callers for the transaction.
 */
#include "data/staff/staff_perms_book.h"

#include "core/staff/staff_pin.h"
#include "data/docstore/repo_fs_backend.h"
#include "data/store/pos_repository.h"

namespace data {

namespace {

// The new `staffPins` when `uid` has an entry whose role is not `role`.
std::optional<base::Json> pinsWithRole(const base::Json &config, const QString &uid, const QString &role)
{
    // The first entry with the uid decides. An empty result covers both no entry and a role that
    // already matches, and callers then leave `staffPins` out of their update.
    for (core::StaffPin pin : core::staffPinsOf(config)) {
        if (pin.uid != uid)
            continue;
        if (pin.role == role)
            return std::nullopt;
        pin.role = role;
        return core::mergedPins(config, uid, pin);
    }
    return std::nullopt;
}

} // namespace

StaffPermsBook::StaffPermsBook(PosRepository &shop)
    : _shop(shop)
{ }

base::Json StaffPermsBook::config()
{
    return _shop.documents().shopConfig();
}

void StaffPermsBook::setRole(const QString &uid, const QString &role)
{
    // Merge mode touches the role alone, so the rest of the user record stays.
    RepoFsBackend backend(_shop);
    backend.set({QStringLiteral("users"), uid}, base::Json{{"role", role.toStdString()}}, core::FsSetMode::Merge);
}

void StaffPermsBook::saveUser(const QString &uid, const QString &role, const core::PermOverrides &overrides,
        const std::optional<QString> &positionId)
{
    _shop.atomically([&] {
        setRole(uid, role);
        // One read feeds all the merges below, so the keys written together agree with each other.
        const base::Json fresh = _shop.documents().shopConfig();
        base::Json update = base::Json::object();
        update["staffPerms"] = core::Perms::mergedShopMap(fresh, uid, overrides);
        if (std::optional<base::Json> pins = pinsWithRole(fresh, uid, role))
            update["staffPins"] = std::move(*pins);
        // No position is passed on as an empty id.
        update["staffPositionOf"] = core::mergedPositionOf(fresh, uid, positionId.value_or(QString()));
        _shop.documents().saveShopConfig(update);
    });
}

int StaffPermsBook::savePosition(const core::StaffPosition &position)
{
    int members = 0;
    _shop.atomically([&] {
        // Carries the result of one member's merge into the next. With members A and B, B's
        // overrides are merged onto a map that already has A's; merging each onto the first read
        // would keep B's alone.
        base::Json working = _shop.documents().shopConfig();
        const QStringList uids = core::usersInPosition(working, position.id);
        for (const QString &uid : uids) {
            // User records are written member by member, while the shop document is saved once
            // after the loop.
            setRole(uid, position.base);
            working["staffPerms"] = core::Perms::mergedShopMap(working, uid, position.perms);
            if (std::optional<base::Json> pins = pinsWithRole(working, uid, position.base))
                working["staffPins"] = std::move(*pins);
        }
        base::Json update = base::Json::object();
        update["staffPositions"] = core::mergedPositions(working, position);
        // A shop without overrides or members gets an empty map here, whereas `staffPins` is
        // written only if the document has it.
        update["staffPerms"] = working.contains("staffPerms") ? working["staffPerms"] : base::Json::object();
        if (working.contains("staffPins"))
            update["staffPins"] = working["staffPins"];
        _shop.documents().saveShopConfig(update);
        members = int(uids.size());
    });
    return members;
}

void StaffPermsBook::addPosition(const core::StaffPosition &position)
{
    // The merge is the one savePosition uses, but no member is looked up or changed.
    _shop.atomically([&] {
        const base::Json fresh = _shop.documents().shopConfig();
        _shop.documents().saveShopConfig(
                base::Json{{"staffPositions", core::mergedPositions(fresh, position)}});
    });
}

void StaffPermsBook::renamePosition(const QString &id, const QString &name)
{
    _shop.atomically([&] {
        const base::Json fresh = _shop.documents().shopConfig();
        const std::optional<core::StaffPosition> p = core::positionById(fresh, id);
        // The return leaves the lambda, so the transaction ends with nothing written. A stored
        // "Bar" and a typed " Bar " count as the same name; an unknown id is ignored too.
        if (!p || p->name == name.trimmed())
            return;
        _shop.documents().saveShopConfig(base::Json{{"staffPositions",
                core::mergedPositions(fresh, p->copyWith(std::nullopt, name.trimmed()))}});
    });
}

void StaffPermsBook::deletePosition(const QString &id)
{
    _shop.atomically([&] {
        const base::Json fresh = _shop.documents().shopConfig();
        // Rebuilt rather than edited, which also drops links that are empty or not text. Deleting
        // p1 from {a: p1, b: p2, c: ""} leaves {b: p2}. A missing or malformed map becomes an
        // empty one.
        base::Json of = base::Json::object();
        if (const auto it = fresh.find("staffPositionOf"); it != fresh.end() && it->is_object()) {
            for (auto e = it->begin(); e != it->end(); ++e) {
                if (e.value().is_string() && !e.value().get<std::string>().empty()
                        && e.value().get<std::string>() != id.toStdString())
                    of[e.key()] = e.value();
            }
        }
        _shop.documents().saveShopConfig(
                base::Json{{"staffPositions", core::mergedPositions(fresh, std::nullopt, id)},
                        {"staffPositionOf", of}});
    });
}

} // namespace data
