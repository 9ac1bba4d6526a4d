#pragma once

// The signed-in account as the sale screen sees it. Built at sign-in and by the splash from
// the user's profile; it never carries a password, so none can leak through it into a log,
// a cache or a stored map. Value type.

#include "base/json.h"

#include <QString>

#include <optional>

namespace core {

struct ShopUser
{
    QString username; // the account's e-mail address
    QString name;
    QString role; // "Admin", "Manager" or "Cashier"
    QString shopId;
    std::optional<QString> branchId; // none unless the constructing code sets it
    bool superAdmin = false; // administers every shop account (vendor console)

    // Always empty.
    QString password() const { return {}; }

    // The vendor flag is not written.
    base::Json toJson() const;
};

} // namespace core
