#pragma once

// Turning drawn pictures into the PNG bytes the printers get, and image bytes (a logo, a QR
// picture) into something a picture can draw. Stateless; the thread that has the application
// object.

#include <QByteArray>
#include <QImage>

#include <optional>

namespace core {

// At most 50 million pixels per decoded picture: far beyond any logo, far below what a forged
// header could make the decoder allocate.
inline constexpr qint64 kMaxUiImagePixels = 50'000'000;

// Strictly black and white: a pixel whose integer luma (299 R + 587 G + 114 B) / 1000 is above
// 177 becomes white, any other black, alpha opaque; thresholded and encoded in one pass, with
// no second copy of the pixels. The PNG is 8-bit RGBA, which every station and printer path
// decodes.
QByteArray imageToPng(const QImage &image);

// What imageToPng's PNG decodes to, without the PNG: the same threshold, as 8-bit grey (0 or
// 255). A printer's job made from it has the dots of one made from the PNG read back.
QImage thresholdedImage(const QImage &image);

// `image` as 8-bit RGBA PNG, colours kept (tickets, labels and A5 pages are not thresholded).
QByteArray encodePng(const QImage &image);

// The first frame of `bytes` in any format Qt reads; none for empty, corrupt or oversized
// pictures. Never throws.
std::optional<QImage> decodeUiImage(const QByteArray &bytes);

} // namespace core
