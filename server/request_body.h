#pragma once

#include "base/json.h"

#include <string>

namespace server {

// A request's JSON object body; an empty body reads as {}. Throws ApiError 400 for anything
// that is not a JSON object.
base::Json requestObject(const std::string &body);

} // namespace server
