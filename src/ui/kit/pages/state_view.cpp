/*
 * Centres an icon and a message between two stretches, with an optional button under them. The
 * kind picks the style role at construction and, later, the button's look: secondary for an error,
 * primary otherwise.
 */
#include "ui/kit/pages/state_view.h"

#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/kit/theme/material_icons.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui::kit {

StateView::StateView(Kind kind, const QString &icon, const QString &message, QWidget *parent)
    : QWidget(parent)
    , _kind(kind)
    , _icon(new QLabel(materialGlyph(icon), this))
    , _message(new QLabel(this))
{
    setProperty("uiRole", kind == Kind::Error ? QStringLiteral("errorState")
                                              : QStringLiteral("emptyState"));
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    _icon->setFont(materialFont(40));
    _icon->setAlignment(Qt::AlignCenter);
    _icon->setProperty("uiRole", QStringLiteral("stateIcon"));
    layout->addWidget(_icon);
    setTone(_message, Tone::Muted);
    ui::setWrappedText(_message, message);
    _message->setAlignment(Qt::AlignCenter);
    layout->addWidget(_message);
    layout->addStretch();
}

QPushButton *StateView::setAction(const QString &text)
{
    // The button is made on the first call only. Later calls change its text and return the same
    // object, so connections made to it remain.
    if (!_action) {
        _action = makeButton(kind() == Kind::Error ? ButtonKind::Secondary : ButtonKind::Primary,
                text, this);
        auto *box = static_cast<QVBoxLayout *>(layout());
        // Before the insert the layout holds stretch, icon, message and stretch, so count() is 4
        // and index 3 puts the button above the lower stretch.
        box->insertWidget(box->count() - 1, _action, 0, Qt::AlignHCenter);
    }
    _action->setText(text);
    return _action;
}

} // namespace ui::kit

#include "moc_state_view.cpp"
