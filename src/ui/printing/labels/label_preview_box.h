#pragma once

// A picture of label dots in a thin grey frame: the PNG fitted inside without distortion, or
// nothing while there is none. `Smoothing::Off` scales by whole dots, so a roll row stays as
// sharp as the printer will print it. The frame is the theme's border colour; the label itself
// is white paper in both themes.

#include <QImage>
#include <QWidget>

namespace ui {

class LabelPreviewBox : public QWidget
{
    Q_OBJECT
public:
    enum class Smoothing { On, Off };

    explicit LabelPreviewBox(Smoothing smoothing, int radius, QWidget *parent = nullptr);

    // Empty bytes (or bytes that are no picture) show the empty box.
    void setPng(const QByteArray &png);
    const QImage &image() const { return _image; }
    bool hasImage() const { return !_image.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Smoothing _smoothing;
    int _radius;
    QImage _image;
};

} // namespace ui
