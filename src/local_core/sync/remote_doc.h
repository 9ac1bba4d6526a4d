#pragma once

#include "base/json.h"

#include <QString>

namespace local_core {

// One shop document record from the server (products travel as the collection "products").
struct RemoteDoc
{
    QString col;
    QString docId;
    base::Json payload = base::Json::object();
    bool deleted = false;
    QString cursor;
};

} // namespace local_core
