/*
 * Draws a chip in its own data colour and makes wrapping text labels. The constructors settle
 * colour and font once, sizeHint() measures the text in that font, and paintEvent() draws the pill
 * across the area the layout gave it.
 */
#include "ui/online/online_pill.h"

#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/style_role.h"

#include <QPainter>
#include <QPainterPath>

namespace ui {

namespace {

constexpr int kPillPadX = 8;
constexpr int kPillPadY = 3;

} // namespace

// The theme is asked here once, so a pill keeps its colour if the theme switches later and has to
// be rebuilt to follow it.
OnlinePill::OnlinePill(const QString &text, const QString &color, const QString &darkColor, QWidget *parent)
    : QLabel(text, parent)
    , _color(QColor::fromString(AppColors::isDark() && !darkColor.isEmpty() ? darkColor : color))
{
    setObjectName(QStringLiteral("online-chip"));
    QFont f = font();
    f.setBold(true);
    f.setPointSize(9);
    setFont(f);
    setAccessibleName(text);
}

OnlinePill::OnlinePill(const core::OnlineChip &chip, QWidget *parent)
    : OnlinePill(chip.text, chip.color, chip.darkColor, parent)
{
}

QSize OnlinePill::sizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(text()) + 2 * kPillPadX, fm.height() + 2 * kPillPadY};
}

void OnlinePill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = _color;
    fill.setAlphaF(0.12f);
    QPainterPath path;
    // The half-pixel inset keeps the smoothed edge inside the widget. A 20 px high pill gives a 19
    // px shape with a 9.5 px radius, so its ends are full half circles.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(path, fill);
    p.setPen(_color);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

QLabel *onlineTextLabel(const QString &text, const QString &role, QWidget *parent, const QString &key)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    if (!role.isEmpty())
        kit::setRole(l, role);
    if (!key.isEmpty())
        l->setObjectName(key);
    return l;
}

} // namespace ui

#include "moc_online_pill.cpp"
