#include "server/audit_stamp.h"

#include "server/auth_user.h"

namespace server {

void stampAuditEntry(base::Json &entry, const AuthUser &writer)
{
    entry["account_uid"] = writer.uid;
    entry["account_email"] = writer.email;
    entry["account_role"] = writer.role;
}

} // namespace server
