#pragma once

// Start-up's runtime step until the accounts runtime takes its place: opens the device's local
// database file `vexlo_pos.db` in the application support folder. Owned by `main`.

#include <QCoro/QCoroTask>

#include <QString>

#include <memory>

namespace base {
class Database;
}

namespace app {

class LocalDatabaseRuntime
{
public:
    explicit LocalDatabaseRuntime(QString path);
    ~LocalDatabaseRuntime();

    // Throws base::SqlError when the file cannot be opened.
    QCoro::Task<> init();
    base::Database *database() const { return _db.get(); }

private:
    QString _path;
    std::unique_ptr<base::Database> _db;
};

} // namespace app
