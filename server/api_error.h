#pragma once

// A refused request, carried up from any layer of the server to the route dispatcher, which
// answers it in the record API's error shape:
//   {"status": 400, "message": "…", "data": {"email": {"code": "validation_not_unique", "message": "…"}}}
// Clients read `data.<field>.code` (e-mail taken, weak password, duplicate key), so codes are
// part of the protocol; messages are for people.

#include "base/json.h"

#include <stdexcept>
#include <string>

namespace server {

class ApiError : public std::runtime_error
{
public:
    ApiError(int status, std::string message, base::Json data = base::Json::object());

    int status() const { return _status; }
    const base::Json &data() const { return _data; }
    base::Json toJson() const;

    static ApiError badRequest(std::string message = "Something went wrong while processing your request.");
    // One field refused with a validation code.
    static ApiError invalidField(const std::string &field, const std::string &code, const std::string &message,
                                 std::string summary = "Failed to process the submitted data.");
    static ApiError unauthorized();
    static ApiError forbidden(std::string message = "You are not allowed to perform this request.");
    static ApiError notFound(std::string message = "The requested resource wasn't found.");
    // 429 with the seconds to wait, which the dispatcher also sends as `Retry-After`.
    static ApiError tooManyRequests(int retryAfterSeconds, std::string message = "Too many requests.");

    int retryAfterSeconds() const { return _retryAfter; }

private:
    int _status;
    base::Json _data;
    int _retryAfter = 0;
};

} // namespace server
