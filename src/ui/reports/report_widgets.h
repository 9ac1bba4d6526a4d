#pragma once

// The small pieces the report cards are made of: a label in a colour of the report palette,
// an icon glyph, an outlined card with the reports' margins, and a card's title row. Colours
// go through the label's palette (the theme's style sheet sets none for these labels).
// Event-loop thread.

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;
class QWidget;

namespace ui::kit {
class Card;
}

namespace ui {

void tintText(QLabel *label, const QColor &color);
QLabel *reportLabel(const QString &text, QWidget *parent, const QColor &color, int px = 13, bool bold = false);
QLabel *reportGlyph(const QString &icon, const QColor &color, int px, QWidget *parent);
kit::Card *reportCard(const QString &name, QWidget *parent);
// Icon, bold title and an optional view at the right, added to the card's column.
QHBoxLayout *reportTitle(kit::Card *card, const QString &icon, const QString &title, QWidget *trailing = nullptr,
        std::optional<QColor> iconColor = std::nullopt);
// "#,###"
QString reportAmount(double v);

// A thin bar filled to a share (0..1) of its track, with rounded ends (property "fill").
class ShareBarWidget : public QWidget
{
    Q_OBJECT
public:
    ShareBarWidget(double fill, QColor color, QColor track, int height, QWidget *parent = nullptr);
    double fill() const { return _fill; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double _fill;
    QColor _color;
    QColor _track;
};

} // namespace ui
