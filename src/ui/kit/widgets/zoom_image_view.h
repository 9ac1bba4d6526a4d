#pragma once

// A picture that can be zoomed with the wheel (or pinch) and panned by dragging: a transfer
// slip to check, a sample page to read. Opened full size in a dialog by `showZoomedImage`.

#include <QGraphicsView>
#include <QImage>

namespace ui {

class ZoomImageView : public QGraphicsView
{
    Q_OBJECT
public:
    explicit ZoomImageView(const QImage &image, QWidget *parent = nullptr);
    double zoom() const { return _zoom; }
    void zoomBy(double factor);

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    double _zoom = 1;
};

// A dialog over `context` holding the picture in a zoomable, pannable view ("slip-zoom").
void showZoomedImage(QWidget *context, const QImage &image);

} // namespace ui
