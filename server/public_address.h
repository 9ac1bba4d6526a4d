#pragma once

// The address buyers reach this server under, for the links the storefront and live routes
// hand out: the Host the client used ("http://127.0.0.1:8090" on loopback).

#include "server/http_message.h"

#include <string>

namespace server {

inline std::string publicAddress(const Request &req)
{
    const std::string host = req.header("host");
    return "http://" + (host.empty() ? std::string("127.0.0.1") : host);
}

} // namespace server
