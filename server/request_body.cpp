#include "server/request_body.h"

#include "server/api_error.h"

namespace server {

base::Json requestObject(const std::string &body)
{
    if (body.find_first_not_of(" \t\r\n") == std::string::npos)
        return base::Json::object();
    base::Json v = base::Json::parse(body, nullptr, false);
    if (v.is_discarded() || !v.is_object())
        throw ApiError::badRequest("Failed to load the submitted data due to invalid formatting.");
    return v;
}

} // namespace server
