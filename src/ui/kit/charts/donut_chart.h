#pragma once

// A ring chart drawn with QPainter: one flat-ended arc per segment above 0, from twelve
// o'clock clockwise, each its share of the whole less a gap of 0.04 radians, so segments stand
// apart and one smaller than the gap shows nothing; with nothing to show, the whole ring in
// the empty colour. The stroke is 16 % of the width and stays inside the box. The payment
// card of the sales overview draws its cash, transfer and credit ring with it, and chart
// cards draw with the same painter. Event-loop thread.

#include "base/money.h"

#include <QColor>
#include <QList>
#include <QWidget>

class QPainter;

namespace ui::kit {

struct DonutSegment
{
    double value = 0;
    QColor color;
};

// The payment ring's segments: cash (green), transfer and QR (blue) and, only when above 0,
// credit (red); and its empty colour in the dark or the light theme.
QList<DonutSegment> paymentRingSegments(
        const base::Money &cash, const base::Money &transfer, const base::Money &credit);
QColor paymentRingEmptyColor(bool dark);

// Paints the ring into the box (0, 0, size).
void paintDonut(QPainter &painter, const QSizeF &size, const QList<DonutSegment> &segments,
        const QColor &emptyColor);

class DonutChart : public QWidget
{
public:
    explicit DonutChart(QWidget *parent = nullptr);

    // Repaints when given another list; the same content given again repaints too.
    void setSegments(QList<DonutSegment> segments, QColor emptyColor);
    const QList<DonutSegment> &segments() const { return _segments; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<DonutSegment> _segments;
    QColor _empty;
};

} // namespace ui::kit
