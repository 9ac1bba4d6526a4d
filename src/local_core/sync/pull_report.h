#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace local_core {

// The result of one pull pass (SyncEngine::pull).
struct PullReport
{
    int applied = 0; // remote records written locally
    int skipped = 0; // remote records passed over
    int pages = 0; // pages fetched
    std::optional<QString> message; // the failure that ended the pull
    bool more = false; // a page cap was reached: more records wait on the server
    int quarantined = 0; // remote records that could not be written, kept aside
    QStringList products; // ids of the products written or removed, in the order written

    // "ດຶງລົງ 5 · ຂ້າມ 1", then " · ແຍກໄວ້ " + quarantined when some were, then " · ຢຸດ: " +
    // message when there is one.
    QString text() const;
};

} // namespace local_core
