#include "app/local_database_runtime.h"

#include "base/sqlite.h"

namespace app {

LocalDatabaseRuntime::LocalDatabaseRuntime(QString path)
    : _path(std::move(path))
{ }

LocalDatabaseRuntime::~LocalDatabaseRuntime() = default;

QCoro::Task<> LocalDatabaseRuntime::init()
{
    auto db = std::make_unique<base::Database>(_path);
    // Opening is lazy in SQLite; reading the schema proves the file is a usable database.
    db->exec("SELECT count(*) FROM sqlite_master");
    _db = std::move(db);
    co_return;
}

} // namespace app
