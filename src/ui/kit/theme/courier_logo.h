#pragma once

// A courier's logo in a square with rounded corners (radius 0.22 × the side): the packaged
// image scaled to cover the square, or, for a courier without a logo, a truck on a light fill.
// The logo colours are the artwork's and the fallback's fixed pair, so the view paints them.

#include <QImage>
#include <QWidget>

namespace ui {

class CourierLogo : public QWidget
{
    Q_OBJECT
public:
    CourierLogo(const QString &code, int size, QWidget *parent = nullptr);
    // Any picture in the logo's square (the packaged ones come through the code).
    CourierLogo(const QImage &logo, int size, QWidget *parent = nullptr);

    // The packaged image shown, or a null image when the truck is shown.
    const QImage &logo() const { return _logo; }
    // What the square shows, painted (tests).
    QImage rendered() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintInto(QPainter &p) const;

    int _size;
    QImage _logo;
};

} // namespace ui
