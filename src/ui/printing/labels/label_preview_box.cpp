/*
 * Paints a label picture on a white rounded sheet with a thin border, scaled to fit and centred.
 * setPng decodes the bytes once and asks for a repaint, and paintEvent works out the geometry from
 * the widget's current size.
 */
#include "ui/printing/labels/label_preview_box.h"

#include "ui/kit/theme/app_colors.h"

#include <QPainter>
#include <QPainterPath>

namespace ui {

LabelPreviewBox::LabelPreviewBox(Smoothing smoothing, int radius, QWidget *parent)
    : QWidget(parent)
    , _smoothing(smoothing)
    , _radius(radius)
{ }

void LabelPreviewBox::setPng(const QByteArray &png)
{
    _image = png.isEmpty() ? QImage() : QImage::fromData(png, "PNG");
    update();
}

void LabelPreviewBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel puts the middle of the 1-wide pen on pixel centres, which keeps the straight
    // edges crisp.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(frame, _radius, _radius);
    p.fillPath(path, Qt::white);
    p.setPen(QPen(AppColors::border(), 1));
    p.drawPath(path);
    if (_image.isNull())
        return;
    const QRect inner = rect().adjusted(2, 2, -2, -2);
    // In a box of 220 by 165 the inner area is 216 by 161. A picture of 320 by 240 becomes 214 by
    // 161 and starts at x = 2 + 1 = 3.
    QSize fitted = _image.size().scaled(inner.size(), Qt::KeepAspectRatio);
    const QRect target(inner.x() + (inner.width() - fitted.width()) / 2,
            inner.y() + (inner.height() - fitted.height()) / 2, fitted.width(), fitted.height());
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::SmoothPixmapTransform, _smoothing == Smoothing::On);
    // Keeps the picture's corners inside the rounded frame.
    p.setClipPath(path);
    p.drawImage(target, _image);
}

} // namespace ui

#include "moc_label_preview_box.cpp"
