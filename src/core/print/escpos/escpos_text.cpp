/*
 * Builds the byte stream of a ticket in memory, piece by piece; nothing is sent from here. Each
 * text or image line first moves the position to the left edge, then styleStep adds only the style
 * commands that differ from _current, so the order of calls decides which bytes come out. _current
 * starts left-aligned, regular and single size, and the printer must be in that state when the
 * stream begins. Bytes that bypass styleStep must leave the printer's style as _current has it.
 */
#include "core/print/escpos/escpos_text.h"

#include "core/print/escpos/escpos.h"

#include <algorithm>

namespace core::escpos {

namespace {

// Each replacement swaps one character for one, so the length stays the same. encode and encodable
// both go through here and therefore agree on what can be printed.
QString plainForms(QString text)
{
    text.replace(QChar(0x2019), u'\'');
    text.replace(QChar(0x00B4), u'\'');
    text.replace(QChar(0x00BB), u'"');
    text.replace(QChar(0x00A0), u' ');
    text.replace(QChar(0x2022), u'.');
    return text;
}

} // namespace

QByteArray TextBuilder::encode(const QString &text)
{
    const QString plain = plainForms(text);
    QByteArray out;
    out.reserve(plain.size());
    for (QChar c : plain) {
        // A character beyond U+FFFF arrives as two surrogate units, both above 0xFF, so it is
        // refused too.
        if (c.unicode() > 0xFF)
            throw EncodeError(QStringLiteral("ຕົວອັກສອນນີ້ພິມເປັນຂໍ້ຄວາມບໍ່ໄດ້: ") + c,
                    QStringLiteral("character U+%1 is outside Latin-1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
        out.append(char(c.unicode()));
    }
    return out;
}

bool TextBuilder::encodable(const QString &text)
{
    const QString plain = plainForms(text);
    return std::all_of(plain.begin(), plain.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}

void TextBuilder::styleStep(const LineStyle &style)
{
    // The enum order matters: Left, Center and Right become the digits '0', '1' and '2'.
    if (style.align != _current.align)
        _bytes += QByteArray("\x1B\x61", 2) + char(0x30 + int(style.align));
    if (style.bold != _current.bold)
        _bytes += QByteArray("\x1B\x45", 2) + char(style.bold ? 1 : 0);
    if (style.width != _current.width || style.height != _current.height) {
        const int w = std::clamp(style.width, 1, 8);
        const int h = std::clamp(style.height, 1, 8);
        // Width goes in the high half of the byte and height in the low half, each less one: 2 by
        // 2 gives 0x11, 8 by 8 gives 0x77.
        _bytes += QByteArray("\x1D\x21", 2) + char((w - 1) * 16 + (h - 1));
    }
    _current = style;
}

void TextBuilder::textLine(const QString &text, const LineStyle &style)
{
    const QByteArray encoded = encode(text); // before any byte, so a refused line adds nothing
    // The length is given because the command contains zero bytes, which would otherwise end the
    // literal early.
    _bytes += QByteArray("\x1B\x24\x00\x00", 4);
    styleStep(style);
    _bytes += QByteArray("\x1C\x2E", 2);
    _bytes += encoded;
    _bytes += '\x0A';
}

void TextBuilder::imageLine(const QImage &image, const LineStyle &style)
{
    _bytes += QByteArray("\x1B\x24\x00\x00", 4);
    styleStep(style);
    _bytes += escpos::rasterImage(image); // FS ., then GS v 0
}

void TextBuilder::feed(int lines)
{
    // The count travels as a single byte; 256 would wrap to 0.
    if (lines < 0 || lines > 255)
        return;
    _bytes += QByteArray("\x1B\x64", 2) + char(lines);
}

void TextBuilder::cut()
{
    _bytes += QByteArray(5, '\x0A');
    _bytes += QByteArray("\x1D\x56\x30", 3);
}

void TextBuilder::rasterImage(const QImage &image)
{
    styleStep(LineStyle::body());
    _bytes += escpos::rasterImage(image);
}

void TextBuilder::columnImage(const QImage &image)
{
    styleStep(LineStyle::body());
    _bytes += QByteArray("\x1C\x2E", 2);
    _bytes += escpos::columnStripes(image);
}

} // namespace core::escpos
