/*
 * Lays text out with QTextLayout and shows at most a set number of lines. Measuring and painting
 * share layoutAt, so the height reported for a width agrees with the lines drawn at it. Nothing is
 * cached: each call lays the text out again with the current font.
 */
#include "ui/kit/widgets/line_clamp_label.h"

#include "base/lao_text.h"

#include <QPainter>
#include <QTextLayout>

namespace ui {

LineClampLabel::LineClampLabel(QString text, int maxLines, QWidget *parent)
    : QWidget(parent)
    , _text(std::move(text))
    , _maxLines(qMax(1, maxLines))
{
    _shown = base::withLaoBreaks(_text);
    // QTextLayout does not break at '\n', only at the line separator character.
    _shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

int LineClampLabel::layoutAt(QTextLayout &layout, int width) const
{
    layout.setText(_shown);
    layout.setFont(font());
    QTextOption opt;
    // Breaks inside a word when it is wider than the line, as a long path may be.
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opt);
    layout.beginLayout();
    int lines = 0;
    qreal y = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(qMax(1, width));
        line.setPosition(QPointF(0, y));
        // Uses the same line spacing as heightForWidth, so the painted lines fill the height asked
        // for.
        y += fontMetrics().lineSpacing();
        ++lines;
    }
    layout.endLayout();
    return lines;
}

bool LineClampLabel::isClampedAt(int width) const
{
    QTextLayout layout;
    return layoutAt(layout, width) > _maxLines;
}

int LineClampLabel::heightForWidth(int width) const
{
    QTextLayout layout;
    const int lines = qMin(layoutAt(layout, width), _maxLines);
    // Keeps at least one line of height.
    return qMax(1, lines) * fontMetrics().lineSpacing();
}

QSize LineClampLabel::sizeHint() const
{
    const int w = 280;
    return {w, heightForWidth(w)};
}

QSize LineClampLabel::minimumSizeHint() const
{
    return {40, fontMetrics().lineSpacing()};
}

void LineClampLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    QTextLayout layout;
    const int lines = layoutAt(layout, width());
    const int shown = qMin(lines, _maxLines);
    for (int i = 0; i < shown; ++i) {
        const QTextLine line = layout.lineAt(i);
        // With 5 lines needed and 3 allowed, the line at index 2 takes this branch; the first two
        // are drawn as laid out.
        if (i == shown - 1 && lines > _maxLines) {
            // Takes everything from this line's start to the end of the text, so that eliding has
            // more than the line itself to cut.
            QString rest = _shown.mid(line.textStart());
            // The remainder is drawn on a single row, so its line breaks become spaces.
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            p.setFont(font());
            // drawText places the baseline, so the ascent is added to the line's top.
            p.drawText(QPointF(0, line.y() + fontMetrics().ascent()),
                    fontMetrics().elidedText(rest, Qt::ElideRight, width()));
        } else {
            line.draw(&p, QPointF(0, 0));
        }
    }
}

} // namespace ui

#include "moc_line_clamp_label.cpp"
