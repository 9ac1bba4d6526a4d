/*
 * A card that runs a given function when it is tapped.
 */
#include "ui/kit/inputs/tap_card.h"

#include <QMouseEvent>

namespace ui::kit {

TapCard::TapCard(QWidget *parent, std::function<void()> onTap, Look look)
    : Card(parent, look)
    , _onTap(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
}

// Sliding off the card before letting go cancels the tap; an empty function is skipped.
void TapCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap)
        _onTap();
}

} // namespace ui::kit
