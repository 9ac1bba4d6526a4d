/*
 * Converts document pictures between base64 text and image bytes: decoding strips a data-URL
 * prefix and validates the text, encoding turns a readable picture into a PNG of bounded size.
 * Both report failure as an empty optional.
 */
#include "core/documents/doc_image_util.h"

#include "core/common/image_png.h"

#include <QBuffer>
#include <QImage>

namespace core {

std::optional<QByteArray> decodeImageB64(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    QString data = text;
    const qsizetype at = text.indexOf(QLatin1String("base64,"));
    if (at >= 0)
        data = text.mid(at + 7);
    // Only the ends are trimmed; a line break inside the text aborts the decoding and gives none.
    const auto result = QByteArray::fromBase64Encoding(data.trimmed().toLatin1(),
            QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result || result.decoded.isEmpty())
        return std::nullopt;
    return result.decoded;
}

std::optional<QString> encodeImageB64(const QByteArray &bytes, int limit)
{
    std::optional<QImage> image = decodeUiImage(bytes);
    if (!image || image->isNull() || limit < 1)
        return std::nullopt;
    QImage out = *image;
    if (out.width() > limit || out.height() > limit) {
        // Scaling by the longer side keeps both within the limit: 4000 by 3000 with limit 1000
        // becomes 1000 by 750.
        out = out.height() > out.width()
                ? out.scaledToHeight(limit, Qt::SmoothTransformation)
                : out.scaledToWidth(limit, Qt::SmoothTransformation);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!out.save(&buffer, "PNG", 0)) // quality 0: the smallest file, zlib level 9
        return std::nullopt;
    return QString::fromLatin1(png.toBase64());
}

} // namespace core
