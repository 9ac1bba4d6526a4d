/*
 * Overwrites the account and time fields of an audit entry in place.
 */
#include "server/audit_stamp.h"

#include "base/clock.h"
#include "server/auth_user.h"

namespace server {

void stampAuditEntry(base::Json &entry, const AuthUser &writer, qint64 nowMs)
{
    entry["account_uid"] = writer.uid;
    entry["account_email"] = writer.email;
    entry["account_role"] = writer.role;
    // This must run before `at` is overwritten. An entry with at 5 stamped at nowMs 9 ends with
    // device_at 5 and at 9; one without `at` loses any device_at the client sent.
    if (const auto claimed = entry.find("at"); claimed != entry.end())
        entry["device_at"] = *claimed;
    else
        entry.erase("device_at");
    entry["at"] = nowMs;
}

} // namespace server
