/*
 * Decodes image bytes under a width and pixel limit, scales images, and encodes them as JPEG, PNG
 * or base64 data URLs. Failure is reported by value: decoding gives nullopt and encoding gives
 * empty bytes, so callers check the result.
 */
#include "data/images/image_codec.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

namespace data {

std::optional<QImage> decodeImage(const QByteArray &bytes, int maxWidth)
{
    if (bytes.isEmpty())
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QSize declared = reader.size();
    QSize target = declared;
    // Pictures are only shrunk, never enlarged: 4000x3000 with maxWidth 1000 is read as 1000x750.
    // The floor of 1 keeps very flat pictures alive, as 5000x2 would otherwise round to height 0.
    if (declared.isValid() && maxWidth > 0 && declared.width() > maxWidth) {
        target = QSize(maxWidth,
                std::max(1, qRound(double(declared.height()) * maxWidth / declared.width())));
        reader.setScaledSize(target);
    }
    // Tested before read() allocates the pixels, and on the scaled size, so a large picture passes
    // if its reduced form fits. The qint64 cast keeps the product from overflowing int.
    if (declared.isValid() && qint64(target.width()) * target.height() > kMaxDecodedPixels)
        return std::nullopt;
    // A format that cannot tell its size up front is still bounded by Qt's own allocation
    // limit (QImageReader::allocationLimit).
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // Catches pictures whose size was unknown before reading and so could not be scaled by the
    // reader.
    if (maxWidth > 0 && image.width() > maxWidth)
        image = scaledToWidth(image, maxWidth);
    return image;
}

QImage scaledToWidth(const QImage &image, int width)
{
    if (image.isNull() || width <= 0)
        return image;
    const int height = std::max(1, qRound(double(image.height()) * width / image.width()));
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

namespace {

QByteArray encode(const QImage &image, const char *format, int quality)
{
    if (image.isNull())
        return {};
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // A negative quality leaves the writer's default in place, which is what encodePng() relies
    // on.
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(image))
        return {};
    return out;
}

} // namespace

QByteArray encodeJpeg(const QImage &image, int quality)
{
    return encode(image, "jpeg", quality);
}

QByteArray encodePng(const QImage &image)
{
    return encode(image, "png", -1);
}

QString jpegDataUrl(const QByteArray &bytes)
{
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(bytes.toBase64());
}

QString pngDataUrl(const QByteArray &bytes)
{
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

} // namespace data
