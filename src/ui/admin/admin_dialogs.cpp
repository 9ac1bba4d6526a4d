/*
 * Builds the console's two modal dialogs and wires their buttons. CreateShopDialog checks the
 * typed e-mail and password on confirm and closes with true when they pass; the caller then takes
 * the values from form(). ShopCreatedDialog shows a finished welcome text and leaves copying and
 * chatting to the callbacks it is given. Neither dialog sends a request itself. Widgets carry
 * object names, so changing one affects whatever looks it up by that name.
 */
#include "ui/admin/admin_dialogs.h"

#include "core/admin/console_rules.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/inputs/text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

// Adds the captioned field to column and returns it for later reading. The hints steer on-screen
// keyboards and do not validate what is typed.
QLineEdit *consoleField(const QString &key, const QString &label, Qt::InputMethodHints hints, QWidget *parent,
        QVBoxLayout *column)
{
    QLineEdit *edit = kit::addCaptionedEdit(key, label, parent, column);
    edit->setInputMethodHints(hints);
    return edit;
}

} // namespace

CreateShopDialog::CreateShopDialog(const QString &proposedPassword) : ModalDialog(Placement::Center)
{
    setObjectName(u"createShopDialog"_s);
    setMaxCardWidth(440);
    kit::setRole(card(), u"dialogCard"_s);
    auto *outer = new QVBoxLayout(card());
    outer->addWidget(new kit::LaoLabel(u"➕ ສ້າງຮ້ານໃຫ້ລູກຄ້າ"_s, kit::Tone::Title, card()));
    // The fields scroll when the window is too low for them; title and buttons stay.
    auto *body = new QWidget(card());
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(kit::makeNote(u"ລູກຄ້າຈະຕັ້ງຊື່ຮ້ານເອງ ເມື່ອເຂົ້າລະບົບຄັ້ງທຳອິດ"_s, body));
    _name = consoleField(u"create-name"_s, u"ຊື່ເຈົ້າຂອງ"_s, Qt::ImhNone, body, column);
    _phone = consoleField(u"create-phone"_s, u"ເບີໂທ (WhatsApp)"_s, Qt::ImhDialableCharactersOnly, body, column);
    _email = consoleField(u"create-email"_s, u"ອີເມລ (ໃຊ້ເຂົ້າລະບົບ)"_s, Qt::ImhEmailCharactersOnly, body, column);
    _password = consoleField(u"create-password"_s, u"ລະຫັດຜ່ານ (ຢ່າງໜ້ອຍ 8 ໂຕ)"_s,
            Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase, body, column);
    // Set from code, so it does not emit textEdited; the proposal stays unless the user changes
    // it.
    _password->setText(proposedPassword);
    _error = new QLabel(u"ກວດອີເມລ ແລະ ລະຫັດຜ່ານ (≥ 8 ໂຕ)"_s, body);
    _error->setObjectName(u"create-error"_s);
    kit::setRole(_error, u"errorText"_s);
    // Starts hidden and appears when a confirm is refused.
    _error->hide();
    column->addWidget(_error);
    outer->addWidget(setScrollBody(body, u"create-scroll"_s));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = kit::makeButton(kit::ButtonKind::Text, u"ຍົກເລີກ"_s, card());
    cancel->setObjectName(u"create-cancel"_s);
    auto *confirm = kit::makeButton(kit::ButtonKind::Primary, u"ສ້າງຮ້ານ"_s, card());
    confirm->setObjectName(u"create-confirm"_s);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    outer->addLayout(buttons);
    setDefaultButton(confirm);
    setInitialFocus(_name);

    // Editing one of the four fields takes the error away until the next confirm. Hiding the label
    // changes the height the card needs, hence the relayout.
    for (QLineEdit *edit : {_name, _phone, _email, _password})
        connect(edit, &QLineEdit::textEdited, _error, [this] {
            _error->hide();
            relayout();
        });
    connect(cancel, &QPushButton::clicked, this, [this] { done(false); });
    connect(confirm, &QPushButton::clicked, this, [this] {
        // Name and phone are not checked here, so they may be empty. A refused form stays open
        // with its input intact.
        if (core::console::creationValid(_email->text(), _password->text())) {
            done(true);
            return;
        }
        _error->show();
        relayout();
    });
}

// Values come back untrimmed, in the order name, phone, e-mail, password. All but the compiler
// would miss a swap, since the four are plain strings.
data::NewShopForm CreateShopDialog::form() const
{
    return {_name->text(), _phone->text(), _email->text(), _password->text()};
}

// The callbacks are copied into the button handlers, so what they capture must live as long as the
// dialog. Either may be empty, and its button then does nothing.
ShopCreatedDialog::ShopCreatedDialog(const QString &welcome, const QUrl &chat, std::function<void()> onCopy,
        std::function<void()> onChat)
    : ModalDialog(Placement::Center)
{
    setObjectName(u"shopCreatedDialog"_s);
    setMaxCardWidth(440);
    kit::setRole(card(), u"dialogCard"_s);
    auto *column = new QVBoxLayout(card());
    auto *icon = new QLabel(card());
    icon->setPixmap(materialIcon(u"check_circle"_s, AppColors::successGreen()).pixmap(48, 48));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    column->addWidget(new kit::LaoLabel(u"ສ້າງຮ້ານແລ້ວ"_s, kit::Tone::Title, card()));
    auto *text = new QLabel(welcome, card());
    text->setObjectName(u"created-text"_s);
    // Plain text keeps characters such as "<" in the welcome text from being read as markup.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(text);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *close = kit::makeButton(kit::ButtonKind::Text, u"ປິດ"_s, card());
    close->setObjectName(u"created-close"_s);
    buttons->addWidget(close);
    auto *copy = kit::makeButton(kit::ButtonKind::Secondary, u"ກ໊ອບປີ້"_s, card());
    copy->setObjectName(u"created-copy"_s);
    copy->setIcon(materialIcon(u"content_copy"_s, AppColors::textStrong()));
    buttons->addWidget(copy);
    // The url serves only to decide whether the button exists; opening the chat is up to onChat.
    if (!chat.isEmpty()) {
        auto *send = kit::makeButton(kit::ButtonKind::Primary, u"WhatsApp"_s, card());
        send->setObjectName(u"created-chat"_s);
        send->setIcon(materialIcon(u"chat"_s, AppColors::onFill()));
        buttons->addWidget(send);
        connect(send, &QPushButton::clicked, this, [onChat] {
            if (onChat)
                onChat();
        });
    }
    column->addLayout(buttons);
    // Close is the one button here that ends the dialog; copy and chat leave it open, so both can
    // be used in turn. The result is false and carries no decision.
    connect(close, &QPushButton::clicked, this, [this] { done(false); });
    connect(copy, &QPushButton::clicked, this, [onCopy] {
        if (onCopy)
            onCopy();
    });
}

} // namespace ui

#include "moc_admin_dialogs.cpp"
