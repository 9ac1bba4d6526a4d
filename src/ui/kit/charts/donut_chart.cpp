#include "ui/kit/charts/donut_chart.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace ui::kit {

namespace {

constexpr double kDonutGap = 0.04; // radians after every segment

double toDegrees(double radians)
{
    return radians * 180.0 / std::numbers::pi;
}

} // namespace

QList<DonutSegment> paymentRingSegments(
        const base::Money &cash, const base::Money &transfer, const base::Money &credit)
{
    // A segment's value is its share of the ring: the amount in units, as a number.
    const auto sweepOf = [](const base::Money &m) { return double(m.units()); };
    QList<DonutSegment> out{{sweepOf(cash), QColor::fromRgba(0xFF2E7D32)},
            {sweepOf(transfer), QColor::fromRgba(0xFF1565C0)}};
    if (credit.isPositive())
        out.append({sweepOf(credit), QColor::fromRgba(0xFFC62828)});
    return out;
}

QColor paymentRingEmptyColor(bool dark)
{
    return QColor::fromRgba(dark ? 0xFF3A3733 : 0xFFE0E0E0);
}

void paintDonut(QPainter &painter, const QSizeF &size, const QList<DonutSegment> &segments,
        const QColor &emptyColor)
{
    double whole = 0; // the segments' values together: the full ring
    for (const DonutSegment &s : segments)
        whole += s.value;
    const double w = 0.16 * size.width();
    const QRectF box(w / 2, w / 2, size.width() - w, size.height() - w);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    QPen pen(emptyColor, w, Qt::SolidLine, Qt::FlatCap);
    if (whole <= 0) {
        painter.setPen(pen);
        painter.drawEllipse(box);
        painter.restore();
        return;
    }
    // The angles here run clockwise from three o'clock (twelve o'clock is -pi/2), as a screen's
    // y axis goes down; Qt's arc angles run counter-clockwise, so each is negated.
    double angle = -std::numbers::pi / 2;
    for (const DonutSegment &s : segments) {
        if (s.value <= 0)
            continue;
        const double share = 2 * std::numbers::pi * s.value / whole;
        const double sweep = std::max(0.0, share - kDonutGap);
        if (sweep > 0) {
            QPainterPath arc;
            arc.arcMoveTo(box, -toDegrees(angle));
            arc.arcTo(box, -toDegrees(angle), -toDegrees(sweep));
            pen.setColor(s.color);
            painter.setPen(pen);
            painter.drawPath(arc);
        }
        angle += share;
    }
    painter.restore();
}

DonutChart::DonutChart(QWidget *parent)
    : QWidget(parent)
{ }

void DonutChart::setSegments(QList<DonutSegment> segments, QColor emptyColor)
{
    _segments = std::move(segments);
    _empty = std::move(emptyColor);
    update();
}

void DonutChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int side = std::min(width(), height());
    painter.translate((width() - side) / 2.0, (height() - side) / 2.0);
    paintDonut(painter, QSizeF(side, side), _segments, _empty);
}

} // namespace ui::kit
