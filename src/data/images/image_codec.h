#pragma once

// Decoding, scaling and encoding pictures for image references. Every decode goes through
// QImageReader with a cap on the pixels it may allocate, so a small hostile file that declares
// a huge picture (a decompression bomb) is refused before memory is taken. Reentrant: used on
// the event loop and on the thumbnail worker.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace data {

// At most 50 million pixels (about 200 MiB at 4 bytes a pixel) per decoded picture: more than
// any camera photo a shop would pick, far less than what a forged header can ask for.
inline constexpr qint64 kMaxDecodedPixels = 50'000'000;

// Decodes `bytes` in any format Qt reads. With `maxWidth` above 0, a wider picture is decoded
// straight to that width (height in proportion), which for JPEG also saves the full-size
// buffer. nullopt when the bytes are not a picture or it is too large.
std::optional<QImage> decodeImage(const QByteArray &bytes, int maxWidth = 0);

// `image` scaled to `width` wide, height in proportion (rounded, at least 1).
QImage scaledToWidth(const QImage &image, int width);

// JPEG (quality 0..100) or PNG bytes; empty when encoding failed.
QByteArray encodeJpeg(const QImage &image, int quality);
QByteArray encodePng(const QImage &image);

// "data:image/jpeg;base64," / "data:image/png;base64," + the standard base64 of `bytes`.
QString jpegDataUrl(const QByteArray &bytes);
QString pngDataUrl(const QByteArray &bytes);

} // namespace data
