#pragma once

// The writes of the permissions editor and the positions screen: an account's role into its
// user record with its overrides, PIN role and position link into the shop document; a
// position with its role and overrides pushed to every member; positions added, renamed and
// deleted. Each is one store transaction that reads the shop document afresh and rebuilds
// every key it writes from that read, so other accounts' entries survive and a failure leaves
// nothing half written. Event-loop thread.

#include "base/json.h"
#include "core/staff/perms.h"
#include "core/staff/staff_position.h"

#include <QString>

#include <optional>

namespace data {

class PosRepository;

class StaffPermsBook
{
public:
    explicit StaffPermsBook(PosRepository &shop);

    base::Json config();
    // The account's role, overrides (none: its entry goes), PIN role and position.
    void saveUser(const QString &uid, const QString &role, const core::PermOverrides &overrides,
            const std::optional<QString> &positionId);
    // The position itself and its base and overrides on every member; returns the members.
    int savePosition(const core::StaffPosition &position);
    // Appends a new position.
    void addPosition(const core::StaffPosition &position);
    // A new name; the same name writes nothing.
    void renamePosition(const QString &id, const QString &name);
    // The position and every assignment to it, in one write; members keep role and overrides.
    void deletePosition(const QString &id);

private:
    void setRole(const QString &uid, const QString &role);

    PosRepository &_shop;
};

} // namespace data
