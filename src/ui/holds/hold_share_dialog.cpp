#include "ui/holds/hold_share_dialog.h"

#include "core/holds/hold_share.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

// A large outlined button: the icon above the label.
QPushButton *outputButton(const char *key, const QString &icon, const QString &label,
        QWidget *parent)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(key));
    kit::setButtonKind(b, kit::ButtonKind::Secondary);
    auto *column = new QVBoxLayout(b);
    column->setContentsMargins(6, 10, 6, 10);
    auto *glyph = new QLabel(materialGlyph(icon), b);
    glyph->setFont(materialFont(26));
    glyph->setAlignment(Qt::AlignCenter);
    kit::setRole(glyph, u"accent"_s);
    auto *text = new QLabel(label, b);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(glyph);
    column->addWidget(text);
    b->setAccessibleName(label);
    b->setMinimumHeight(column->sizeHint().height());
    return b;
}

} // namespace

HoldShareDialog::HoldShareDialog(core::HoldTicket ticket, HoldActions actions)
    : ModalDialog(Placement::Center)
    , _ticket(std::move(ticket))
    , _actions(std::move(actions))
{
    setObjectName(u"holdShareDialog"_s);
    setMaxCardWidth(520);
    auto *layout = new QVBoxLayout(card());
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(10);
    auto *titleRow = new QHBoxLayout;
    auto *check = new QLabel(materialGlyph(u"check_circle"_s), card());
    check->setFont(materialFont(26));
    kit::setRole(check, u"success"_s);
    titleRow->addWidget(check);
    auto *title = new QLabel(core::holdShareTitle(_ticket), card());
    title->setObjectName(u"holdShareTitle"_s);
    title->setWordWrap(true);
    kit::setRole(title, u"dialogTitle"_s);
    titleRow->addWidget(title, 1);
    layout->addLayout(titleRow);
    auto *line = new QLabel(core::holdShareLine(_ticket), card());
    line->setObjectName(u"holdShareLine"_s);
    line->setWordWrap(true);
    kit::setRole(line, u"muted"_s);
    layout->addWidget(line);

    auto *row = new QHBoxLayout;
    const struct
    {
        const char *key;
        QString icon;
        QString label;
        HoldActions::Action HoldActions::*action;
    } outputs[] = {
            {"holdSharePrint", u"print"_s, u"ພິມໃບ"_s, &HoldActions::print},
            {"holdSharePrintA5", u"description"_s, u"ພິມ A5"_s, &HoldActions::printA5},
            {"holdShareImage", u"image"_s, u"ສົ່ງຮູບໃບ"_s, &HoldActions::shareImage},
            {"holdShareLink", u"share"_s, u"ສົ່ງລິ້ງ\nສະຖານະ"_s, &HoldActions::shareLink},
    };
    for (const auto &o : outputs) {
        QPushButton *b = outputButton(o.key, o.icon, o.label, card());
        row->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, action = o.action] {
            if (_actions.*action)
                (_actions.*action)(this, _ticket);
        });
    }
    layout->addLayout(row);
    auto *close = kit::makeButton(kit::ButtonKind::Text, u"ປິດ"_s, card());
    close->setObjectName(u"holdShareClose"_s);
    layout->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, [this] { done(false); });
}

void showHoldShareDialog(QWidget *context, const core::HoldTicket &ticket, HoldActions actions)
{
    auto *dialog = new HoldShareDialog(ticket, std::move(actions));
    dialog->open(context);
}

} // namespace ui

#include "moc_hold_share_dialog.cpp"
