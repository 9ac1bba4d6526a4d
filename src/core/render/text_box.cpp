/*
 * Turns a string into placed glyph runs and draws them. The constructor breaks the text into
 * lines, fixes the box's width and height, moves the runs of each kept line to their place in the
 * box and shortens the last one when there are too many lines. Painting then only adds the top
 * left corner, so one box can be painted repeatedly without a new layout. A painter on a PDF takes
 * its own path: filled outlines, then a transparent layer that textLayer builds from each line's
 * stored text and width.
 */
#include "core/render/text_box.h"

#include "base/fonts.h"
#include "base/lao_text.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace core {

namespace {

const QChar kZeroWidthSpace(0x200B);
const QString kEllipsis = QStringLiteral("…");
// A finite width for setLineWidth, far beyond real text, so that a line ends only at a separator.
constexpr double kUnbounded = 1e7;

QString shown(QString s)
{
    // The marks go first, so that a separator standing before a trailing mark becomes the last
    // character and is chopped too.
    s.remove(kZeroWidthSpace);
    while (!s.isEmpty() && (s.back() == QChar::LineSeparator || s.back() == u'\n'))
        s.chop(1);
    return s;
}

// Lays out `text` on lines of `width` (no limit when 0) and returns the lines' text ranges.
struct Range
{
    // Start and length count characters of the string given to the layout, break marks and
    // separators included, so they must be applied to that string and not to the original text.
    int start;
    int length;
    double natural;
};

// Range i describes layout.lineAt(i); the constructor relies on this when it fetches a line's
// glyphs.
QList<Range> breakLines(QTextLayout &layout, double width)
{
    QList<Range> out;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        if (width > 0)
            line.setLineWidth(width);
        else
            line.setLineWidth(kUnbounded); // one line per paragraph
        out.append({line.textStart(), line.textLength(), line.naturalTextWidth()});
    }
    layout.endLayout();
    return out;
}

// The bundled font of the text layer for `c`: the Lao family for Lao, else the Latin one;
// invalid when neither has a glyph for it.
QRawFont textLayerFont(char32_t c, const QRawFont &lao, const QRawFont &latin)
{
    // A digit or Latin letter goes to the Latin font even when the Lao one has it too; the Lao
    // font gets it only when the Latin font is invalid or lacks it.
    if (lao.isValid() && (QChar::script(c) == QChar::Script_Lao || !latin.isValid()) && lao.supportsCharacter(uint(c)))
        return lao;
    if (latin.isValid() && latin.supportsCharacter(uint(c)))
        return latin;
    if (lao.isValid() && lao.supportsCharacter(uint(c)))
        return lao;
    return QRawFont();
}

// Font matching may answer with another family when the requested one is absent. The name check
// turns that into an invalid font, which textLayerFont passes over.
QRawFont bundledRawFont(const QString &family, QFontDatabase::WritingSystem system, double pixelSize, int weight)
{
    QFont font(family);
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    font.setWeight(QFont::Weight(weight));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::NoFontMerging);
    QRawFont raw = QRawFont::fromFont(font, system);
    return raw.familyName() == family ? raw : QRawFont();
}

} // namespace

QFont TextStyle::font() const
{
    QFont f;
    const QString first = family.isEmpty() ? base::laoFamily() : family;
    f.setFamilies({first, base::latinFamily()});
    // QFont does not accept a pixel size of 0, so 0.3 becomes 1, and 18.2 becomes 18. The line
    // height still uses the unrounded size.
    f.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    f.setWeight(QFont::Weight(weight));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

TextBox::TextBox(const QString &text, const TextStyle &style)
    : _text(text)
    , _style(style)
{
    const QFont font = style.font();
    QString prepared = base::withLaoBreaks(text);
    // QTextLayout starts a new line at a line separator, not at a newline. One character replaces
    // one, so offsets do not shift.
    prepared.replace(u'\n', QChar::LineSeparator);

    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Justified text is spread by the layout itself (the last line of a paragraph stays left).
    option.setAlignment(style.align & Qt::AlignJustify ? Qt::AlignJustify : Qt::AlignLeft);
    QTextLayout layout(prepared, font);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    QList<Range> ranges = breakLines(layout, style.maxWidth);

    double natural = 0;
    for (const Range &r : ranges)
        natural = std::max(natural, r.natural);
    // With a maximum of 200, lines of 180 and 90 give a box 200 wide, while a single line of 90
    // gives 90. Without a maximum the widest paragraph decides.
    if (ranges.size() > 1 && style.maxWidth > 0)
        _width = style.maxWidth;
    else
        _width = style.maxWidth > 0 ? std::min(natural, style.maxWidth) : natural;

    const double lh = lineHeight();
    QFontMetricsF metrics(font);
    const double ascent = metrics.ascent();
    const double glyphHeight = metrics.ascent() + metrics.descent();
    // Centres the font's ascent and descent in the fixed line height. For a line of 23.6, an
    // ascent of 18 and a descent of 6 the baseline lies at (23.6 - 24) / 2 + 18 = 17.8.
    const double baselineInLine = (lh - glyphHeight) / 2 + ascent;

    // Five lines with maxLines 2 keep two, and the second is the shortened one. With maxLines 0
    // all five stay.
    const bool cut = style.maxLines > 0 && ranges.size() > style.maxLines;
    const int kept = cut ? style.maxLines : int(ranges.size());
    for (int i = 0; i < kept; ++i) {
        const bool last = cut && i == kept - 1;
        Line line;
        if (!last) {
            line.text = shown(prepared.mid(ranges[i].start, ranges[i].length));
            line.width = ranges[i].natural;
            const QTextLine tl = layout.lineAt(i);
            const double x = style.align & Qt::AlignHCenter ? (_width - line.width) / 2
                    : style.align & Qt::AlignRight           ? _width - line.width
                                                             : 0.0;
            const double y = i * lh + baselineInLine;
            for (QGlyphRun run : tl.glyphRuns()) {
                // Runs come positioned for a line at the origin: move them onto this line.
                QList<QPointF> pos = run.positions();
                // Inside the layout the baseline is at tl.y() + tl.ascent(). With those at 0 and
                // 18 and y at 41.4, the glyphs move down by 23.4 and stand on 41.4.
                for (QPointF &p : pos)
                    p += QPointF(x - tl.x(), y - tl.y() - tl.ascent());
                run.setPositions(pos);
                line.glyphs.append(run);
            }
            line.origin = QPointF(x, y);
        } else {
            // The last kept line takes the rest of the text, cut to fit with "…".
            QString rest = shown(prepared.mid(ranges[i].start));
            // Separators between the remaining paragraphs would end the single line laid out below
            // at the first of them.
            rest.replace(QChar::LineSeparator, u' ');
            // Without a maximum width, the widest paragraph, dropped ones included, sets the room.
            const double room = style.maxWidth > 0 ? style.maxWidth : _width;
            QString elidedText = metrics.elidedText(rest, Qt::ElideRight, room);
            // elidedText returns a text that fits unchanged, yet lines were dropped: "a", newline,
            // "b" with maxLines 1 becomes "a b" and still needs the mark.
            if (!elidedText.endsWith(kEllipsis))
                elidedText += kEllipsis;
            QTextLayout one(elidedText, font);
            one.setTextOption(option);
            one.beginLayout();
            QTextLine tl = one.createLine();
            tl.setLineWidth(kUnbounded);
            one.endLayout();
            line.text = elidedText;
            line.width = tl.naturalTextWidth();
            const double x = style.align & Qt::AlignHCenter ? (_width - line.width) / 2
                    : style.align & Qt::AlignRight           ? _width - line.width
                                                             : 0.0;
            const double y = i * lh + baselineInLine;
            for (QGlyphRun run : tl.glyphRuns()) {
                QList<QPointF> pos = run.positions();
                for (QPointF &p : pos)
                    p += QPointF(x - tl.x(), y - tl.y() - tl.ascent());
                run.setPositions(pos);
                line.glyphs.append(run);
            }
            line.origin = QPointF(x, y);
            _elided = true;
        }
        _lines.append(std::move(line));
    }
    _height = _lines.size() * lh;
}

QStringList TextBox::lineTexts() const
{
    QStringList out;
    for (const Line &l : _lines)
        out << l.text;
    return out;
}

// Walks the shown text by code point and sets one unshaped glyph after another on a baseline at y
// 0, starting a new run whenever the font changes. Characters that neither font can show are left
// out and take no width.
TextBox::TextLayer TextBox::textLayer(const Line &line) const
{
    TextLayer layer;
    const QString &text = line.text;
    const QRawFont lao = bundledRawFont(base::laoFamily(), QFontDatabase::Lao, _style.pixelSize, _style.weight);
    const QRawFont latin = bundledRawFont(base::latinFamily(), QFontDatabase::Latin, _style.pixelSize, _style.weight);
    // A mark has no advance of its own: a little keeps the characters of a cluster in order.
    const double least = _style.pixelSize * 0.02;
    double x = 0;
    QRawFont runFont;
    QList<quint32> glyphs;
    QList<QPointF> positions;
    // Closes the run collected so far. It does nothing when no glyph is waiting, as at the first
    // character, where runFont is still invalid.
    const auto flush = [&] {
        if (glyphs.isEmpty())
            return;
        QGlyphRun run;
        run.setRawFont(runFont);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        layer.runs.append(run);
        glyphs.clear();
        positions.clear();
    };
    for (qsizetype i = 0; i < text.size();) {
        char32_t c = text.at(i).unicode();
        qsizetype n = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            n = 2;
        }
        const QString one = text.mid(i, n);
        i += n;
        if (c == kZeroWidthSpace.unicode() || c == QChar::LineSeparator || c == u'\n')
            continue;
        const QRawFont font = textLayerFont(c, lao, latin);
        if (!font.isValid())
            continue;
        const QList<quint32> glyph = font.glyphIndexesForString(one);
        // Glyph 0 is the font's missing-glyph box, which would stand for no character.
        if (glyph.size() != 1 || glyph.front() == 0)
            continue;
        if (!(font == runFont)) {
            flush();
            runFont = font;
        }
        glyphs.append(glyph.front());
        positions.append(QPointF(x, 0));
        // At pixel size 20 each glyph advances by at least 0.4, so x strictly grows.
        x += std::max(least, font.advancesForGlyphIndexes(glyph).value(0).x());
    }
    flush();
    // If the shaped line is 150 wide and these glyphs add up to 120, the layer is stretched by
    // 1.25. With nothing to stretch the factor stays 1, which also avoids dividing by zero.
    layer.scale = x > 0 && line.width > 0 ? line.width / x : 1.0;
    return layer;
}

void TextBox::paintForPdf(QPainter &painter, QPointF topLeft) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = QColor::fromRgba(_style.color);
    for (const Line &l : _lines) {
        QPainterPath outlines;
        for (const QGlyphRun &run : l.glyphs) {
            const QRawFont font = run.rawFont();
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i)
                outlines.addPath(font.pathForGlyph(glyphs[i]).translated(topLeft + positions[i]));
        }
        painter.fillPath(outlines, colour);
    }
    // The words, drawn fully transparent: there to be read, never seen.
    painter.setPen(QColor(0, 0, 0, 0));
    for (const Line &l : _lines) {
        const TextLayer layer = textLayer(l);
        if (layer.runs.isEmpty())
            continue;
        painter.save();
        // Moving before scaling keeps the line's left end fixed, so the stretch only reaches to
        // the right. The save and restore around it keep one line's transform from adding to the
        // next.
        painter.translate(topLeft + l.origin);
        painter.scale(layer.scale, 1);
        for (const QGlyphRun &run : layer.runs)
            painter.drawGlyphRun(QPointF(0, 0), run);
        painter.restore();
    }
    painter.restore();
}

void TextBox::paint(QPainter &painter, QPointF topLeft) const
{
    // The engine can be null when the painter is not active, so it is tested before its type is
    // read.
    if (painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Pdf) {
        paintForPdf(painter, topLeft);
        return;
    }
    painter.setPen(QColor::fromRgba(_style.color));
    for (const Line &l : _lines)
        for (const QGlyphRun &run : l.glyphs)
            painter.drawGlyphRun(topLeft, run);
}

} // namespace core
