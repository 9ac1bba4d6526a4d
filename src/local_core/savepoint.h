#pragma once

namespace base {
class Database;
}

namespace local_core {

// A write scope that nests: the outermost one is a transaction, inner ones are savepoints,
// so a writer can call another writer and both stay atomic. Rolls back unless release()
// succeeded. One per write call, on the store's thread.
class Savepoint
{
public:
    explicit Savepoint(base::Database &db);
    ~Savepoint();
    Savepoint(const Savepoint &) = delete;
    Savepoint &operator=(const Savepoint &) = delete;

    void release();

private:
    base::Database &_db;
    bool _done = false;
};

} // namespace local_core
