/*
 * Keeps waiting audit entries as JSON text, one row each, in a table whose rising seq stands for
 * age. Loading reads in seq order and trimming counts back from its highest value, while replacing
 * and removing find a row by the entry's id, copied into a unique column.
 */
#include "data/audit/audit_queue_store.h"

#include "base/json_reader.h"
#include "base/sqlite.h"

namespace data {

AuditQueueStore::AuditQueueStore(base::Database &db) : _db(db)
{
    _db.exec("CREATE TABLE IF NOT EXISTS audit_queue (seq INTEGER PRIMARY KEY AUTOINCREMENT,"
             " id TEXT NOT NULL UNIQUE, entry TEXT NOT NULL)");
}

std::vector<base::Json> AuditQueueStore::load()
{
    std::vector<base::Json> out;
    base::Statement st(_db.handle(), "SELECT entry FROM audit_queue ORDER BY seq");
    while (st.step()) {
        std::optional<base::Json> entry = base::tryParseJson(st.text(0).toUtf8());
        // A row that does not parse, or is not an object, is skipped but stays in the table.
        if (entry && entry->is_object())
            out.push_back(std::move(*entry));
    }
    return out;
}

void AuditQueueStore::put(const base::Json &entry)
{
    // An entry changed in place (a folded stock count) keeps its place in the queue.
    base::Statement st(_db.handle(),
            "INSERT INTO audit_queue (id, entry) VALUES (?, ?)"
            " ON CONFLICT (id) DO UPDATE SET entry = excluded.entry");
    st.bind(1, base::jAnyText(entry, "id"));
    st.bind(2, QString::fromUtf8(base::dumpJson(entry)));
    st.run();
}

void AuditQueueStore::remove(const QSet<QString> &ids)
{
    base::Statement st(_db.handle(), "DELETE FROM audit_queue WHERE id = ?");
    for (const QString &id : ids) {
        st.bind(1, id);
        st.run();
        // A stepped statement must be reset before the next id can be bound.
        st.reset();
    }
}

void AuditQueueStore::keepNewest(int keep)
{
    // With seq 3, 4, 7 and keep 2 the subquery gives 7 and 4, so row 3 goes; keep 0 empties the
    // table.
    base::Statement st(_db.handle(),
            "DELETE FROM audit_queue WHERE seq NOT IN"
            " (SELECT seq FROM audit_queue ORDER BY seq DESC LIMIT ?)");
    st.bind(1, qint64(keep));
    st.run();
}

} // namespace data
