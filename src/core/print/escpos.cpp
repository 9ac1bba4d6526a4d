/*
 * Builds the byte stream of a receipt from pictures. Both image encoders first flatten their
 * picture to grey on white, then make a dot of each pixel below 128: columnImage sends stripes of
 * 24 rows, rasterImage sends whole rows. receiptJob joins density, picture, optional QR and the
 * closing feed and cut in that order. The functions keep no state between calls.
 */
#include "core/print/escpos.h"

#include <QPainter>

namespace core::escpos {

namespace {

constexpr int kStripe = 24;

// The picture as grey levels on white: transparent parts are paper, not ink.
QImage greyOnWhite(const QImage &src)
{
    if (src.format() == QImage::Format_Grayscale8)
        return src;
    if (!src.hasAlphaChannel())
        return src.convertToFormat(QImage::Format_Grayscale8);
    QImage white(src.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    QPainter p(&white);
    p.drawImage(0, 0, src);
    // Painting has to end before the picture is read for the conversion.
    p.end();
    return white.convertToFormat(QImage::Format_Grayscale8);
}

// Low byte first: 576 goes out as 0x40 0x02. Bits above the sixteenth are dropped.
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
    // One command feeds at most 255 dots, so 600 becomes 255, 255 and 90.
    while (n > 0) {
        const int k = std::min(n, 255);
        out.append(char(0x1B)).append(char(0x4A)).append(char(k));
        n -= k;
    }
    return out;
}

// The length is given because the literal holds a zero byte, where a plain C string would end.
QByteArray cutPaper() { return QByteArray("\x1D\x56\x00", 3); }

QByteArray resetLineSpacing() { return QByteArray("\x1B\x32", 2); }

QByteArray finishJob() { return resetLineSpacing() + feedDots(176) + cutPaper(); }

QByteArray columnImage(const QImage &image)
{
    const QImage grey = greyOnWhite(image);
    const int w = grey.width();
    const int h = grey.height();
    // One stripe more than the full ones: 50 rows need 3, and 48 rows also get 3, the last blank.
    const int stripes = h / kStripe + 1;
    QByteArray out;
    out.reserve(9 + stripes * (6 + 3 * w) + 2);
    out.append("\x1B\x61\x31\x1C\x2E\x1B\x33\x00", 8);
    const uchar *rows[kStripe];
    for (int s = 0; s < stripes; ++s) {
        for (int r = 0; r < kStripe; ++r) {
            const int y = s * kStripe + r;
            // A null row stands for paper below the picture and gives no dots.
            rows[r] = y < h ? grey.constScanLine(y) : nullptr;
        }
        out.append("\x1B\x2A\x21", 3);
        appendWord(out, w);
        const qsizetype at = out.size();
        out.resize(at + 3 * qsizetype(w));
        // Taken after the resize, which may move the buffer.
        auto *dst = reinterpret_cast<uchar *>(out.data() + at);
        for (int x = 0; x < w; ++x) {
            quint32 bits = 0;
            // The first row is shifted furthest and ends in bit 23, so the top dot leads the three
            // bytes.
            for (int r = 0; r < kStripe; ++r) {
                bits <<= 1;
                if (rows[r] && rows[r][x] < 128)
                    bits |= 1;
            }
            dst[3 * x] = uchar(bits >> 16);
            dst[3 * x + 1] = uchar(bits >> 8);
            dst[3 * x + 2] = uchar(bits);
        }
        out.append('\x0A');
    }
    out.append(resetLineSpacing());
    return out;
}

QByteArray rasterImage(const QImage &image)
{
    const QImage grey = greyOnWhite(image);
    const int w = grey.width();
    const int h = grey.height();
    const int bytesPerRow = (w + 7) / 8;
    QByteArray out("\x1C\x2E\x1D\x76\x30\x00", 6);
    appendWord(out, bytesPerRow);
    appendWord(out, h);
    const qsizetype at = out.size();
    out.resize(at + qsizetype(bytesPerRow) * h);
    auto *dst = reinterpret_cast<uchar *>(out.data() + at);
    // resize leaves new bytes unset and the loop below only sets bits, so white has to be written
    // first.
    std::fill(dst, dst + qsizetype(bytesPerRow) * h, 0);
    for (int y = 0; y < h; ++y) {
        const uchar *row = grey.constScanLine(y);
        uchar *line = dst + qsizetype(y) * bytesPerRow;
        for (int x = 0; x < w; ++x) {
            // Pixel 10 falls in byte 1 with mask 0x80 >> 2, which is 0x20.
            if (row[x] < 128)
                line[x >> 3] |= uchar(0x80 >> (x & 7));
        }
    }
    return out;
}

QByteArray receiptJob(int densityLevel, const QImage &picture, const std::optional<QImage> &qr)
{
    QByteArray out = densityCmd(densityLevel);
    out += columnImage(picture);
    if (qr && !qr->isNull())
        out += rasterImage(*qr);
    out += finishJob();
    return out;
}

} // namespace core::escpos
