/*
 * Turns an image reference either into its raw bytes or into a CustomImage that tells a view what
 * to draw. Both methods branch on imageRefKind and apply mayReadLocalFile before a device path is
 * used. loadImageBytesAny may wait for the network cache, while buildCustomImage returns at once
 * with decoded bytes for inline pictures and a source for the view to open otherwise. The _inline
 * cache serves buildCustomImage; loadImageBytesAny decodes an inline payload anew on each call.
 */
#include "data/images/image_loader.h"

#include "base/error.h"
#include "base/log.h"
#include "data/images/file_share.h"
#include "data/images/net_image_cache.h"

#include <QFile>

namespace data {

ImageLoader::ImageLoader(NetImageCache *net)
    : _net(net)
{ }

QCoro::Task<std::optional<QByteArray>> ImageLoader::loadImageBytesAny(
        QString ref, ImageOrigin origin)
{
    // The try spans the co_await too, so a cache destroyed in mid-download ends here as a logged
    // nullopt instead of an exception in the caller.
    try {
        switch (imageRefKind(ref)) {
        case ImageRefKind::None:
            co_return std::nullopt;
        case ImageRefKind::Inline:
            co_return decodeInlinePayload(ref);
        case ImageRefKind::Network:
            if (!_net)
                co_return std::nullopt;
            co_return co_await _net->load(ref);
        case ImageRefKind::Asset: {
            // Bundled pictures are the application's own; any origin may name them.
            const QString path = assetResourcePath(ref);
            if (path.isEmpty() || !QFile::exists(path))
                co_return std::nullopt;
            co_return FileShare::readFileBytes(path);
        }
        case ImageRefKind::LocalFile:
            if (!mayReadLocalFile(ImageRefKind::LocalFile, origin)) {
                base::logLine(QStringLiteral(
                        "loadImageBytesAny: a synced reference names a local file; ignored"));
                co_return std::nullopt;
            }
            if (!FileShare::localFileExists(ref))
                co_return std::nullopt;
            co_return FileShare::readFileBytes(ref);
        }
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("loadImageBytesAny: ") + base::errorText(e));
    }
    co_return std::nullopt;
}

CustomImage ImageLoader::buildCustomImage(const QString &ref, std::optional<double> width,
        std::optional<double> height, ImageOrigin origin)
{
    CustomImage out;
    out.width = width;
    out.height = height;
    out.fit = ImageFit::Cover;
    // Narrower than ImageRefKind::Inline, so it must come before the switch:
    // "data:image/png;base64,AAAA" is decoded here, while "data:text/plain,x" falls through to
    // Unavailable.
    if (isInlineImageRef(ref)) {
        const auto bytes = _inline.decode(ref);
        if (!bytes) {
            out.kind = CustomImage::Kind::Broken;
            // The broken-picture icon takes the requested width, or 50 when the caller gave none.
            out.iconSize = width.value_or(50);
            return out;
        }
        out.kind = CustomImage::Kind::Inline;
        out.bytes = *bytes;
        out.decodeWidth = kDisplayDecodeWidth;
        return out;
    }
    switch (imageRefKind(ref)) {
    case ImageRefKind::Network:
        out.kind = _net ? CustomImage::Kind::Network : CustomImage::Kind::Unavailable;
        out.source = ref;
        out.decodeWidth = kDisplayDecodeWidth;
        return out;
    case ImageRefKind::Asset:
        out.source = assetResourcePath(ref);
        out.kind = out.source.isEmpty() ? CustomImage::Kind::Unavailable : CustomImage::Kind::Asset;
        return out;
    case ImageRefKind::LocalFile:
        if (mayReadLocalFile(ImageRefKind::LocalFile, origin)) {
            out.kind = CustomImage::Kind::LocalFile;
            out.source = ref;
            out.decodeWidth = kDisplayDecodeWidth;
            return out;
        }
        out.kind = CustomImage::Kind::Unavailable;
        return out;
    case ImageRefKind::None:
    case ImageRefKind::Inline: // "data:" that is not "data:image" names no picture
        out.kind = CustomImage::Kind::Unavailable;
        return out;
    }
    // Reached only by a value outside the enumerators, since every case above returns.
    return out;
}

} // namespace data
