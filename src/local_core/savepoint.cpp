#include "local_core/savepoint.h"

#include "base/sqlite.h"

namespace local_core {

Savepoint::Savepoint(base::Database &db)
    : _db(db)
{
    _db.cached("SAVEPOINT lc").run();
}

Savepoint::~Savepoint()
{
    if (_done)
        return;
    try {
        _db.cached("ROLLBACK TO lc").run();
        _db.cached("RELEASE lc").run();
    } catch (...) {
        // SQLite may already have rolled the whole transaction back (a full disk, an I/O
        // error); then there is nothing left to undo.
    }
}

void Savepoint::release()
{
    _db.cached("RELEASE lc").run();
    _done = true;
}

} // namespace local_core
