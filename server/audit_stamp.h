#pragma once

// What the server itself vouches for on an audit entry: the account that wrote it, under
// `account_uid`, `account_email` and `account_role`, and its time `at` (`nowMs`, epoch ms of
// the server's clock), replacing whatever the client put there, so a writer can neither date a
// change back nor ahead. The time the writer claimed is kept as `device_at` (a device offline
// for a while sends its entries late), and so is who was at the till (`who`, `who_uid`): after
// a PIN switch the person at the till is not the account.

#include "base/json.h"

namespace server {

struct AuthUser;

void stampAuditEntry(base::Json &entry, const AuthUser &writer, qint64 nowMs);

} // namespace server
