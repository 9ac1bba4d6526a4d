#pragma once

// The permissions editor as a page: one account's role preset, the shop's positions to pick
// from and the permission switches (user mode), or one position's base and switches
// (position mode). The rules live in core::StaffPermsEditor, the writes in
// data::StaffPermsBook, each save one transaction and audited after it commits. Leaving with
// unsaved changes asks first. The Admin tile shows only while an Admin is at the till; on a
// device signed in as a non-Admin the role tiles and position chips are locked (the server
// refuses their role changes), the switches stay. Event-loop thread.

#include "core/staff/staff_perms_editor.h"
#include "data/staff/staff_perms_book.h"
#include "ui/kit/pages/navigator.h"

#include <QSet>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace base {
class Clock;
}

namespace core {
class Perms;
}

namespace data {
class AuditLog;
}

namespace ui {

class StaffPermissionsScreen : public QWidget, public LeaveGuard
{
    Q_OBJECT
public:
    // User mode: `uid`, `name`, `role`; position mode: `position` set. `signedInAdmin` tells
    // whether the device's own account is the shop's Admin, `perms` whether an Admin is at the
    // till.
    StaffPermissionsScreen(data::PosRepository &shop, const QString &uid, const QString &name, const QString &role,
            const std::optional<core::StaffPosition> &position, bool signedInAdmin, const base::Clock &clock,
            const core::Perms &perms, QWidget *parent = nullptr);

    const core::StaffPermsEditor &editor() const { return _editor; }
    bool mayLeave() override;
    void save();

private:
    void rebuild();
    void saveUser();
    void savePosition();
    void saveAsPosition();
    void askToLeave();
    void leave();
    void audit(const QString &action, const QString &name, const QString &id, const QString &note = {});

    data::StaffPermsBook _book;
    core::StaffPermsEditor _editor;
    const base::Clock &_clock;
    const core::Perms &_perms;
    data::AuditLog *_log; // the shop repository's change log; none: changes are not recorded
    bool _rolesLocked;
    bool _saving = false;
    bool _loadFailed = false;
    QString _query;
    QSet<QString> _open{QStringLiteral("sale")};

    QLineEdit *_search;
    QWidget *_content = nullptr; // presets, positions and the banner
    QVBoxLayout *_contentLayout;
    QWidget *_groups = nullptr; // the permission cards under the search
    QVBoxLayout *_groupsLayout;
    QLabel *_unsaved;
    QPushButton *_save;
};

// Asks for a position's name (1 to 40 characters, trimmed); `done` gets it, never an empty one.
void askPositionName(QWidget *context, const QString &initial, std::function<void(QString)> done);

} // namespace ui
