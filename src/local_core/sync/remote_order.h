#pragma once

#include "base/json.h"

#include <QString>

#include <optional>

namespace local_core {

// One order record from the server. `payload` is the order_create payload with the later
// order_update payloads laid over it.
struct RemoteOrder
{
    QString orderUid;
    QString shop;
    qint64 dateMs = 0;
    std::optional<qint64> queueNo;
    base::Json payload = base::Json::object();
    QString cursor;
    bool deleted = false;
};

} // namespace local_core
