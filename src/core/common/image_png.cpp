#include "core/common/image_png.h"

#include <QBuffer>
#include <QImageReader>

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace core {

namespace {

void appendBigEndian(QByteArray &out, quint32 v)
{
    const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(bytes, 4);
}

// Premultiplied and straight pixels agree when every pixel is opaque.
bool isOpaque(const QImage &image)
{
    const int w = image.width();
    const int h = image.height();
    for (int y = 0; y < h; ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            if (qAlpha(row[x]) != 255)
                return false;
    }
    return true;
}

enum class Tone { Kept, Threshold };

// `argb` holds straight 32-bit pixels (ARGB32, RGB32, or premultiplied and opaque). With
// Tone::Threshold each pixel is written pure white when its integer luma
// (299 R + 587 G + 114 B) / 1000 is above 177, else pure black, both opaque, in the same pass
// that encodes it.
QByteArray encodeArgb(const QImage &argb, Tone tone)
{
    const int w = argb.width();
    const int h = argb.height();
    const qsizetype rowBytes = qsizetype(w) * 4;

    z_stream zs{};
    if (deflateInit2(&zs, 6, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK)
        return {};
    QByteArray packed;
    char chunkOut[16384];
    const auto pump = [&](int flush) {
        int rc;
        do {
            zs.next_out = reinterpret_cast<Bytef *>(chunkOut);
            zs.avail_out = sizeof chunkOut;
            rc = deflate(&zs, flush);
            packed.append(chunkOut, qsizetype(sizeof chunkOut - zs.avail_out));
        } while (zs.avail_out == 0 && rc != Z_STREAM_END);
        return rc;
    };
    // Rows are converted to RGBA and filtered "Up" one at a time into small buffers, so no
    // second copy of the picture is made. Flat areas become long runs of zeros that
    // run-length deflate packs fast and small.
    QByteArray rowBuf(rowBytes + 1, Qt::Uninitialized);
    const QRgb alphaMask = argb.format() == QImage::Format_RGB32 ? 0xFF000000u : 0u;
    // This row's and the row above's pixels as written; the first row's "above" is all zero.
    std::vector<QRgb> curRow(static_cast<size_t>(w)), prevRow(static_cast<size_t>(w), 0u);
    for (int y = 0; y < h; ++y) {
        const QRgb *src = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        QRgb *cur = curRow.data();
        const QRgb *prev = prevRow.data();
        if (tone == Tone::Threshold) {
            for (int x = 0; x < w; ++x) {
                const QRgb p = src[x];
                const int luma = (299 * qRed(p) + 587 * qGreen(p) + 114 * qBlue(p)) / 1000;
                cur[x] = luma > 177 ? 0xFFFFFFFFu : 0xFF000000u;
            }
        } else {
            for (int x = 0; x < w; ++x)
                cur[x] = src[x] | alphaMask;
        }
        uchar *row = reinterpret_cast<uchar *>(rowBuf.data());
        row[0] = 2; // "Up"
        uchar *out = row + 1;
        for (int x = 0; x < w; ++x) {
            const QRgb p = cur[x];
            const QRgb q = prev[x];
            if (p == q) {
                out[0] = out[1] = out[2] = out[3] = 0;
            } else {
                out[0] = uchar(qRed(p) - qRed(q));
                out[1] = uchar(qGreen(p) - qGreen(q));
                out[2] = uchar(qBlue(p) - qBlue(q));
                out[3] = uchar(qAlpha(p) - qAlpha(q));
            }
            out += 4;
        }
        zs.next_in = row;
        zs.avail_in = uInt(rowBytes + 1);
        if (pump(Z_NO_FLUSH) == Z_STREAM_ERROR) {
            deflateEnd(&zs);
            return {};
        }
        std::swap(curRow, prevRow);
    }
    zs.next_in = nullptr;
    zs.avail_in = 0;
    const int rc = pump(Z_FINISH);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END)
        return {};

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    const auto chunk = [&png](const char *type, const QByteArray &data) {
        appendBigEndian(png, quint32(data.size()));
        const qsizetype at = png.size();
        png.append(type, 4);
        png.append(data);
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(png.constData() + at),
                uInt(png.size() - at)));
        appendBigEndian(png, crc);
    };
    QByteArray header;
    appendBigEndian(header, quint32(w));
    appendBigEndian(header, quint32(h));
    header.append(char(8)); // bits per channel
    header.append(char(6)); // RGBA
    header.append(char(0)); // deflate
    header.append(char(0)); // per-row filter byte
    header.append(char(0)); // not interlaced
    chunk("IHDR", header);
    chunk("IDAT", packed);
    chunk("IEND", {});
    return png;
}

// Writes each pixel of the 32-bit `argb` to the grey `out`: 255 when the integer luma of
// imageToPng's threshold is above 177, else 0. That luma test without its division:
// (sum / 1000) > 177 exactly when sum >= 178000; the loop has no branch, so it runs many
// pixels a step. Returns whether every pixel was opaque.
bool thresholdInto(const QImage &argb, QImage &out)
{
    const int w = argb.width();
    const int h = argb.height();
    QRgb all = 0xFFFFFFFFu;
    for (int y = 0; y < h; ++y) {
        const QRgb *src = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        uchar *dst = out.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const QRgb p = src[x];
            all &= p;
            const int sum = 299 * int(qRed(p)) + 587 * int(qGreen(p)) + 114 * int(qBlue(p));
            dst[x] = uchar(sum >= 178000 ? 255 : 0);
        }
    }
    return qAlpha(all) == 255;
}

} // namespace

QByteArray encodePng(const QImage &image)
{
    if (image.isNull())
        return {};
    // Straight (not premultiplied) pixels; an opaque premultiplied picture, which is what
    // painting on white gives, already is one.
    const QImage::Format f = image.format();
    if (f == QImage::Format_ARGB32 || f == QImage::Format_RGB32
        || (f == QImage::Format_ARGB32_Premultiplied && isOpaque(image)))
        return encodeArgb(image, Tone::Kept);
    return encodeArgb(image.convertToFormat(QImage::Format_ARGB32), Tone::Kept);
}

QByteArray imageToPng(const QImage &image)
{
    if (image.isNull())
        return {};
    // A translucent premultiplied pixel would read darker than it prints on white paper.
    const QImage::Format f = image.format();
    if (f == QImage::Format_ARGB32 || f == QImage::Format_RGB32
        || (f == QImage::Format_ARGB32_Premultiplied && isOpaque(image)))
        return encodeArgb(image, Tone::Threshold);
    return encodeArgb(image.convertToFormat(QImage::Format_ARGB32), Tone::Threshold);
}

QImage thresholdedImage(const QImage &image)
{
    if (image.isNull())
        return {};
    const QImage::Format f = image.format();
    const bool straight = f == QImage::Format_ARGB32 || f == QImage::Format_RGB32;
    if (straight || f == QImage::Format_ARGB32_Premultiplied) {
        // An opaque premultiplied picture, which is what painting on white gives, is its own
        // straight pixels: whether it is opaque is found in the pass that thresholds it.
        QImage out(image.width(), image.height(), QImage::Format_Grayscale8);
        if (thresholdInto(image, out) || straight)
            return out;
    }
    QImage out(image.width(), image.height(), QImage::Format_Grayscale8);
    thresholdInto(image.convertToFormat(QImage::Format_ARGB32), out);
    return out;
}

std::optional<QImage> decodeUiImage(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QSize declared = reader.size();
    if (declared.isValid() && qint64(declared.width()) * declared.height() > kMaxUiImagePixels)
        return std::nullopt;
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    if (qint64(image.width()) * image.height() > kMaxUiImagePixels)
        return std::nullopt;
    return image;
}

} // namespace core
