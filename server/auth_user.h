#pragma once

// The account behind a request's token, as stored now (a role change or a deletion takes
// effect on the next request, not when the token expires).

#include "base/json.h"

#include <string>

namespace server {

struct AuthUser
{
    std::string uid;
    std::string email;
    std::string shopId;
    std::string role;
    bool superAdmin = false;
    // The device the token's session was opened on, as its sign-in named it; empty when none.
    std::string device;

    bool isAdmin() const { return role == "Admin"; }

    static AuthUser fromRecord(const base::Json &record)
    {
        AuthUser u;
        u.uid = record.value("id", std::string());
        u.email = record.value("email", std::string());
        u.shopId = record.value("shopId", std::string());
        u.role = record.value("role", std::string());
        u.superAdmin = record.value("superAdmin", false);
        return u;
    }
};

} // namespace server
