#pragma once

// The frame laid over a picture the user places on a document page (the signature, the
// stamp): dragging anywhere inside it moves it, dragging the round handle beyond its lower
// right corner resizes it. Moves are reported as fractions of the displayed page, so the
// owner keeps page fractions whatever the scale. The widget covers the frame and its handle.

#include <QColor>
#include <QWidget>

namespace ui::documents {

class DragBox : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHandle = 22;
    static constexpr int kHandleOut = 10; // the handle sits this far beyond the frame's edges

    DragBox(QColor color, QWidget *parent);
    // x, y, scale: page fractions; aspect: width ÷ height; the page as displayed.
    void place(double x, double y, double scale, double aspect, QSizeF page);
    QRectF frameRect() const; // in the widget's coordinates
    QRectF handleRect() const;

Q_SIGNALS:
    void moved(double dx, double dy);
    void resized(double dx);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    enum class Drag { None, Move, Resize };
    QColor _color;
    QSizeF _page;
    QSizeF _frame;
    Drag _drag = Drag::None;
    QPointF _last;
};

} // namespace ui::documents
