#pragma once

#include "base/json.h"

#include <QString>

#include <optional>

namespace core {

// One signed-in session: the server's user record id, e-mail, auth token and the user record
// as received (profile fields such as name, role, shopId, superAdmin).
struct AuthSession
{
    QString uid;
    std::optional<QString> email;
    QString token;
    base::Json record = base::Json::object();

    base::Json toJson() const;
    // None unless `v` is a map whose uid and token are texts and whose email is text or absent.
    static std::optional<AuthSession> fromJson(const base::Json &v);
};

struct User
{
    QString uid;
    std::optional<QString> email;
    bool operator==(const User &) const = default;
};

struct UserCredential
{
    std::optional<User> user;
};

} // namespace core
