/*
 * Wraps an SQLite connection, its prepared statements and its transactions in objects that release
 * their handles when destroyed, and turns SQLite error codes into SqlError. A caller gets a
 * statement, binds parameters numbered from 1, steps through rows and reads columns numbered from
 * 0. Database keeps prepared statements for reuse, and Transaction rolls back unless commit()
 * succeeded.
 */
#include "base/sqlite.h"

#include <sqlite3.h>

namespace base {

// With a connection, the message is that of its latest failed call, so this must run right after
// the call that gave rc. Without one, only the general text for rc is available.
void checkSql(sqlite3 *db, int rc, const char *what)
{
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE)
        return;
    const QString detail = QStringLiteral("%1: %2 (%3)")
                                   .arg(QString::fromUtf8(what),
                                        QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)))
                                   .arg(rc);
    throw SqlError(QStringLiteral("ຖານຂໍ້ມູນ: ") + QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)),
                   rc, detail);
}

Statement::Statement(sqlite3 *db, const char *sql) : _db(db)
{
    // The length -1 reads up to the terminating zero, and with no tail pointer only the first
    // statement in the text is prepared. If this throws, the destructor does not run, but SQLite
    // has left _stmt null, so nothing leaks.
    checkSql(_db, sqlite3_prepare_v3(_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &_stmt, nullptr), sql);
}

Statement::~Statement()
{
    sqlite3_finalize(_stmt);
}

Statement &Statement::bind(int i, std::nullptr_t)
{
    checkSql(_db, sqlite3_bind_null(_stmt, i), "bind");
    return *this;
}

Statement &Statement::bind(int i, qint64 v)
{
    checkSql(_db, sqlite3_bind_int64(_stmt, i, v), "bind");
    return *this;
}

Statement &Statement::bind(int i, double v)
{
    checkSql(_db, sqlite3_bind_double(_stmt, i, v), "bind");
    return *this;
}

Statement &Statement::bind(int i, const QString &v)
{
    const QByteArray u = v.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because u dies on return. The
    // length counts UTF-8 bytes, not characters. A null QString is bound as empty text; an empty
    // optional is what binds NULL.
    checkSql(_db, sqlite3_bind_text(_stmt, i, u.constData(), int(u.size()), SQLITE_TRANSIENT), "bind");
    return *this;
}

Statement &Statement::bind(int i, const char *v)
{
    checkSql(_db, sqlite3_bind_text(_stmt, i, v, -1, SQLITE_TRANSIENT), "bind");
    return *this;
}

Statement &Statement::bind(int i, const std::string &v)
{
    checkSql(_db, sqlite3_bind_text(_stmt, i, v.data(), int(v.size()), SQLITE_TRANSIENT), "bind");
    return *this;
}

Statement &Statement::bindBlob(int i, const QByteArray &v)
{
    checkSql(_db, sqlite3_bind_blob(_stmt, i, v.constData(), int(v.size()), SQLITE_TRANSIENT), "bind");
    return *this;
}

Statement &Statement::bind(int i, const std::optional<QString> &v)
{
    return v ? bind(i, *v) : bind(i, nullptr);
}

Statement &Statement::bind(int i, const std::optional<qint64> &v)
{
    return v ? bind(i, *v) : bind(i, nullptr);
}

// Returns true while a row is ready to read and false at the end. On an error the statement is
// reset before the throw, but its bindings stay.
bool Statement::step()
{
    const int rc = sqlite3_step(_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    const int code = rc;
    sqlite3_reset(_stmt);
    checkSql(_db, code, sqlite3_sql(_stmt));
    return false;
}

// Steps to the end, ignoring rows, and clears the statement on both paths so that the next use
// starts unbound.
void Statement::run()
{
    try {
        while (step()) {
        }
    } catch (...) {
        reset();
        throw;
    }
    reset();
}

void Statement::reset()
{
    sqlite3_reset(_stmt);
    // sqlite3_reset keeps the bindings, so they are cleared separately; a parameter not bound
    // again is then NULL, not a leftover value. Read columns before calling this, as the row is
    // gone afterwards.
    sqlite3_clear_bindings(_stmt);
}

bool Statement::isNull(int col) const
{
    return sqlite3_column_type(_stmt, col) == SQLITE_NULL;
}

qint64 Statement::int64(int col) const
{
    return sqlite3_column_int64(_stmt, col);
}

double Statement::real(int col) const
{
    return sqlite3_column_double(_stmt, col);
}

QString Statement::text(int col) const
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(_stmt, col));
    // The byte count is asked for after the text, because fetching the text may convert the value
    // and change its length. Passing the length keeps embedded zero characters.
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(_stmt, col)) : QString();
}

std::string Statement::textStd(int col) const
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(_stmt, col));
    return p ? std::string(p, size_t(sqlite3_column_bytes(_stmt, col))) : std::string();
}

QByteArray Statement::blob(int col) const
{
    const auto *p = static_cast<const char *>(sqlite3_column_blob(_stmt, col));
    // SQLite gives a null pointer for an empty blob as well as for NULL, so both come back empty;
    // isNull tells them apart.
    return p ? QByteArray(p, sqlite3_column_bytes(_stmt, col)) : QByteArray();
}

int Statement::columnCount() const
{
    return sqlite3_column_count(_stmt);
}

// Ask for the kind before reading the column with a getter that may convert it, since the type
// SQLite reports after a conversion is undefined.
Statement::ColumnKind Statement::columnKind(int col) const
{
    switch (sqlite3_column_type(_stmt, col)) {
    case SQLITE_INTEGER:
        return ColumnKind::Integer;
    case SQLITE_FLOAT:
        return ColumnKind::Real;
    case SQLITE_TEXT:
        return ColumnKind::Text;
    case SQLITE_BLOB:
        return ColumnKind::Blob;
    default:
        return ColumnKind::Null;
    }
}

QString Statement::columnName(int col) const
{
    return QString::fromUtf8(sqlite3_column_name(_stmt, col));
}

std::string Statement::columnNameStd(int col) const
{
    const char *name = sqlite3_column_name(_stmt, col);
    // Building a std::string from a null pointer is undefined, hence the check.
    return name ? std::string(name) : std::string();
}

Database::Database(const QString &path, Mode mode) : _path(path)
{
    const int flags = mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY
                                             : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // SQLITE_OPEN_NOMUTEX drops the connection's own locking, so two threads must not use it at
    // the same time.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &_db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle that holds the message and must be closed.
        // The text is copied first, and the closing is done here because the destructor does not
        // run after a throw.
        const QString msg = QString::fromUtf8(_db ? sqlite3_errmsg(_db) : sqlite3_errstr(rc));
        sqlite3_close(_db);
        _db = nullptr;
        throw SqlError(QStringLiteral("ຖານຂໍ້ມູນ: ") + msg, rc, path);
    }
    // Later errors carry the detailed code, such as 2067 for a broken UNIQUE constraint where the
    // plain code is 19.
    sqlite3_extended_result_codes(_db, 1);
    // A locked database is retried for up to 5000 ms before the call fails as busy.
    sqlite3_busy_timeout(_db, 5000);
}

Database::~Database()
{
    // Cached statements are finalized while the connection is still open.
    _cache.clear();
    sqlite3_close_v2(_db);
}

void Database::exec(const char *sql)
{
    char *err = nullptr;
    const int rc = sqlite3_exec(_db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : sqlite3_errstr(rc));
        sqlite3_free(err);
        throw SqlError(QStringLiteral("ຖານຂໍ້ມູນ: ") + msg, rc, QString::fromUtf8(sql));
    }
}

// Prepares a statement on first use and hands out the same object afterwards, reset and unbound. A
// second call for the same entry therefore ends a row loop still running on it, so such uses must
// not be nested.
Statement &Database::cached(const char *sql)
{
    auto it = _cache.find(sql);
    if (it == _cache.end())
        it = _cache.emplace(sql, std::make_unique<Statement>(_db, sql)).first;
    it->second->reset();
    return *it->second;
}

qint64 Database::lastInsertId() const
{
    return sqlite3_last_insert_rowid(_db);
}

int Database::changes() const
{
    return sqlite3_changes(_db);
}

bool Database::inTransaction() const
{
    return !sqlite3_get_autocommit(_db);
}

Transaction::Transaction(Database &db, bool immediate) : _db(db)
{
    // BEGIN IMMEDIATE takes the write lock now, so a conflict with another writer shows here and
    // not at the first write. BEGIN fails inside an open transaction, so these objects do not
    // nest.
    _db.exec(immediate ? "BEGIN IMMEDIATE" : "BEGIN");
}

Transaction::~Transaction()
{
    if (!_done) {
        try {
            _db.exec("ROLLBACK");
        } catch (...) {
        }
    }
}

void Transaction::commit()
{
    _db.exec("COMMIT");
    // Set only after COMMIT succeeds; if it throws, the destructor still tries to roll back.
    _done = true;
}

} // namespace base
