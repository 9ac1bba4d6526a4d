/*
 * Keeps decoded inline payloads in a list ordered by use, with a hash from each reference to its
 * list node. Both must change together, since the hash holds iterators into the list.
 */
#include "data/images/inline_image_cache.h"

#include "data/images/image_ref.h"

#include <QStringList>

namespace data {

InlineImageCache::InlineImageCache(int capacity)
    : _capacity(std::max(1, capacity))
{ }

std::optional<QByteArray> InlineImageCache::decode(const QString &ref)
{
    if (const auto it = _index.constFind(ref); it != _index.constEnd()) {
        // splice relinks the node without copying it, so the stored iterator stays valid.
        _order.splice(_order.end(), _order, it.value());
        return _order.back().second;
    }
    std::optional<QByteArray> bytes = decodeInlinePayload(ref);
    if (!bytes)
        return std::nullopt;
    _order.emplace_back(ref, *bytes);
    _index.insert(ref, std::prev(_order.end()));
    while (int(_order.size()) > _capacity) {
        _index.remove(_order.front().first);
        _order.pop_front();
    }
    return bytes;
}

QStringList InlineImageCache::refs() const
{
    QStringList out;
    for (const auto &entry : _order)
        out.append(entry.first);
    return out;
}

} // namespace data
