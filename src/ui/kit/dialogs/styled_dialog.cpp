/*
 * Frames a caller's content between a title band and a button row in a centred modal card. The
 * constructor stacks the three parts, with the content in a scroll area that takes the spare
 * height. cardHeightForWidth reports their summed height to the base class, so the card can follow
 * its content and only the middle scrolls when space runs out. The close button ends the dialog
 * with false; the caller's buttons are only placed here and do nothing until the caller connects
 * them.
 */
#include "ui/kit/dialogs/styled_dialog.h"

#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/material_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

// A null `content` is replaced by an empty widget, so the rest of the class can use _content
// unchecked. The content and both buttons are reparented into the card and die with the dialog.
StyledDialog::StyledDialog(QWidget *content, const QString &icon, QPushButton *primaryButton,
        const QString &title, QPushButton *secondaryButton)
    : ModalDialog(Placement::Center)
    , _band(new QWidget(card()))
    , _scroll(new QScrollArea(card()))
    , _content(content ? content : new QWidget)
    , _buttons(new QWidget(card()))
{
    setObjectName(QStringLiteral("styledDialog"));
    setMaxCardWidth(460);
    setMaxCardHeightRatio(0.86);
    kit::setRole(card(), QStringLiteral("styledDialogCard"));

    auto *layout = new QVBoxLayout(card());
    // No margins or spacing: the band reaches the card's edges, and cardHeightForWidth can add up
    // the parts without counting gaps.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    _band->setObjectName(QStringLiteral("styledDialogBand"));
    _band->setAttribute(Qt::WA_StyledBackground);
    kit::setRole(_band, QStringLiteral("dialogBand"));
    auto *band = new QHBoxLayout(_band);
    band->setContentsMargins(16, 12, 8, 12);
    auto *iconLabel = new QLabel(materialGlyph(icon), _band);
    iconLabel->setObjectName(QStringLiteral("styledDialogIcon"));
    iconLabel->setFont(materialFont(24));
    kit::setTone(iconLabel, kit::Tone::OnBrand);
    band->addWidget(iconLabel);
    auto *titleLabel = new QLabel(title, _band);
    titleLabel->setObjectName(QStringLiteral("styledDialogTitle"));
    kit::setTone(titleLabel, kit::Tone::OnBrandTitle);
    band->addWidget(titleLabel, 1);
    auto *close = new QToolButton(_band);
    close->setObjectName(QStringLiteral("styledDialogClose"));
    close->setIcon(materialIcon(QStringLiteral("close"), Qt::white));
    close->setIconSize(QSize(22, 22));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, [this] { done(false); });
    band->addWidget(close);
    layout->addWidget(_band);

    // The content follows the viewport's width. With the horizontal bar off, content whose minimum
    // width exceeds the card is cut at the side, so it should wrap.
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    _scroll->setWidget(_content);
    // setWidget turns the fill on; the card's rounded surface shows through instead.
    _content->setAutoFillBackground(false);
    layout->addWidget(_scroll, 1);

    auto *row = new QHBoxLayout(_buttons);
    row->setContentsMargins(16, 10, 16, 16);
    if (secondaryButton) {
        secondaryButton->setParent(_buttons);
        row->addWidget(secondaryButton);
    }
    if (primaryButton) {
        primaryButton->setParent(_buttons);
        primaryButton->setProperty("variant", "primary");
        // Expanding with stretch 1 gives this button the width the secondary one leaves, or the
        // whole row without it.
        primaryButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->addWidget(primaryButton, 1);
    }
    layout->addWidget(_buttons);
}

// Wrapping content grows taller as it narrows, so its height is asked for at `width` when it
// supports that. A band of 48, content of 300 and buttons of 60 give 408.
int StyledDialog::cardHeightForWidth(int width) const
{
    const int content = _content->hasHeightForWidth() ? _content->heightForWidth(width)
                                                      : _content->sizeHint().height();
    return _band->sizeHint().height() + content + _buttons->sizeHint().height();
}

// The dialog has no parent yet, so one that is never opened stays the caller's to delete.
StyledDialog *styledDialog(QWidget *content, const QString &icon, QPushButton *primaryButton,
        const QString &title, QPushButton *secondaryButton)
{
    return new StyledDialog(content, icon, primaryButton, title, secondaryButton);
}

} // namespace ui

#include "moc_styled_dialog.cpp"
