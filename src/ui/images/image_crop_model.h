#pragma once

// State of the product-photo crop dialog: the picture's size and the move and zoom applied to
// it inside a 320 x 228 frame (the shape of a stored product photo). At the identity the whole
// picture is shown contained in the frame. The transform maps picture-box coordinates to frame
// coordinates; zooms are about the frame's centre (buttons, slider) or the pointer (wheel).
// Event-loop thread.

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QTransform>

#include <optional>

class QPainter;

namespace ui {

class ImageCropModel : public QObject
{
    Q_OBJECT
public:
    static constexpr double kFrameWidth = 320;
    static constexpr double kFrameHeight = 228;
    static constexpr double kMinZoom = 0.3;
    static constexpr double kMaxZoom = 6.0;
    static constexpr double kZoomStep = 1.2;
    static constexpr double kBoundaryMargin = 400; // free movement beyond each edge
    static constexpr double kCaptureRatio = 3.0; // 960 x 684 pixels captured

    explicit ImageCropModel(QObject *parent = nullptr);

    // Width and height of the picture in pixels; 0 until known.
    void setPictureSize(QSize size);
    QSize pictureSize() const { return _pictureSize; }
    void setBackground(QColor color) { _background = color; }
    QColor background() const { return _background; }

    const QTransform &transform() const { return _transform; }
    void setTransform(const QTransform &transform);
    // The largest scale factor of the transform's axes.
    double zoom() const;
    // Where the picture sits in the frame at the identity ("contain" fit).
    QRectF shownRect() const;

    // Sets the zoom to `s` clamped to kMinZoom..kMaxZoom, about the frame's centre; nothing
    // when the current zoom is not above 0.
    void setScale(double s);
    void zoomIn() { setScale(zoom() * kZoomStep); }
    void zoomOut() { setScale(zoom() / kZoomStep); }
    // The whole picture visible in the frame.
    void fit();
    // The picture covering the whole frame, centred; only once its size is known.
    void fill();
    void reset() { fit(); }

    // Gestures: a drag by `delta` frame pixels, a wheel zoom by `factor` about `focal`. Both
    // keep the frame inside the picture box grown by kBoundaryMargin on each side.
    void panBy(QPointF delta);
    void zoomAt(double factor, QPointF focal);

    // Draws the frame as shown: background, then `picture` under the transform, scaled by
    // `ratio` device pixels per frame pixel.
    void paint(QPainter &painter, const QImage &picture, double ratio) const;
    // The frame captured at kCaptureRatio; nullopt when there is no picture.
    std::optional<QImage> capture(const QImage &picture) const;

Q_SIGNALS:
    void transformChanged();

private:
    void clampToBoundary();

    QSize _pictureSize;
    QTransform _transform;
    QColor _background = Qt::white;
};

} // namespace ui
