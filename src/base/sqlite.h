#pragma once

// A small RAII layer over SQLite's C API, used by the local store and the stand-in server.
// One Database per thread; statements are prepared once (Database::cached) and reset after
// each use. Values are always bound, never spliced into SQL text.

#include "base/error.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace base {

class SqlError : public Error
{
public:
    SqlError(QString message, int code, QString detail = {})
        : Error(std::move(message), std::move(detail)), _code(code)
    {}
    int code() const { return _code; }

private:
    int _code;
};

class Statement
{
public:
    Statement(sqlite3 *db, const char *sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Binding is 1-based, as in SQLite.
    Statement &bind(int i, std::nullptr_t);
    Statement &bind(int i, qint64 v);
    Statement &bind(int i, int v) { return bind(i, qint64(v)); }
    Statement &bind(int i, double v);
    Statement &bind(int i, bool v) { return bind(i, qint64(v ? 1 : 0)); }
    Statement &bind(int i, const QString &v);
    Statement &bind(int i, const char *v);
    Statement &bind(int i, const std::string &v);
    Statement &bindBlob(int i, const QByteArray &v);
    Statement &bind(int i, const std::optional<QString> &v);
    Statement &bind(int i, const std::optional<qint64> &v);

    template<typename... Args>
    Statement &bindAll(const Args &...args)
    {
        int i = 0;
        (bind(++i, args), ...);
        return *this;
    }

    // Steps once: true while a row is available.
    bool step();
    // Runs to the end (for writes); resets afterwards.
    void run();
    void reset();

    bool isNull(int col) const;
    qint64 int64(int col) const;
    double real(int col) const;
    QString text(int col) const;
    std::string textStd(int col) const;
    QByteArray blob(int col) const;
    int columnCount() const;

    // The storage class of a column of the current row, and the column's name; readers that
    // hand rows on as maps keep integers and reals apart with these.
    enum class ColumnKind { Integer, Real, Text, Blob, Null };
    ColumnKind columnKind(int col) const;
    QString columnName(int col) const;
    std::string columnNameStd(int col) const; // the same name, as UTF-8

private:
    sqlite3 *_db;
    sqlite3_stmt *_stmt = nullptr;
};

class Database
{
public:
    enum class Mode { ReadWriteCreate, ReadOnly };

    // Opens `path` (":memory:" for an in-memory database). Throws SqlError.
    explicit Database(const QString &path, Mode mode = Mode::ReadWriteCreate);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    sqlite3 *handle() const { return _db; }
    const QString &path() const { return _path; }

    // Runs one or more statements without results.
    void exec(const char *sql);
    // A statement prepared once and kept for the life of the connection; reset on return.
    Statement &cached(const char *sql);
    qint64 lastInsertId() const;
    int changes() const;
    // True when a transaction is open on this connection.
    bool inTransaction() const;

private:
    sqlite3 *_db = nullptr;
    QString _path;
    std::map<const char *, std::unique_ptr<Statement>> _cache;
};

// Rolls back unless commit() succeeded. Nested use is not supported: open one per write.
class Transaction
{
public:
    explicit Transaction(Database &db, bool immediate = true);
    ~Transaction();
    void commit();

private:
    Database &_db;
    bool _done = false;
};

// Throws SqlError with SQLite's message when `rc` is not OK/ROW/DONE.
void checkSql(sqlite3 *db, int rc, const char *what);

} // namespace base
