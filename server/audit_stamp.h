#pragma once

// What the server itself vouches for on an audit entry: the account that wrote it, under
// `account_uid`, `account_email` and `account_role`, replacing whatever the client put
// there. The arrival time is the record's own `created`, which clients cannot set. What the
// entry claims (who was at the till, `who` and `who_uid`, and its time `at`) is kept beside
// as sent: after a PIN switch the person at the till is not the account, and a device
// offline for a while sends its entries late.

#include "base/json.h"

namespace server {

struct AuthUser;

void stampAuditEntry(base::Json &entry, const AuthUser &writer);

} // namespace server
