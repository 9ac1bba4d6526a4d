/*
 * Draws a thin frame with a round handle over a picture and turns mouse drags into signals. A
 * press decides between moving and resizing, each mouse move reports the step since the last one
 * as a fraction of the page, and the release ends the drag. The box does not shift itself while
 * dragging: place() sets its geometry, so whoever receives the signals has to call it with the new
 * values.
 */
#include "ui/documents/drag_box.h"

#include "ui/kit/theme/material_icons.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace ui::documents {

DragBox::DragBox(QColor color, QWidget *parent)
    : QWidget(parent)
    , _color(std::move(color))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::SizeAllCursor);
}

// On a 600-wide page, scale 0.3 and aspect 2 give a 180 by 90 frame; the widget is 32 larger each
// way, 212 by 122, to hold the handle.
void DragBox::place(double x, double y, double scale, double aspect, QSizeF page)
{
    _page = page;
    const double w = scale * page.width();
    _frame = QSizeF(w, w / aspect);
    const int extra = kHandle + kHandleOut;
    setGeometry(int(std::lround(x * page.width())), int(std::lround(y * page.height())),
            int(std::ceil(_frame.width())) + extra, int(std::ceil(_frame.height())) + extra);
    update();
}

QRectF DragBox::frameRect() const
{
    return QRectF(QPointF(0, 0), _frame);
}

QRectF DragBox::handleRect() const
{
    return QRectF(_frame.width() + kHandleOut - kHandle / 2.0, _frame.height() + kHandleOut - kHandle / 2.0,
            kHandle, kHandle);
}

void DragBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor frame = _color;
    frame.setAlphaF(0.7);
    p.setPen(QPen(frame, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(frameRect().adjusted(0.5, 0.5, -0.5, -0.5));
    p.setPen(Qt::NoPen);
    p.setBrush(_color);
    p.drawEllipse(handleRect());
    const QIcon expand = materialIcon(QStringLiteral("open_in_full"), Qt::white);
    const QRectF h = handleRect();
    expand.paint(&p, QRect(int(h.center().x()) - 6, int(h.center().y()) - 6, 12, 12));
}

void DragBox::mousePressEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    // The handle goes first because its square overlaps the frame's corner by one unit.
    if (handleRect().contains(at))
        _drag = Drag::Resize;
    else if (frameRect().contains(at))
        _drag = Drag::Move;
    else {
        // An ignored press goes on to the parent widget.
        event->ignore();
        return;
    }
    _last = event->globalPosition();
    event->accept();
}

void DragBox::mouseMoveEvent(QMouseEvent *event)
{
    // An empty page would make the divisions below divide by zero.
    if (_drag == Drag::None || _page.isEmpty())
        return;
    // Global positions keep the step right even when the widget is moved under the pointer during
    // the drag.
    const QPointF d = event->globalPosition() - _last;
    _last = event->globalPosition();
    if (_drag == Drag::Move)
        Q_EMIT moved(d.x() / _page.width(), d.y() / _page.height());
    else
        Q_EMIT resized(d.x() / _page.width());
}

void DragBox::mouseReleaseEvent(QMouseEvent *)
{
    _drag = Drag::None;
}

} // namespace ui::documents

#include "moc_drag_box.cpp"
