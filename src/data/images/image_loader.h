#pragma once

// Reading and showing any image reference (see image_ref.h for what a reference may be and
// why a synced one never opens a local file). Holds the cache of decoded inline pictures.
// Event-loop thread.

#include "data/images/custom_image.h"
#include "data/images/image_ref.h"
#include "data/images/inline_image_cache.h"

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QString>

#include <optional>

namespace data {

class NetImageCache;

class ImageLoader
{
public:
    static constexpr int kDisplayDecodeWidth = 500;

    // `net` is borrowed and must outlive this; null makes web references unavailable.
    explicit ImageLoader(NetImageCache *net);

    // The bytes of `ref`: decoded inline payload, the cached or downloaded picture, or a
    // local file's bytes (Device origin only). nullopt for none, an empty reference or any
    // failure.
    QCoro::Task<std::optional<QByteArray>> loadImageBytesAny(
            QString ref, ImageOrigin origin = ImageOrigin::Synced);

    // What a view of `ref` shows, at `width` x `height` when given.
    CustomImage buildCustomImage(const QString &ref, std::optional<double> width = std::nullopt,
            std::optional<double> height = std::nullopt, ImageOrigin origin = ImageOrigin::Synced);

    NetImageCache *netCache() const { return _net; }
    InlineImageCache &inlineCache() { return _inline; }

private:
    NetImageCache *_net;
    InlineImageCache _inline;
};

} // namespace data
