#pragma once

// A print job in the shop's documents names the account whose token wrote it, as `sentBy` in
// its payload, and its sender, as `sentDevice`: the device its session was opened on, or,
// when its sign-in named none, "account:" and the account's id (no device id has a ":"), so
// every job has a sender the server vouches for. A job of a session with a device that names
// another device as its `fromId` is refused (403). All three are set on create and kept as
// stored on every later write. A print station trusts these, not what the job says of its
// own sender. Inline: two record routes use it.

#include "base/json.h"
#include "server/api_error.h"
#include "server/auth_user.h"
#include "server/collections.h"

#include <cstring>

namespace server {

namespace print_jobs {

inline bool isPrintJob(const CollectionSpec &c, const base::Json &record)
{
    if (std::strcmp(c.name, "docs") != 0)
        return false;
    const auto col = record.find("col");
    return col != record.end() && col->is_string() && col->get_ref<const std::string &>() == "print_jobs";
}

// The payload of a docs record, an object or the JSON text of one; none otherwise.
inline std::optional<base::Json> payloadOf(const base::Json &record)
{
    const auto it = record.find("payload");
    if (it == record.end())
        return std::nullopt;
    if (it->is_object())
        return *it;
    if (!it->is_string())
        return std::nullopt;
    auto parsed = base::tryParseJson(QByteArray::fromStdString(it->get_ref<const std::string &>()));
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    return parsed;
}

// Writes `payload` back in the form the body carried it.
inline void setPayload(base::Json &body, const base::Json &payload)
{
    if (body["payload"].is_string())
        body["payload"] = base::dumpJson(payload).toStdString();
    else
        body["payload"] = payload;
}

} // namespace print_jobs

inline void stampPrintJobSender(const CollectionSpec &c, base::Json &body, const AuthUser &user)
{
    if (!print_jobs::isPrintJob(c, body))
        return;
    std::optional<base::Json> payload = print_jobs::payloadOf(body);
    if (!payload)
        return;
    (*payload)["sentBy"] = user.uid;
    if (user.device.empty()) {
        (*payload)["sentDevice"] = "account:" + user.uid;
    } else {
        const auto from = payload->find("fromId");
        if (from != payload->end() && !(from->is_string() && from->get_ref<const std::string &>() == user.device))
            throw ApiError::forbidden("A print job cannot name another device as its sender.");
        (*payload)["sentDevice"] = user.device;
    }
    print_jobs::setPayload(body, *payload);
}

inline void keepPrintJobSender(const CollectionSpec &c, base::Json &body, const base::Json &stored)
{
    if (!print_jobs::isPrintJob(c, stored) || !body.contains("payload"))
        return;
    std::optional<base::Json> payload = print_jobs::payloadOf(body);
    if (!payload)
        return;
    const std::optional<base::Json> before = print_jobs::payloadOf(stored);
    for (const char *key : {"sentBy", "sentDevice"}) {
        if (before && before->contains(key))
            (*payload)[key] = (*before)[key];
        else
            payload->erase(key);
    }
    // What the job names of itself may be left out of a later write, never changed.
    if (payload->contains("fromId")) {
        if (before && before->contains("fromId"))
            (*payload)["fromId"] = (*before)["fromId"];
        else
            payload->erase("fromId");
    }
    print_jobs::setPayload(body, *payload);
}

} // namespace server
