/*
 * Builds the refusals that server code throws. The factories pair an HTTP status with a message
 * and, where a client needs more than text, a data object; toJson lays the three out as the reply
 * body.
 */
#include "server/api_error.h"

namespace server {

// The message is kept only in the runtime_error base, which is why toJson reads it back through
// what().
ApiError::ApiError(int status, std::string message, base::Json data)
    : std::runtime_error(std::move(message)), _status(status), _data(std::move(data))
{}

base::Json ApiError::toJson() const
{
    return base::Json{{"status", _status}, {"message", what()}, {"data", _data}};
}

ApiError ApiError::badRequest(std::string message)
{
    return ApiError(400, std::move(message));
}

ApiError ApiError::invalidField(const std::string &field, const std::string &code, const std::string &message,
                                std::string summary)
{
    base::Json data = base::Json::object();
    data[field] = base::Json{{"code", code}, {"message", message}};
    return ApiError(400, std::move(summary), std::move(data));
}

ApiError ApiError::unauthorized()
{
    return ApiError(401, "The request requires valid record authorization token.");
}

ApiError ApiError::forbidden(std::string message)
{
    return ApiError(403, std::move(message));
}

ApiError ApiError::tooManyRequests(int retryAfterSeconds, std::string message)
{
    ApiError e(429, std::move(message) + " Try again in " + std::to_string(retryAfterSeconds) + " s.",
               base::Json{{"retryAfter", retryAfterSeconds}});
    // The wait is kept twice: in data for the reply body, and here for retryAfterSeconds(). The
    // constructor leaves _retryAfter at 0, so errors from the other factories report 0.
    e._retryAfter = retryAfterSeconds;
    return e;
}

ApiError ApiError::notFound(std::string message)
{
    return ApiError(404, std::move(message));
}

} // namespace server
