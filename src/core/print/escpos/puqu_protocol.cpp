/*
 * Turns a picture into the packets of a raster job, and reads a printer's traits from its name.
 * puquPackets places the picture on the paper, reduces it to one bit per dot, and puts puquHeader
 * in front of the data. The data then goes out either as plain chunks sized by puquChunkSize or as
 * one block from puquCompressRows. Placement comes from puquAlignOf and the paper width from
 * puquPaperDots. The functions keep no state between calls.
 */
#include "core/print/escpos/puqu_protocol.h"

#include "core/common/qr_image.h"
#include "core/docstore/argument_error.h"
#include "core/render/picture.h"

#include <QRegularExpression>

#include <algorithm>

namespace core {

namespace {

// Row counts travel as 16 bits, both in the header and in a run record, so this is the largest
// either can hold.
constexpr int kMaxRows = 65535;

QString trimmedUpper(const std::optional<QString> &name)
{
    return name ? name->trimmed().toUpper() : QString();
}

// Low byte first: 300 (0x012C) is written as 2C 01.
void putLe16(QByteArray &out, int value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

} // namespace

// puquAlignOf compares stored values with these strings, so changing one makes placements already
// saved under it fall back to the default.
QString puquAlignName(PuquAlign align)
{
    switch (align) {
    case PuquAlign::Left: return QStringLiteral("left");
    case PuquAlign::Center: return QStringLiteral("center");
    case PuquAlign::Right: return QStringLiteral("right");
    }
    return QStringLiteral("center");
}

bool looksLikePuqu(const std::optional<QString> &name)
{
    if (!name)
        return false;
    // Both ends are anchored: "pq-123456 (ble)" matches, while "TQ-12345" is one digit short.
    static const QRegularExpression pattern(QStringLiteral("^(TQ|PQ|AQ|Q1|U20)-\\d{6,}(\\s*\\(BLE\\))?$"),
            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(name->trimmed()).hasMatch();
}

// Looks at the prefix alone, so it is looser than looksLikePuqu. An absent name becomes an empty
// string and gives 0.
int puquPaperDots(const std::optional<QString> &name)
{
    return trimmedUpper(name).startsWith(QLatin1String("TQ-")) ? 768 : 0;
}

PuquAlign puquAlignOf(const std::optional<QString> &stored, const std::optional<QString> &name)
{
    if (stored) {
        // The comparison is exact: "Left" or " left" counts as no stored choice.
        for (PuquAlign a : {PuquAlign::Left, PuquAlign::Center, PuquAlign::Right})
            if (*stored == puquAlignName(a))
                return a;
    }
    return puquPaperDots(name) > 0 ? PuquAlign::Right : PuquAlign::Center;
}

QByteArray puquSettingsCommand(int darkness, int paper)
{
    const int d = std::clamp(darkness, 0, 11);
    const int p = std::clamp(paper, 0, 4);
    QByteArray out;
    out.append(char(0x3A));
    out.append(char(0x5A));
    // The setting fills the high half of the byte: darkness 7 gives 0x73. The clamp keeps the top
    // value, 11, at 0xB3, within one byte.
    out.append(char(d * 16 + 3));
    out.append(char(p * 16 + 1));
    out.append(char(0x21));
    out.append(char(0x10));
    out.append(char(0x00));
    out.append(char(0xDA));
    return out;
}

QByteArray puquHeader(int width, int height, int dataLength, bool ble)
{
    QByteArray out;
    out.append(char(0x3A));
    // Width is sent in bytes, not dots: 768 dots become 96.
    out.append(char((width / 8) & 0xFF));
    putLe16(out, height);
    // The length takes three bytes, lowest first: 96,000 (0x017700) goes out as 00 77 01.
    out.append(char(dataLength & 0xFF));
    out.append(char((dataLength >> 8) & 0xFF));
    out.append(char((dataLength >> 16) & 0xFF));
    out.append(char(ble ? 0x05 : 0x15));
    return out;
}

int puquChunkSize(int width)
{
    if (width >= 480)
        return 768;
    if (width >= 320)
        return 512;
    if (width >= 161)
        return 384;
    return 256;
}

// Each record is 0x3C, the number of identical rows (low byte first), the counts of zero bytes at
// the left and right, then the bytes between. With 4 bytes per row, three rows of 00 FF 00 00
// become 3C 03 00 01 02 FF. Both zero counts are single bytes, hence the limit of 255 bytes per
// row. A row unlike its neighbours with no zeros at its ends costs five bytes more than it does
// plain.
QByteArray puquCompressRows(const QByteArray &bitmap, int bytesPerRow, int rows)
{
    QByteArray out;
    const char *data = bitmap.constData();
    const auto row = [&](int r) { return data + qsizetype(r) * bytesPerRow; };
    int r = 0;
    while (r < rows) {
        int n = 1;
        while (n < kMaxRows && r + n < rows && std::equal(row(r), row(r) + bytesPerRow, row(r + n)))
            ++n;
        const char *bytes = row(r);
        int lead = 0;
        while (lead < bytesPerRow && bytes[lead] == 0)
            ++lead;
        int trail = 0;
        // A blank row counts wholly as trailing zeros, so no byte is counted from both sides and
        // no data follows: 4 blank bytes give 3C 01 00 00 04.
        if (lead == bytesPerRow) {
            lead = 0;
            trail = bytesPerRow;
        } else {
            while (trail < bytesPerRow && bytes[bytesPerRow - 1 - trail] == 0)
                ++trail;
        }
        out.append(char(0x3C));
        putLe16(out, n);
        out.append(char(lead));
        out.append(char(trail));
        if (bytesPerRow - lead - trail > 0)
            out.append(bytes + lead, bytesPerRow - lead - trail);
        r += n;
    }
    return out;
}

bool puquIsBlack(int red, int green, int blue, int alpha)
{
    if (alpha < 128)
        return false;
    // The weights add up to 1000 and the 500 rounds to nearest. Pure red gives 76 and prints; pure
    // green gives 150 and stays white.
    const int luma = (299 * red + 587 * green + 114 * blue + 500) / 1000;
    return luma < 120;
}

QList<QByteArray> puquPackets(const QImage &picture, PuquAlign align, bool compressed, int offsetDots,
        int paperDots)
{
    const int pictureWidth = picture.width();
    int width = std::max(pictureWidth, paperDots);
    // Rows must fill whole bytes, so the width is rounded up: 570 becomes 576.
    if (width % 8)
        width += 8 - width % 8;
    // Free dots beside the picture. For 576 dots on 768 paper it is 192, so the base is 0, 96 or
    // 192, and an offset of -20 from the right gives 172. The clamp keeps x + shift inside the row
    // when dots are set below. When the paper is no wider than the picture, slack is 0 and the
    // offset has no effect.
    const int slack = paperDots > pictureWidth ? width - pictureWidth : 0;
    const int base = align == PuquAlign::Left ? 0 : align == PuquAlign::Center ? slack / 2 : slack;
    const int shift = std::clamp(offsetDots + base, 0, slack);

    const int rows = picture.height();
    // A null picture has height 0 and is refused here, before any allocation.
    if (rows < 1 || rows > kMaxRows)
        throw ArgumentError(QStringLiteral("ຮູບສູງເກີນ (%1 ແຖວ)").arg(rows));
    const int bytesPerRow = width / 8;
    if (compressed && bytesPerRow > 255)
        throw ArgumentError(QStringLiteral("ຮູບກວ້າງເກີນ BLE (%1 ຈຸດ)").arg(width));

    QByteArray bitmap(qsizetype(bytesPerRow) * rows, '\0');
    // ARGB32 holds each pixel as a QRgb with colour not multiplied by alpha, which the cast below
    // and puquIsBlack rely on.
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < rows; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        char *out = bitmap.data() + qsizetype(y) * bytesPerRow;
        for (int x = 0; x < pictureWidth; ++x) {
            const QRgb p = line[x];
            if (puquIsBlack(qRed(p), qGreen(p), qBlue(p), qAlpha(p))) {
                const int dot = x + shift;
                // The leftmost dot is the highest bit: dot 10 sets 0x20 in byte 1.
                out[dot / 8] = char(uchar(out[dot / 8]) | (0x80 >> (dot % 8)));
            }
        }
    }

    QList<QByteArray> packets;
    if (compressed) {
        const QByteArray block = puquCompressRows(bitmap, bytesPerRow, rows);
        // The header carries the size of the compressed block, not of the bitmap.
        packets << puquHeader(width, rows, int(block.size()), true) << block;
        return packets;
    }
    packets << puquHeader(width, rows, int(bitmap.size()));
    const int chunk = puquChunkSize(width);
    // Chunks ignore row boundaries and the last may be short: 576 by 100 dots is 7,200 bytes, sent
    // as nine chunks of 768 and one of 288.
    for (qsizetype at = 0; at < bitmap.size(); at += chunk)
        packets << bitmap.mid(at, chunk);
    return packets;
}

QImage puquTestImage(const QString &caption, int width)
{
    QString data = QStringLiteral("VEXLO POS TEST ") + caption + QLatin1Char(' ');
    data += QStringLiteral("0123456789").repeated(12);
    const std::optional<QrMatrix> qr = qrMatrix(data);
    const int n = qr ? qr->size : 21;
    // Module size in pixels, with one module of margin on each side of the code. At width 576 and
    // n = 45 it is 560 / 47 = 11, so the height is 517 + 260 = 777. If no code could be made, n =
    // 21 still reserves the space, left blank.
    const int m = std::clamp((width - 16) / (n + 2), 2, 12);
    const int height = (n + 2) * m + 260;

    Picture page(QSizeF(width, height));
    page.addRect(QRectF(0, 0, width, height), 0xFFFFFFFF);
    if (qr) {
        const int x0 = m + (width - (n + 2) * m) / 2;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                if (qr->at(i, j))
                    page.addBar(QRectF(x0 + j * m, 260 + m + i * m, m, m));
    }
    // The frame from (4, 4) to (W − 5, 245), four dots thick.
    page.addBar(QRectF(4, 4, width - 8, 4));
    page.addBar(QRectF(4, 242, width - 8, 4));
    page.addBar(QRectF(4, 4, 4, 242));
    page.addBar(QRectF(width - 8, 4, 4, 242));

    const auto say = [&](const QString &text, double size, double y) {
        TextStyle s;
        s.pixelSize = size;
        s.weight = size >= 48 ? 700 : 400;
        s.lineHeight = 1.0;
        page.addText(TextBox(text, s), QPointF(24, y));
    };
    say(width >= 500 ? QStringLiteral("Vexlo Plondi POS") : QStringLiteral("Vexlo POS"), 48, 24);
    say(QStringLiteral("==== TEST PRINT (PUQU) ===="), 24, 100);
    say(QStringLiteral("Printer connected OK"), 24, 140);
    say(caption, 24, 180);
    // RGB32 has no transparency, so in puquPackets luma alone decides which dots print.
    return page.toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace core
