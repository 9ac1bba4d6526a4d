#pragma once

#include <QString>

#include <optional>

namespace local_core {

// The result of one push pass (SyncEngine::drain).
struct SyncReport
{
    int pushed = 0; // jobs completed in the pass
    int failed = 0; // jobs that failed in the pass
    int parked = 0; // parked jobs after the pass
    bool stopped = false; // the pass ended at a retryable failure
    std::optional<QString> message; // that failure's message
    int held = 0; // jobs passed over because the order they change waits parked
    std::optional<QString> parkedReason; // the first parked job's last error, for the status

    // "ສົ່ງ 3 · ລົ້ມ 1 · ຄ້າງ 0", then " · ຢຸດກາງທາງ: " + message when stopped.
    QString text() const;
};

} // namespace local_core
