#pragma once

#include "base/json.h"
#include "base/json_parse.h"

#include <cstddef>
#include <string>

namespace server {

// Body limits of the routes, in bytes: sign-in, sign-up and password reset carry a few
// fields; a record carries a document (pictures inline); an audit batch a hundred entries.
inline constexpr std::size_t kAccountBodyLimit = 16 * 1024;
inline constexpr std::size_t kRecordBodyLimit = 4 * 1024 * 1024;
inline constexpr std::size_t kAuditBodyLimit = 1024 * 1024;

// What one request body may hold: nesting and values with a margin inside the limits a
// client reads one reply with (base::JsonLimits::message()), since a stored record comes back
// two levels deeper inside a list reply, beside other records of its page, with keys of the
// server's own.
inline constexpr int kRequestMaxDepth = 56;
inline constexpr std::size_t kRequestMaxValues = 250000;
// A record in a reply also carries the server's own keys (id, created, updated, ...).
inline constexpr std::size_t kRequestMaxKeysPerObject = 990;
base::JsonLimits requestLimits();

// A request's JSON object body; an empty body reads as {}. Read under requestLimits()
// (base/json_parse.h: nesting, keys per object, values), so nothing recursive ever sees a
// hostile body. Throws ApiError 400 for anything that is not such a JSON object.
base::Json requestObject(const std::string &body);

} // namespace server
