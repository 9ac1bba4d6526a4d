#pragma once

#include "base/json.h"

#include <QString>

#include <optional>

namespace local_core {

// One outbox job as read back. `payloadText` is the stored JSON exactly as it was read: a
// push completes the job only while the stored payload is still that text (LocalDb::outboxDone).
struct OutboxEntry
{
    qint64 seq = 0;
    QString op;
    QString refId;
    base::Json payload = base::Json::object();
    qint64 tries = 0;
    std::optional<QString> lastError;
    QString payloadText;
};

} // namespace local_core
