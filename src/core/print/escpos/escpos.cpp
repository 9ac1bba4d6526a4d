/*
 * Encodes pictures as printer commands and joins them into a receipt job. Column and raster
 * encoders both read their dots through dotMask, so a pixel prints the same in either form.
 * columnStripes collects each stripe in memory before writing it, which lets it walk the picture
 * along its rows although the printer wants columns. Nothing here scales or clips: callers must
 * pass pictures that fit the paper.
 */
#include "core/print/escpos/escpos.h"

#include <algorithm>
#include <vector>

namespace core::escpos {

namespace {

constexpr int kStripe = 24;

// One byte per pixel, below 128 where the printer makes a dot: a picture already thresholded
// to grey is its own mask, read in place; any other picture is judged by the integer grey
// level of its pixel laid on white paper, a dot below 128.
struct DotMask
{
    // Keeps the pixels alive for the pointers row() hands out, which are good only as long as the
    // mask is.
    QImage grey; // Format_Grayscale8
    int width() const { return grey.width(); }
    int height() const { return grey.height(); }
    const uchar *row(int y) const { return grey.constScanLine(y); }
};

// A grey source keeps its own levels while a converted one holds just 0 and 255, so readers must
// test for below 128 and not for zero.
DotMask dotMask(const QImage &src)
{
    if (src.format() == QImage::Format_Grayscale8)
        return {src};
    // The loop reads pixels as 32-bit QRgb with plain alpha. Other formats, premultiplied ones
    // included, are converted first or the blending would be wrong.
    const QImage img = (src.format() == QImage::Format_ARGB32 || src.format() == QImage::Format_RGB32)
        ? src
        : src.convertToFormat(QImage::Format_ARGB32);
    // The alpha byte of RGB32 carries no transparency, so it is taken as full.
    const bool opaque = img.format() == QImage::Format_RGB32;
    const int w = img.width();
    const int h = img.height();
    QImage grey(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        uchar *out = grey.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const QRgb p = line[x];
            int r = qRed(p), g = qGreen(p), b = qBlue(p);
            const int a = opaque ? 255 : qAlpha(p);
            if (a != 255) {
                // Blends with white by alpha: black at alpha 100 becomes 155 and stays paper, at
                // alpha 200 it becomes 55 and prints.
                r = (r * a + 255 * (255 - a)) / 255;
                g = (g * a + 255 * (255 - a)) / 255;
                b = (b * a + 255 * (255 - a)) / 255;
            }
            // The weights add up to 32, hence the shift by 5. Pure green gives 4080 >> 5 = 127 and
            // just prints; yellow gives 215 and does not.
            out[x] = ((r * 11 + g * 16 + b * 5) >> 5) < 128 ? 0 : 255;
        }
    }
    return {grey};
}

void appendWord(QByteArray &out, int v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

} // namespace

QByteArray densityCmd(int level)
{
    static const unsigned char heat[] = {0x78, 0xA0, 0xC8};
    if (level < 1 || level > 3)
        return {};
    const char cmd[] = {0x1B, 0x37, 0x07, char(heat[level - 1]), 0x02};
    return QByteArray(cmd, sizeof cmd);
}

QByteArray feedDots(int n)
{
    QByteArray out;
    while (n > 0) {
        const int k = std::min(n, 255);
        out.append(char(0x1B)).append(char(0x4A)).append(char(k));
        n -= k;
    }
    return out;
}

QByteArray cutPaper() { return QByteArray("\x1D\x56\x00", 3); }

QByteArray resetLineSpacing() { return QByteArray("\x1B\x32", 2); }

// The feed comes before the cut so that the cut lands below the last printed row.
QByteArray finishJob() { return resetLineSpacing() + feedDots(176) + cutPaper(); }

QByteArray columnImage(const QImage &image)
{
    return QByteArray("\x1B\x61\x31\x1C\x2E", 5) + columnStripes(image);
}

QByteArray columnStripes(const QImage &image)
{
    const DotMask mask = dotMask(image);
    const int w = mask.width();
    const int h = mask.height();
    // A height of 24 gives 2 stripes, the second blank; an empty picture still gives one.
    const int stripes = h / kStripe + 1;
    QByteArray out;
    // Per stripe: 3 command bytes, 2 for the width, 3 per column and the line feed.
    out.reserve(3 + qsizetype(stripes) * (6 + 3 * qsizetype(w)) + 2);
    out.append("\x1B\x33\x00", 3);
    // A stripe's 24 dots of each column, its top row in the highest bit, gathered row by row.
    std::vector<quint32> columns(size_t(std::max(w, 1)));
    for (int s = 0; s < stripes; ++s) {
        // The buffer is reused and bits are only OR-ed in, so dots of the stripe above would
        // otherwise show again.
        std::fill(columns.begin(), columns.end(), 0u);
        for (int r = 0; r < kStripe; ++r) {
            const int y = s * kStripe + r;
            if (y >= h)
                break; // rows past the picture's end print nothing
            const uchar *row = mask.row(y);
            quint32 *bits = columns.data();
            // Row 0 goes to bit 23 and row 23 to bit 0.
            const int shift = kStripe - 1 - r;
            for (int x = 0; x < w; ++x)
                bits[x] |= quint32(row[x] < 128) << shift;
        }
        out.append("\x1B\x2A\x21", 3);
        appendWord(out, w);
        const qsizetype at = out.size();
        out.resize(at + 3 * qsizetype(w));
        auto *dst = reinterpret_cast<uchar *>(out.data() + at);
        const quint32 *bits = columns.data();
        for (int x = 0; x < w; ++x) {
            dst[3 * x] = uchar(bits[x] >> 16);
            dst[3 * x + 1] = uchar(bits[x] >> 8);
            dst[3 * x + 2] = uchar(bits[x]);
        }
        out.append('\x0A');
    }
    // Spacing 0 was needed to join the stripes without gaps; left on, it would also govern later
    // line feeds.
    out.append(resetLineSpacing());
    return out;
}

QByteArray rasterImage(const QImage &image)
{
    const DotMask mask = dotMask(image);
    const int w = mask.width();
    const int h = mask.height();
    const int bytesPerRow = (w + 7) / 8;
    QByteArray out("\x1C\x2E\x1D\x76\x30\x00", 6);
    // Both sizes are 16-bit fields, so a picture may have at most 65535 rows.
    appendWord(out, bytesPerRow);
    appendWord(out, h);
    const qsizetype at = out.size();
    out.resize(at + qsizetype(bytesPerRow) * h);
    auto *dst = reinterpret_cast<uchar *>(out.data() + at);
    // Also keeps the padding bits white when the width is no multiple of 8: 385 pixels take 49
    // bytes, with 7 bits unused.
    std::fill(dst, dst + qsizetype(bytesPerRow) * h, 0);
    for (int y = 0; y < h; ++y) {
        const uchar *row = mask.row(y);
        uchar *line = dst + qsizetype(y) * bytesPerRow;
        for (int x = 0; x < w; ++x) {
            if (row[x] < 128)
                line[x >> 3] |= uchar(0x80 >> (x & 7));
        }
    }
    return out;
}

QByteArray receiptJob(int densityLevel, const QImage &picture, const std::optional<QImage> &qr)
{
    // Density leads so that the heat is set before the first dots. A level outside 1 to 3 adds no
    // bytes and leaves the printer's heat as it is.
    QByteArray out = densityCmd(densityLevel);
    out += columnImage(picture);
    if (qr && !qr->isNull())
        out += rasterImage(*qr);
    out += finishJob();
    return out;
}

} // namespace core::escpos
