#pragma once

// The key-value box store: named, persistent maps of text keys to text values, kept in a
// SQLite file of their own beside the main store (the daily sales rollup keeps one box per
// shop there). A box is read whole into memory when it is opened and every write goes
// through to the file, so reads never touch the disk and a write is durable when it returns.
//
// Invariants:
//  1. One Box object per name and store: opening a name again gives the box already open.
//  2. A box's memory and its rows agree after every call: a write that fails on the file
//     changes nothing in memory either (putAll and clear are one transaction each).
// Made once in app and opened by the start-up step; event-loop thread only.

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace base {
class Database;
}

namespace local_core {

class BoxStore;

class Box
{
public:
    const QString &name() const { return _name; }
    // False once its store is closed; a closed box reads empty and refuses writes.
    bool isOpen() const;

    // Keys in text order.
    QStringList keys() const;
    std::optional<QString> get(const QString &key) const;
    int size() const { return int(_entries.size()); }
    bool isEmpty() const { return _entries.empty(); }
    const std::map<QString, QString> &entries() const { return _entries; }

    // Throw base::SqlError (and change nothing) when the file refuses the write.
    void put(const QString &key, const QString &value);
    void putAll(const std::vector<std::pair<QString, QString>> &entries);
    void clear();

private:
    friend class BoxStore;
    Box(BoxStore &store, QString name)
        : _store(&store)
        , _name(std::move(name))
    { }
    BoxStore *_store;
    QString _name;
    std::map<QString, QString> _entries;
};

class BoxStore
{
public:
    // The file at `path` is opened by open(), not here.
    explicit BoxStore(QString path);
    ~BoxStore();
    BoxStore(const BoxStore &) = delete;
    BoxStore &operator=(const BoxStore &) = delete;

    // Opens (creating) the file; base::SqlError when it cannot. Opening twice is harmless.
    void open();
    bool isOpen() const { return _db != nullptr; }
    // Closes the file; the boxes handed out read empty from then on.
    void close();

    // The box of `name`, read from the file on its first open (invariant 1); StateError
    // (base::Error) when the store is not open.
    std::shared_ptr<Box> openBox(const QString &name);

private:
    friend class Box;
    void write(Box &box, const std::vector<std::pair<QString, QString>> &entries, bool clearFirst);

    QString _path;
    std::unique_ptr<base::Database> _db;
    std::map<QString, std::shared_ptr<Box>> _open;
};

} // namespace local_core
