#pragma once

// Decoded payloads of inline image references, most recently used last, so lists that show
// many product pictures do not decode their base64 again on every redraw. Event-loop thread.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <list>
#include <optional>
#include <utility>

namespace data {

class InlineImageCache
{
public:
    static constexpr int kDefaultCapacity = 80;

    explicit InlineImageCache(int capacity = kDefaultCapacity);

    // The decoded payload of the inline reference `ref`, from the cache (which makes it the
    // most recent) or decoded and stored as the most recent, dropping the least recently used
    // entry beyond the capacity. nullopt for a payload that is not base64 (not stored).
    std::optional<QByteArray> decode(const QString &ref);

    int size() const { return int(_order.size()); }
    bool contains(const QString &ref) const { return _index.contains(ref); }
    // Refs from least to most recently used.
    QStringList refs() const;

private:
    using Entry = std::pair<QString, QByteArray>;
    int _capacity;
    std::list<Entry> _order;
    QHash<QString, std::list<Entry>::iterator> _index;
};

} // namespace data
