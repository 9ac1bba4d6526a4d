#pragma once

// A card that runs an action when tapped (a shift, a debtor); buttons inside it keep their own
// clicks. Event-loop thread.

#include "ui/kit/widgets/card.h"

#include <functional>

namespace ui::kit {

class TapCard : public Card
{
public:
    TapCard(QWidget *parent, std::function<void()> onTap, Look look = Look::Outlined);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> _onTap;
};

} // namespace ui::kit
