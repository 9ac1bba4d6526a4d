/*
 * Serves named text maps from memory and saves them in one SQLite table that the boxes share, with
 * the box name as part of the key. Lookups use only the box's own map. A change goes from Box to
 * BoxStore::write, which commits the rows first and then updates the map. open() must come before
 * openBox(), and close() cuts the boxes off from the store.
 */
#include "local_core/box_store.h"

#include "base/error.h"
#include "base/sqlite.h"

namespace local_core {

bool Box::isOpen() const
{
    return _store && _store->isOpen();
}

QStringList Box::keys() const
{
    QStringList out;
    out.reserve(qsizetype(_entries.size()));
    for (const auto &[k, v] : _entries)
        out << k;
    return out;
}

// A missing key gives nullopt, so it stays distinct from a key stored with an empty text.
std::optional<QString> Box::get(const QString &key) const
{
    const auto it = _entries.find(key);
    if (it == _entries.end())
        return std::nullopt;
    return it->second;
}

void Box::put(const QString &key, const QString &value)
{
    putAll({{key, value}});
}

void Box::putAll(const std::vector<std::pair<QString, QString>> &entries)
{
    if (!isOpen())
        throw base::Error(QStringLiteral("box closed"), _name);
    _store->write(*this, entries, false);
}

void Box::clear()
{
    if (!isOpen())
        throw base::Error(QStringLiteral("box closed"), _name);
    _store->write(*this, {}, true);
}

BoxStore::BoxStore(QString path)
    : _path(std::move(path))
{ }

BoxStore::~BoxStore()
{
    close();
}

void BoxStore::open()
{
    if (_db)
        return;
    // Kept local until the table exists: if a statement throws, _db stays null and open() can be
    // called again.
    auto db = std::make_unique<base::Database>(_path);
    db->exec("PRAGMA journal_mode = WAL");
    db->exec("PRAGMA synchronous = NORMAL");
    db->exec("CREATE TABLE IF NOT EXISTS box_entries (box TEXT NOT NULL, k TEXT NOT NULL,"
             " v TEXT NOT NULL, PRIMARY KEY (box, k)) WITHOUT ROWID");
    _db = std::move(db);
}

void BoxStore::close()
{
    // Callers may still hold these boxes, so each loses its pointer to the store before the map
    // lets go of it.
    for (auto &[name, box] : _open) {
        box->_entries.clear();
        box->_store = nullptr;
    }
    _open.clear();
    _db.reset();
}

std::shared_ptr<Box> BoxStore::openBox(const QString &name)
{
    if (!_db)
        throw base::Error(QStringLiteral("box store not open"), name);
    const auto found = _open.find(name);
    if (found != _open.end())
        return found->second;
    std::shared_ptr<Box> box(new Box(*this, name));
    base::Statement st(_db->handle(), "SELECT k, v FROM box_entries WHERE box = ?");
    st.bind(1, name);
    while (st.step())
        box->_entries.emplace_hint(box->_entries.end(), st.text(0), st.text(1));
    // Registered only after every row is read, so a failed read leaves no half-filled box to be
    // handed out later.
    _open.emplace(name, box);
    return box;
}

void BoxStore::write(
        Box &box, const std::vector<std::pair<QString, QString>> &entries, bool clearFirst)
{
    {
        base::Transaction tx(*_db);
        if (clearFirst) {
            base::Statement del(_db->handle(), "DELETE FROM box_entries WHERE box = ?");
            del.bind(1, box._name);
            del.run();
        }
        if (!entries.empty()) {
            base::Statement put(_db->handle(),
                    "INSERT OR REPLACE INTO box_entries (box, k, v) VALUES (?, ?, ?)");
            // With a repeated key the last value wins, here and in memory: (a, 1), (a, 2) leaves a
            // = 2 in both.
            for (const auto &[k, v] : entries) {
                put.bindAll(box._name, k, v);
                put.run();
                put.reset();
            }
        }
        tx.commit();
    }
    // Invariant 2: memory follows only a committed write.
    if (clearFirst)
        box._entries.clear();
    for (const auto &[k, v] : entries)
        box._entries[k] = v;
}

} // namespace local_core
