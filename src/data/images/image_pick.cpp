#include "data/images/image_pick.h"

#include "data/images/image_codec.h"
#include "data/images/image_picker.h"
#include "data/images/image_ref.h"

namespace data {

namespace {

constexpr int kAvatarPickBound = 1200; // what a camera or gallery picker is asked for
constexpr int kAvatarSide = 256;
constexpr int kThumbWidth = 72;
constexpr int kProductPhotoWidth = 500;

// A picker asked for at most bound x bound pixels hands back a picture scaled to fit.
QImage fitWithin(const QImage &image, int bound)
{
    if (image.width() <= bound && image.height() <= bound)
        return image;
    return image.scaled(bound, bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QString jpegRef(const QImage &image, int maxWidth, int quality)
{
    const QImage sized = image.width() > maxWidth ? scaledToWidth(image, maxWidth) : image;
    const QByteArray jpeg = encodeJpeg(sized, quality);
    return jpeg.isEmpty() ? QString() : jpegDataUrl(jpeg);
}

} // namespace

PickedImage imageToDataUrl(const QByteArray &bytes, int maxWidth, qint64 maxRawBytes)
{
    if (const auto image = decodeImage(bytes)) {
        const QString ref = jpegRef(*image, maxWidth, 82);
        if (!ref.isEmpty())
            return {ref, false};
    }
    if (bytes.isEmpty())
        return {std::nullopt, false};
    if (bytes.size() > maxRawBytes)
        return {std::nullopt, true};
    // The media type says JPEG whatever the bytes are; readers sniff the content.
    return {jpegDataUrl(bytes), false};
}

QCoro::Task<std::optional<QString>> pickImageAsBase64(
        ImagePicker *picker, int maxWidth, int quality)
{
    if (!picker)
        co_return std::nullopt;
    const std::optional<PickedFile> picked = co_await picker->pickImage(PickSource::Gallery);
    if (!picked)
        co_return std::nullopt;
    if (const auto image = decodeImage(picked->bytes)) {
        const QString ref = jpegRef(*image, maxWidth, quality);
        if (!ref.isEmpty())
            co_return ref;
    }
    co_return jpegDataUrl(picked->bytes);
}

std::optional<QString> avatarFromBytes(const QByteArray &bytes)
{
    const auto decoded = decodeImage(bytes);
    if (!decoded)
        return std::nullopt;
    const QImage image = fitWithin(*decoded, kAvatarPickBound);
    const int side = std::min(image.width(), image.height());
    QImage square = image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
    if (side > kAvatarSide)
        square = square.scaled(
                kAvatarSide, kAvatarSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QByteArray jpeg = encodeJpeg(square, 80);
    if (jpeg.isEmpty())
        return std::nullopt;
    return jpegDataUrl(jpeg);
}

QCoro::Task<std::optional<QString>> pickAvatarBase64(ImagePicker *picker, PickSource source)
{
    if (!picker)
        co_return std::nullopt;
    const std::optional<PickedFile> picked = co_await picker->pickImage(source);
    if (!picked)
        co_return std::nullopt;
    co_return avatarFromBytes(picked->bytes);
}

QString makeThumb(const QString &ref)
{
    if (imageRefKind(ref) != ImageRefKind::Inline)
        return {};
    const auto bytes = decodeInlinePayload(ref);
    if (!bytes)
        return {};
    // Decoding straight to the thumbnail width keeps a worker from holding full-size photos.
    const auto image = decodeImage(*bytes, kThumbWidth);
    if (!image)
        return {};
    const QImage thumb =
            image->width() == kThumbWidth ? *image : scaledToWidth(*image, kThumbWidth);
    const QByteArray jpeg = encodeJpeg(thumb, 60);
    return jpeg.isEmpty() ? QString() : jpegDataUrl(jpeg);
}

QString xfileToStoredPath(const PickedFile &file)
{
    return file.path;
}

QString croppedPhotoToRef(const QByteArray &png)
{
    if (const auto image = decodeImage(png)) {
        const QString ref = jpegRef(*image, kProductPhotoWidth, 80);
        if (!ref.isEmpty())
            return ref;
    }
    return pngDataUrl(png);
}

} // namespace data
