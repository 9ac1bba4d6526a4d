#include "ui/images/crop_frame_view.h"

#include "ui/images/image_crop_model.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <cmath>

namespace ui {

CropFrameView::CropFrameView(ImageCropModel *model, QWidget *parent)
    : QWidget(parent)
    , _model(model)
{
    setObjectName(QStringLiteral("cropFrame"));
    setFixedSize(qRound(ImageCropModel::kFrameWidth), qRound(ImageCropModel::kFrameHeight));
    setCursor(Qt::OpenHandCursor);
    connect(_model, &ImageCropModel::transformChanged, this, qOverload<>(&QWidget::update));
}

void CropFrameView::setPicture(const QImage &picture)
{
    _picture = picture;
    update();
}

void CropFrameView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath rounded;
    rounded.addRoundedRect(rect(), 12, 12);
    p.setClipPath(rounded);
    _model->paint(p, _picture, 1.0);
}

void CropFrameView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    _dragFrom = event->position();
    setCursor(Qt::ClosedHandCursor);
}

void CropFrameView::mouseMoveEvent(QMouseEvent *event)
{
    if (!_dragFrom)
        return QWidget::mouseMoveEvent(event);
    const QPointF now = event->position();
    _model->panBy(now - *_dragFrom);
    _dragFrom = now;
}

void CropFrameView::mouseReleaseEvent(QMouseEvent *event)
{
    _dragFrom.reset();
    setCursor(Qt::OpenHandCursor);
    QWidget::mouseReleaseEvent(event);
}

void CropFrameView::wheelEvent(QWheelEvent *event)
{
    // One notch (120) zooms by about 10%; touchpads send smaller steps.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        _model->zoomAt(std::pow(1.1, steps), event->position());
    event->accept();
}

} // namespace ui

#include "moc_crop_frame_view.cpp"
