#pragma once

#include "base/json.h"

#include <cstddef>
#include <string>

namespace server {

// Body limits of the routes, in bytes: sign-in, sign-up and password reset carry a few
// fields; a record carries a document (pictures inline); an audit batch a hundred entries.
inline constexpr std::size_t kAccountBodyLimit = 16 * 1024;
inline constexpr std::size_t kRecordBodyLimit = 4 * 1024 * 1024;
inline constexpr std::size_t kAuditBodyLimit = 1024 * 1024;

// A request's JSON object body; an empty body reads as {}. Read under the limits of one
// message (base/json_parse.h: nesting, keys per object, values), so nothing recursive ever
// sees a hostile body. Throws ApiError 400 for anything that is not such a JSON object.
base::Json requestObject(const std::string &body);

} // namespace server
