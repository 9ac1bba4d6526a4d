/*
 * Classifies image references by their prefix, decodes inline payloads, and decides which asset
 * and local paths may be opened. The functions keep no state, so callers must combine them:
 * classify first, then check or decode.
 */
#include "data/images/image_ref.h"

#include <QDir>

namespace data {

ImageRefKind imageRefKind(const QString &ref)
{
    if (ref.isEmpty())
        return ImageRefKind::None;
    if (ref.startsWith(QLatin1String("data:")))
        return ImageRefKind::Inline;
    if (ref.startsWith(QLatin1String("http")))
        return ImageRefKind::Network;
    if (ref.startsWith(QLatin1String("assets")))
        return ImageRefKind::Asset;
    return ImageRefKind::LocalFile;
}

bool isInlineImageRef(const QString &ref)
{
    return ref.startsWith(QLatin1String("data:image"));
}

std::optional<QByteArray> decodeInlinePayload(const QString &ref)
{
    // Without a comma lastIndexOf gives -1, so the whole text is taken; the ":" in "data:" then
    // makes the strict decoder fail.
    const QStringView payload = QStringView(ref).mid(ref.lastIndexOf(QLatin1Char(',')) + 1);
    auto decoded = QByteArray::fromBase64Encoding(payload.toLatin1(),
            QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    // A non-Latin-1 character folds to "?", which the strict decoder refuses.
    return std::move(decoded.decoded);
}

QString assetResourcePath(const QString &ref)
{
    // Cleaning resolves ".." before the prefix test: "assets/../x" becomes ":/x" and is refused,
    // while "assets/a.png" gives ":/assets/a.png".
    const QString cleaned = QDir::cleanPath(QStringLiteral(":/") + ref);
    if (!cleaned.startsWith(QLatin1String(":/assets")))
        return {};
    return cleaned;
}

bool mayReadLocalFile(ImageRefKind kind, ImageOrigin origin)
{
    return kind == ImageRefKind::LocalFile && origin == ImageOrigin::Device;
}

} // namespace data
