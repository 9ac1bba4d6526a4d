/*
 * Supplies the small building blocks of the report cards: tinted labels and icons, an outlined
 * card with its title row, an amount formatter and a horizontal share bar. The label and glyph
 * helpers both colour their text through tintText(), and reportTitle() combines them into a row at
 * the end of a card's body. Widgets are made with the caller's parent, which then owns them.
 */
#include "ui/reports/report_widgets.h"

#include "base/money.h"
#include "ui/kit/widgets/card.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/reports/report_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace ui {

// Works on a copy of the palette and sets it back, so the label's other colour roles stay
// unchanged.
void tintText(QLabel *label, const QColor &color)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

QLabel *reportLabel(const QString &text, QWidget *parent, const QColor &color, int px, bool bold)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setBold(bold);
    l->setFont(f);
    tintText(l, color);
    return l;
}

QLabel *reportGlyph(const QString &icon, const QColor &color, int px, QWidget *parent)
{
    auto *l = new QLabel(materialGlyph(icon), parent);
    // The text is an icon font's character, so it shows the icon only with this font set; px is
    // therefore the icon's size.
    l->setFont(materialFont(px));
    tintText(l, color);
    return l;
}

kit::Card *reportCard(const QString &name, QWidget *parent)
{
    auto *card = new kit::Card(parent, kit::Card::Look::Outlined);
    card->setObjectName(name);
    card->body()->setContentsMargins(16, 14, 16, 14);
    card->body()->setSpacing(10);
    return card;
}

// The stretch pushes `trailing` to the right edge; a null one is left out. The row already belongs
// to the card's body when it is returned, so a caller may add to it but must not delete it or add
// it to another layout.
QHBoxLayout *reportTitle(kit::Card *card, const QString &icon, const QString &title, QWidget *trailing,
        std::optional<QColor> iconColor)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(reportGlyph(icon, iconColor.value_or(report::orange()), 20, card));
    row->addWidget(reportLabel(title, card, report::strong(), 15, true));
    row->addStretch(1);
    if (trailing)
        row->addWidget(trailing);
    card->body()->addLayout(row);
    return row;
}

QString reportAmount(double v)
{
    return base::formatNumber(v, u"#,###");
}

ShareBarWidget::ShareBarWidget(double fill, QColor color, QColor track, int height, QWidget *parent)
    : QWidget(parent)
    , _fill(fill)
    , _color(std::move(color))
    , _track(std::move(track))
{
    // Publishes the share as a dynamic property, readable from outside without an accessor.
    setProperty("fill", fill);
    setFixedHeight(height);
}

void ShareBarWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Half the height as radius gives fully round ends; dividing by 2.0 keeps the half pixel, so a
    // height of 7 gives 3.5.
    const double r = height() / 2.0;
    p.setBrush(_track);
    p.drawRoundedRect(QRectF(rect()), r, r);
    // The fill is a fraction of the width: 0.25 of a 200-pixel bar paints 50 pixels over the
    // track. At zero only the track is drawn.
    if (_fill > 0) {
        p.setBrush(_color);
        p.drawRoundedRect(QRectF(0, 0, width() * _fill, height()), r, r);
    }
}

} // namespace ui

#include "moc_report_widgets.cpp"
