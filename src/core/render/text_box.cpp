#include "core/render/text_box.h"

#include "base/fonts.h"
#include "base/lao_text.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace core {

namespace {

const QChar kZeroWidthSpace(0x200B);
const QString kEllipsis = QStringLiteral("…");
constexpr double kUnbounded = 1e7;

QString shown(QString s)
{
    s.remove(kZeroWidthSpace);
    while (!s.isEmpty() && (s.back() == QChar::LineSeparator || s.back() == u'\n'))
        s.chop(1);
    return s;
}

// Lays out `text` on lines of `width` (no limit when 0) and returns the lines' text ranges.
struct Range
{
    int start;
    int length;
    double natural;
};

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

} // namespace

QFont TextStyle::font() const
{
    QFont f;
    const QString first = family.isEmpty() ? base::laoFamily() : family;
    f.setFamilies({first, base::latinFamily()});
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
    if (ranges.size() > 1 && style.maxWidth > 0)
        _width = style.maxWidth;
    else
        _width = style.maxWidth > 0 ? std::min(natural, style.maxWidth) : natural;

    const double lh = lineHeight();
    QFontMetricsF metrics(font);
    const double ascent = metrics.ascent();
    const double glyphHeight = metrics.ascent() + metrics.descent();
    const double baselineInLine = (lh - glyphHeight) / 2 + ascent;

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
                for (QPointF &p : pos)
                    p += QPointF(x - tl.x(), y - tl.y() - tl.ascent());
                run.setPositions(pos);
                line.glyphs.append(run);
            }
        } else {
            // The last kept line takes the rest of the text, cut to fit with "…".
            QString rest = shown(prepared.mid(ranges[i].start));
            rest.replace(QChar::LineSeparator, u' ');
            const double room = style.maxWidth > 0 ? style.maxWidth : _width;
            QString elidedText = metrics.elidedText(rest, Qt::ElideRight, room);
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

void TextBox::paint(QPainter &painter, QPointF topLeft) const
{
    painter.setPen(QColor::fromRgba(_style.color));
    for (const Line &l : _lines)
        for (const QGlyphRun &run : l.glyphs)
            painter.drawGlyphRun(topLeft, run);
}

} // namespace core
