#pragma once

// What the permissions editor edits, without widgets: one account's role, position and
// overrides (user mode), or one custom position's base and overrides (position mode). The
// working overrides only ever hold values that differ from the role's defaults when set; a
// baseline tells unsaved changes; the audit lists every changed field, the 24 table rows
// included (the AI row is never shown but is compared). Value type; event-loop thread.

#include "base/json.h"
#include "core/staff/perm_def.h"
#include "core/staff/perms.h"
#include "core/staff/staff_position.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace core {

// "ແອດມິນ", "ຜູ້ຈັດການ", or "ແຄຊເຊຍ" for any other role.
QString roleWord(const QString &role);

class StaffPermsEditor
{
public:
    // User mode: the account's uid, name and role; `load` brings its overrides and position.
    StaffPermsEditor(QString uid, QString name, QString role);
    // Position mode: the position's base and overrides; nothing is loaded.
    explicit StaffPermsEditor(StaffPosition position);

    // The shop configuration as read: the account's overrides and position.
    void load(const base::Json &config);
    bool loaded() const { return _config.has_value(); }

    bool editingPosition() const { return _position.has_value(); }
    const std::optional<StaffPosition> &position() const { return _position; }
    const QString &uid() const { return _uid; }
    const QString &name() const { return _name; }
    const QString &inputRole() const { return _inputRole; }
    const QString &role() const { return _role; }
    bool isAdmin() const { return _role == u"Admin"; }
    const PermOverrides &overrides() const { return _over; }
    const std::optional<QString> &chosenPosition() const { return _chosen; }
    // Positions of the loaded configuration, in stored order.
    std::vector<StaffPosition> positions() const;

    bool value(const QString &key) const;
    bool isOverride(const QString &key) const { return _over.contains(key); }
    // What the row's switch shows: on for an Admin, else `value`.
    bool shown(const QString &key) const { return isAdmin() || value(key); }
    void set(const QString &key, bool on);
    void setRole(const QString &role);
    void pickPosition(const StaffPosition &position);
    void lockAdvised();
    // Whether a sensitive row is on (the money warning).
    bool moneyRightsOpen() const;

    bool dirty() const;
    static bool sameMap(const PermOverrides &a, const PermOverrides &b);

    // The rows a query shows, by group in display order; the AI row never; a group without
    // rows is left out.
    struct Group
    {
        QString group;
        std::vector<const PermDef *> rows;
    };
    static std::vector<Group> groups(const QString &query);

    // The audit's change list: role, position, then every table row whose effective value
    // changed. Empty when nothing changed.
    base::Json auditChanges() const;

    // After a save: the baseline becomes what was saved; a new position is remembered.
    void markSaved();
    // A new position made from the current settings: added to the loaded configuration and
    // chosen (the account is not assigned until the save).
    void addPosition(const StaffPosition &position);

private:
    QString _uid;
    QString _name;
    QString _inputRole;
    QString _role;
    PermOverrides _over;
    PermOverrides _saved;
    std::optional<StaffPosition> _position;
    std::optional<base::Json> _config;
    std::optional<QString> _chosen;
    std::optional<QString> _loadedPosition;
};

} // namespace core
