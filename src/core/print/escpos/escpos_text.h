#pragma once

// Text lines for the printer's own character set, for the test tickets that check a printer
// answers at all. A builder keeps the style the printer is in and sends only the style bytes
// that differ for each line, the way the printer keeps them between lines. Text goes out in
// Latin-1, the only character set these tickets assume; a text outside it fails the build
// (EncodeError), so nothing half-built is ever sent. Lao text cannot be printed this way: it
// goes out as a raster picture line (imageLine). Value type, any thread.

#include "base/error.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace core::escpos {

// A text that the printer's character set cannot hold.
class EncodeError : public base::Error
{
public:
    using base::Error::Error;
};

struct LineStyle
{
    enum class Align { Left, Center, Right };
    Align align = Align::Left;
    bool bold = false;
    int width = 1;  // 1..8 times
    int height = 1; // 1..8 times

    bool operator==(const LineStyle &) const = default;

    static LineStyle heading() { return {Align::Center, true, 1, 1}; }
    static LineStyle body() { return {Align::Center, false, 1, 1}; }
    static LineStyle title() { return {Align::Center, true, 2, 2}; }
};

class TextBuilder
{
public:
    // ESC $ 0 0, the style bytes that differ, FS ., the text in Latin-1, LF. Typographic quotes,
    // the acute accent, the no-break space and the bullet become their plain forms first.
    void textLine(const QString &text, const LineStyle &style);
    // A line drawn as a picture (Lao text): the same start as a text line, then the picture as
    // GS v 0 raster, which advances the paper by its own height.
    void imageLine(const QImage &image, const LineStyle &style);
    // ESC d n for 0..255; nothing otherwise.
    void feed(int lines);
    // Five line feeds, then GS V 0 (full cut).
    void cut();
    // The style of a centred regular line, then the picture as GS v 0 raster or as ESC *
    // stripes at line spacing 0.
    void rasterImage(const QImage &image);
    void columnImage(const QImage &image);
    void append(const QByteArray &bytes) { _bytes += bytes; }

    const QByteArray &bytes() const { return _bytes; }

    // The bytes `text` prints as, or EncodeError.
    static QByteArray encode(const QString &text);
    static bool encodable(const QString &text);

private:
    void styleStep(const LineStyle &style);

    QByteArray _bytes;
    LineStyle _current;
};

} // namespace core::escpos
