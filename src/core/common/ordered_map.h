#pragma once

// A small map that keeps its keys in insertion order. Stored records (a device's details, its
// size names, a shift's foreign cash) are written back with their keys in the order they were
// read, and a map type that sorts its keys would reorder them on every save. The maps are a
// handful of entries, so lookups scan.

#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>

namespace core {

template <typename V> class OrderedMap
{
public:
    using Entry = std::pair<QString, V>;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<Entry> entries)
    {
        for (const Entry &e : entries)
            insert(e.first, e.second);
    }

    bool isEmpty() const { return _entries.isEmpty(); }
    qsizetype size() const { return _entries.size(); }
    bool contains(const QString &key) const { return find(key) != nullptr; }

    const V *find(const QString &key) const
    {
        for (const Entry &e : _entries)
            if (e.first == key)
                return &e.second;
        return nullptr;
    }

    V value(const QString &key, const V &def = V()) const
    {
        const V *v = find(key);
        return v ? *v : def;
    }

    // A key already present keeps its position and takes the new value.
    void insert(const QString &key, V value)
    {
        for (Entry &e : _entries) {
            if (e.first == key) {
                e.second = std::move(value);
                return;
            }
        }
        _entries.append(Entry(key, std::move(value)));
    }

    void remove(const QString &key)
    {
        _entries.removeIf([&key](const Entry &e) { return e.first == key; });
    }

    QStringList keys() const
    {
        QStringList out;
        for (const Entry &e : _entries)
            out << e.first;
        return out;
    }

    auto begin() const { return _entries.cbegin(); }
    auto end() const { return _entries.cend(); }

    // Map equality: the same keys with equal values, in any order.
    friend bool operator==(const OrderedMap &a, const OrderedMap &b)
    {
        if (a.size() != b.size())
            return false;
        for (const Entry &e : a._entries) {
            const V *other = b.find(e.first);
            if (!other || !(*other == e.second))
                return false;
        }
        return true;
    }

private:
    QList<Entry> _entries;
};

using TextMap = OrderedMap<QString>;
using AmountMap = OrderedMap<double>;

} // namespace core
