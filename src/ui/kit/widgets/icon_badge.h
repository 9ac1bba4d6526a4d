#pragma once

// A glyph on a rounded fill: the circle of a dialog's icon, the square of a menu row's icon.
// Its colours come from the caller's accent (a dialog's kind, a menu group), which a fixed
// style sheet cannot know, so the badge paints its fill itself and takes its glyph colour from
// its palette.

#include <QColor>
#include <QLabel>

namespace ui::kit {

class IconBadge : public QLabel
{
    Q_OBJECT
public:
    // `radius` < 0 makes a circle.
    IconBadge(const QString &glyph, int radius, QWidget *parent = nullptr);

    void setColors(const QColor &fill, const QColor &glyph);
    QColor fill() const { return _fill; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int _radius;
    QColor _fill = Qt::transparent;
};

} // namespace ui::kit
