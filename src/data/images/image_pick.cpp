#include "data/images/image_pick.h"

#include "data/images/image_codec.h"
#include "data/images/image_picker.h"
#include "data/images/image_ref.h"

#include "base/paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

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
    // The program keeps its own copy in its data folder, so the picture still shows after the
    // original is moved or deleted. The copy is named after its content (the picked file's
    // name never becomes part of the path), and the same picture picked twice is one file.
    QByteArray bytes = file.bytes;
    if (bytes.isEmpty()) {
        QFile original(file.path);
        if (original.open(QIODevice::ReadOnly))
            bytes = original.readAll();
    }
    if (bytes.isEmpty())
        return file.path; // nothing to copy: the reference stays as picked
    QString suffix = QFileInfo(file.path).suffix().toLower();
    if (suffix.isEmpty() || suffix.size() > 5
            || !std::all_of(suffix.begin(), suffix.end(), [](QChar c) { return c.isLetterOrNumber() && c.unicode() < 128; }))
        suffix = QStringLiteral("img");
    const QString folder = base::appDataPath(QStringLiteral("pictures"));
    const QString name = QString::fromLatin1(
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(32));
    const QString path = QDir(folder).filePath(name + QLatin1Char('.') + suffix);
    if (QFile::exists(path))
        return path;
    QSaveFile copy(path);
    if (!QDir().mkpath(folder) || !copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size()
            || !copy.commit())
        return file.path; // no room for a copy: the original still serves while it stays
    return path;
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
