/*
 * Builds a top-bar button out of three child labels: icon and caption sit in a column layout,
 * while the badge floats outside it. Because no layout moves the badge, setBadge() and
 * resizeEvent() both go through placeBadge().
 */
#include "ui/pos/bar_action.h"
#include "ui/kit/theme/app_colors.h"

#include "ui/kit/inputs/buttons.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/theme/material_icons.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ui {

BarAction::BarAction(const QString &icon, const QString &label, QWidget *parent)
    : QPushButton(parent)
    , _icon(new QLabel(this))
    , _label(new QLabel(label, this))
    , _badge(new QLabel(this))
{
    kit::setRole(this, QStringLiteral("barAction"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(7, 3, 7, 3);
    column->setSpacing(1);
    // A picture rather than a glyph in the icon font: the style sheet's label font would
    // override a font set here.
    _icon->setPixmap(materialIcon(icon, AppColors::onFill()).pixmap(QSize(21, 21)));
    kit::setRole(_icon, QStringLiteral("barActionIcon"));
    _icon->setAlignment(Qt::AlignCenter);
    // Pointer events pass through to the button, so a tap on the icon counts as a tap on the
    // button.
    _icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    kit::setRole(_label, QStringLiteral("barActionLabel"));
    _label->setAlignment(Qt::AlignCenter);
    _label->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(_icon);
    column->addWidget(_label);
    kit::setRole(_badge, QStringLiteral("countBadge"));
    _badge->setAlignment(Qt::AlignCenter);
    _badge->setMinimumSize(16, 16);
    _badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    _badge->hide();
    setMinimumSize(std::max(48, kit::kTouchTarget), kit::kTouchTarget);
}

// The caption lives in the child label; the button's own text stays empty and cannot be asked for
// it.
QString BarAction::label() const
{
    return _label->text();
}

// Negative counts hide the badge too. The position is worked out again because a longer number
// needs more width.
void BarAction::setBadge(int count)
{
    _badge->setVisible(count > 0);
    _badge->setText(QString::number(count));
    _badge->adjustSize();
    placeBadge();
}

void BarAction::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    placeBadge();
}

// The left edge is fixed relative to the icon and wide counts grow to the right. An icon label
// spanning x 7 to 40 has its centre at 23, so the badge starts at 27. An icon top of 3 gives y 0,
// not -1, which would be cut off.
void BarAction::placeBadge()
{
    const QRect icon = _icon->geometry();
    const int w = std::max(16, _badge->sizeHint().width());
    _badge->setGeometry(icon.center().x() + 4, std::max(0, icon.top() - 4), w, 16);
    _badge->raise();
}

} // namespace ui

#include "moc_bar_action.cpp"
