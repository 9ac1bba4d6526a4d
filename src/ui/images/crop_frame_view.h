#pragma once

// The 320 x 228 frame of the crop dialog: paints the picture under the model's transform with
// rounded corners, turns drags into moves and the wheel into zooms about the pointer.

#include <QImage>
#include <QPointF>
#include <QWidget>

#include <optional>

namespace ui {

class ImageCropModel;

class CropFrameView : public QWidget
{
    Q_OBJECT
public:
    CropFrameView(ImageCropModel *model, QWidget *parent = nullptr);

    void setPicture(const QImage &picture);
    const QImage &picture() const { return _picture; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    ImageCropModel *_model;
    QImage _picture;
    std::optional<QPointF> _dragFrom;
};

} // namespace ui
