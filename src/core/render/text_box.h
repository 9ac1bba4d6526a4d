#pragma once

// One block of text laid out for a printed picture or page: font, pixel size, weight, colour,
// alignment, a fixed line height (size × multiplier, so the heights of a picture are known
// exactly before anything is painted), an optional maximum width and line count. Lao is
// broken between words (base/lao_text.h) before it is laid out. Laid out once, when made;
// painting only places the shaped glyphs. Value type (glyph runs are implicitly shared); the
// thread that has the application object.
//
// On a PDF the text must read back as its words (searching, copying, pdftotext). Qt's PDF
// writer maps a glyph back to text only through the font's character map, so the glyphs that
// shaping substitutes or reorders (Lao tone marks over an upper vowel, ຳ split in two) read
// back wrong or not at all. There the shaped glyphs are drawn as outlines, which carry no text,
// and under them goes an invisible text layer: each character's own glyph from the bundled
// fonts, in reading order, stretched over the line as it shows.

#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QRgb>
#include <QString>
#include <QStringList>

class QFont;
class QPainter;

namespace core {

struct TextStyle
{
    QString family; // empty: the bundled Lao family
    double pixelSize = 16;
    int weight = 400; // 400 normal, 700 bold
    QRgb color = 0xFF000000;
    Qt::Alignment align = Qt::AlignLeft; // horizontal: left, centre, right or justified
    double lineHeight = 1.18; // each line takes pixelSize × lineHeight
    double maxWidth = 0; // 0: no limit, one line per paragraph
    int maxLines = 0; // 0: no limit; otherwise the last kept line ends in "…"

    QFont font() const;
};

class TextBox
{
public:
    TextBox() = default;
    TextBox(const QString &text, const TextStyle &style);

    const QString &text() const { return _text; }
    const TextStyle &style() const { return _style; }
    // The natural width on one line, capped at the maximum width: a text that wraps is as wide
    // as its maximum width. Lines are aligned within this width.
    double width() const { return _width; }
    double height() const { return _height; }
    double lineHeight() const { return _style.pixelSize * _style.lineHeight; }
    int lineCount() const { return int(_lines.size()); }
    bool elided() const { return _elided; }
    // The text of each laid-out line as shown (break marks removed, "…" on an elided one).
    QStringList lineTexts() const;

    void paint(QPainter &painter, QPointF topLeft) const;

private:
    struct Line
    {
        QString text;
        double width = 0;
        QList<QGlyphRun> glyphs; // positioned relative to the box's top left
        QPointF origin;          // the line's left end on its baseline, from the box's top left
    };
    // The PDF text layer of `line`: glyph runs from its left end on its baseline, to be drawn
    // `scale` times as wide so that they span the line as it shows. Made only for a PDF.
    struct TextLayer
    {
        QList<QGlyphRun> runs;
        double scale = 1;
    };
    TextLayer textLayer(const Line &line) const;
    void paintForPdf(QPainter &painter, QPointF topLeft) const;
    QString _text;
    TextStyle _style;
    double _width = 0;
    double _height = 0;
    bool _elided = false;
    QList<Line> _lines;
};

} // namespace core
