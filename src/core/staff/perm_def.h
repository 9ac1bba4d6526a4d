#pragma once

// The permission table: every guarded action of the till, its Lao label and explanation for the
// staff permission screen, and the defaults of the two non-owner roles. Immutable, built once;
// read on the event-loop thread (and safe to read from any thread after first use).

#include <QString>

#include <vector>

namespace core {

struct PermDef
{
    QString key; // unique in the table, e.g. "sale.void"
    QString group; // "sale", "stock", "money" or "manage"
    QString label; // short Lao label
    QString desc; // one-line Lao explanation
    bool manager = false; // default for the role "Manager"
    bool cashier = false; // default for every role other than "Admin" and "Manager"
    bool risky = false; // can change past sales or the cash in the drawer
};

// The table in display order.
const std::vector<PermDef> &permDefs();

// The row of `key`, or nullptr when the key is not in the table.
const PermDef *permDefByKey(const QString &key);

// Lao title of a permission group as the staff permission screen shows it; empty for an
// unknown group.
QString permGroupTitle(const QString &group);

} // namespace core
