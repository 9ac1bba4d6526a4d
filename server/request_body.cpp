#include "server/request_body.h"

#include "base/json_parse.h"
#include "server/api_error.h"

#include <nlohmann/json.hpp>

namespace server {

base::JsonLimits requestLimits()
{
    base::JsonLimits l = base::JsonLimits::message();
    l.maxDepth = kRequestMaxDepth;
    l.maxValues = kRequestMaxValues;
    l.maxKeysPerObject = kRequestMaxKeysPerObject;
    return l;
}

base::Json requestObject(const std::string &body)
{
    if (body.find_first_not_of(" \t\r\n") == std::string::npos)
        return base::Json::object();
    base::JsonRefusal why = base::JsonRefusal::None;
    auto v = base::tryParseBoundedJson(body, requestLimits(), &why);
    if (!v || !v->is_object()) {
        if (why == base::JsonRefusal::None || why == base::JsonRefusal::Malformed)
            throw ApiError::badRequest("Failed to load the submitted data due to invalid formatting.");
        throw ApiError::badRequest(std::string("Failed to load the submitted data: ") + base::jsonRefusalText(why)
                                   + ".");
    }
    return std::move(*v);
}

} // namespace server
