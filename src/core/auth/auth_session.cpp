/*
 * Turns a session into JSON and back; fromJson checks what it reads, so a damaged map yields none
 * instead of a half-filled session.
 */
#include "core/auth/auth_session.h"

namespace core {

base::Json AuthSession::toJson() const
{
    base::Json j = base::Json::object();
    j["uid"] = uid.toStdString();
    // A missing e-mail is written as null, which fromJson reads as absent, so it survives the
    // round trip.
    j["email"] = email ? base::Json(email->toStdString()) : base::Json(nullptr);
    j["token"] = token.toStdString();
    j["record"] = record.is_object() ? record : base::Json::object();
    return j;
}

std::optional<AuthSession> AuthSession::fromJson(const base::Json &v)
{
    if (!v.is_object())
        return std::nullopt;
    auto uid = v.find("uid");
    auto token = v.find("token");
    if (uid == v.end() || !uid->is_string() || token == v.end() || !token->is_string())
        return std::nullopt;
    AuthSession s;
    s.uid = QString::fromStdString(uid->get<std::string>());
    s.token = QString::fromStdString(token->get<std::string>());
    auto email = v.find("email");
    if (email != v.end() && !email->is_null()) {
        if (!email->is_string())
            return std::nullopt;
        s.email = QString::fromStdString(email->get<std::string>());
    }
    auto record = v.find("record");
    // A record that is no object does not fail the session; the member keeps the empty object it
    // starts with.
    if (record != v.end() && record->is_object())
        s.record = *record;
    return s;
}

} // namespace core
