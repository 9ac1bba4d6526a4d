/*
 * Builds a frame whose look is only a role name for the style sheet, with a padded column layout
 * for the caller to fill through body().
 */
#include "ui/kit/widgets/card.h"

#include <QVBoxLayout>

namespace ui::kit {

namespace {

QString lookRole(Card::Look look)
{
    switch (look) {
    case Card::Look::Plain:
        return QStringLiteral("card");
    case Card::Look::Outlined:
        return QStringLiteral("outlinedCard");
    case Card::Look::Tint:
        return QStringLiteral("tintCard");
    }
    return {};
}

} // namespace

Card::Card(QWidget *parent, Look look)
    : QFrame(parent)
    , _body(new QVBoxLayout(this))
{
    // Set before the card is first polished, so no restyle is needed.
    setProperty("uiRole", lookRole(look));
    _body->setContentsMargins(16, 16, 16, 16);
    _body->setSpacing(8);
}

} // namespace ui::kit

#include "moc_card.cpp"
