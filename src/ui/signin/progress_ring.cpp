/*
 * Draws a three-quarter arc and turns it with a timer that runs only between a show and a hide
 * event; each tick moves _angle and asks for a repaint, which reads it.
 */
#include "ui/signin/progress_ring.h"

#include <QPainter>
#include <QTimer>

namespace ui {

ProgressRing::ProgressRing(QColor color, int diameter, QWidget *parent)
    : QWidget(parent)
    , _color(std::move(color))
    , _timer(new QTimer(this))
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A drawing tick only; nothing depends on its timing.
    _timer->setInterval(40);
    connect(_timer, &QTimer::timeout, this, [this] {
        // Twelve steps of 30 make a full turn in about 480 ms; the remainder keeps the angle
        // between 0 and 330.
        _angle = (_angle + 30) % 360;
        update();
    });
}

void ProgressRing::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A diameter of 26 gives a pen of 2. Pulling the box in by the pen width keeps the stroke
    // inside the widget.
    const int pen = qMax(2, width() / 9);
    p.setPen(QPen(_color, pen, Qt::SolidLine, Qt::RoundCap));
    const QRectF r = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    // Angles are in sixteenths of a degree and grow counter-clockwise, so the negated start turns
    // the ring clockwise.
    p.drawArc(r, -_angle * 16, 270 * 16);
}

void ProgressRing::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    _timer->start();
}

void ProgressRing::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    _timer->stop();
}

} // namespace ui

#include "moc_progress_ring.cpp"
