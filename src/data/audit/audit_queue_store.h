#pragma once

// Where the change log's queue waits for the server: a table of the shop's store file, so an
// entry recorded inside a store transaction is written by that transaction and goes with its
// rollback, and a crash after a commit loses none. Owns its table (created when missing);
// borrows the database, which must outlive it. Event-loop thread.

#include "base/json.h"

#include <QSet>
#include <QString>

#include <vector>

namespace base {
class Database;
}

namespace data {

class AuditQueueStore
{
public:
    explicit AuditQueueStore(base::Database &db);

    // Every waiting entry, oldest first; rows that no longer read as entries are left out.
    std::vector<base::Json> load();
    // Adds the entry at the end, or replaces the stored one of its id in place.
    void put(const base::Json &entry);
    void remove(const QSet<QString> &ids);
    // Drops the oldest entries past the newest `keep`.
    void keepNewest(int keep);

private:
    base::Database &_db;
};

} // namespace data
