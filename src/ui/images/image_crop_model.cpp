/*
 * Keeps the placement of a picture in a fixed frame as one QTransform and draws through it. A
 * change of the transform ends in transformChanged, either by way of setTransform() or from the
 * gestures, which write _transform, clamp it and emit once. capture() goes through the same
 * paint() as any other drawing, only at a higher ratio. The pixels are passed in by the caller;
 * just the size is held here, and fill() does nothing until it is set.
 */
#include "ui/images/image_crop_model.h"

#include <QPainter>

#include <cmath>

namespace ui {

namespace {

// The scaling by `f` about `centre`, applied after what is already there (QTransform maps row
// vectors, so "after" is a multiplication on the right).
QTransform scaleAbout(double f, QPointF centre)
{
    // Moves `centre` to the origin, scales, and moves it back, so `centre` itself stays where it
    // was.
    return QTransform::fromTranslate(-centre.x(), -centre.y()) * QTransform::fromScale(f, f)
            * QTransform::fromTranslate(centre.x(), centre.y());
}

} // namespace

ImageCropModel::ImageCropModel(QObject *parent)
    : QObject(parent)
{ }

void ImageCropModel::setPictureSize(QSize size)
{
    _pictureSize = size;
}

void ImageCropModel::setTransform(const QTransform &transform)
{
    _transform = transform;
    Q_EMIT transformChanged();
}

double ImageCropModel::zoom() const
{
    // The length of each transformed unit axis, so a rotated transform still reports its scale.
    const double x = std::hypot(_transform.m11(), _transform.m12());
    const double y = std::hypot(_transform.m21(), _transform.m22());
    return std::max(x, y);
}

QRectF ImageCropModel::shownRect() const
{
    const QRectF frame(0, 0, kFrameWidth, kFrameHeight);
    if (_pictureSize.width() <= 0 || _pictureSize.height() <= 0)
        return frame;
    QSizeF shown = QSizeF(_pictureSize);
    // A 1000 x 1000 picture becomes 228 x 228 and, once centred, starts at x = 46.
    shown.scale(frame.size(), Qt::KeepAspectRatio);
    QRectF out(QPointF(), shown);
    out.moveCenter(frame.center());
    return out;
}

void ImageCropModel::setScale(double s)
{
    const double target = std::clamp(s, kMinZoom, kMaxZoom);
    const double current = zoom();
    if (current <= 0)
        return;
    setTransform(
            _transform * scaleAbout(target / current, QPointF(kFrameWidth / 2, kFrameHeight / 2)));
}

void ImageCropModel::fit()
{
    setTransform(QTransform());
}

void ImageCropModel::fill()
{
    const double w = _pictureSize.width();
    const double h = _pictureSize.height();
    if (w <= 0 || h <= 0)
        return;
    const double aspect = w / h;
    double shownW = 0;
    double shownH = 0;
    if (aspect > kFrameWidth / kFrameHeight) {
        shownW = kFrameWidth;
        shownH = kFrameWidth / aspect;
    } else {
        shownW = kFrameHeight * aspect;
        shownH = kFrameHeight;
    }
    // Reset without a signal: setScale() then starts from zoom 1 and emits once for the whole
    // change. A square picture, shown 228 x 228, gets the scale 320 / 228, about 1.4.
    _transform = QTransform();
    setScale(std::max(kFrameWidth / shownW, kFrameHeight / shownH));
}

void ImageCropModel::panBy(QPointF delta)
{
    _transform = _transform * QTransform::fromTranslate(delta.x(), delta.y());
    clampToBoundary();
    Q_EMIT transformChanged();
}

void ImageCropModel::zoomAt(double factor, QPointF focal)
{
    const double current = zoom();
    if (current <= 0 || factor <= 0)
        return;
    const double target = std::clamp(current * factor, kMinZoom, kMaxZoom);
    _transform = _transform * scaleAbout(target / current, focal);
    clampToBoundary();
    Q_EMIT transformChanged();
}

void ImageCropModel::clampToBoundary()
{
    // The frame must stay inside the picture box grown by the margin: with zoom s that limits
    // the offset to [frame - (box + margin) * s, margin * s] on each axis.
    const double s = zoom();
    const double m = kBoundaryMargin;
    const auto limit = [&](double offset, double frame) {
        const double lo = frame - (frame + m) * s;
        const double hi = m * s;
        // At zoom 1 the x offset may run from -400 to 400, at zoom 2 from -1120 to 800. Below
        // about 0.29, which only setTransform() can bring about, the range turns inside out;
        // std::clamp needs lo <= hi, so the middle is taken instead.
        return lo > hi ? (lo + hi) / 2 : std::clamp(offset, lo, hi);
    };
    const double dx = limit(_transform.dx(), kFrameWidth);
    const double dy = limit(_transform.dy(), kFrameHeight);
    _transform.setMatrix(_transform.m11(), _transform.m12(), 0, _transform.m21(), _transform.m22(),
            0, dx, dy, 1);
}

void ImageCropModel::paint(QPainter &painter, const QImage &picture, double ratio) const
{
    painter.save();
    painter.scale(ratio, ratio);
    const QRectF frame(0, 0, kFrameWidth, kFrameHeight);
    painter.setClipRect(frame);
    painter.fillRect(frame, _background);
    // Combined with the ratio already on the painter, not replacing it. The clip and the
    // background come before this step, so they stay on the frame however the picture is moved.
    painter.setTransform(_transform, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!picture.isNull())
        painter.drawImage(shownRect(), picture);
    painter.restore();
}

std::optional<QImage> ImageCropModel::capture(const QImage &picture) const
{
    if (picture.isNull())
        return std::nullopt;
    QImage out(qRound(kFrameWidth * kCaptureRatio), qRound(kFrameHeight * kCaptureRatio),
            QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    paint(painter, picture, kCaptureRatio);
    // Ended by hand because the return value is built before the painter's destructor would run.
    painter.end();
    return out;
}

} // namespace ui

#include "moc_image_crop_model.cpp"
