/*
 * Builds the content of the reset dialog and wires its buttons and Enter key; no address is
 * checked and no request is sent here. Cancelling ends the dialog with done(false), while sending
 * only emits sendRequested and leaves the dialog open, so the listener decides when to close it.
 * The creator therefore has to open the dialog and connect to that signal.
 */
#include "ui/signin/forgot_password_dialog.h"

#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/kit/theme/material_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

// The base class is constructed before the members, so card() can already serve as the parent of
// _field.
ForgotPasswordDialog::ForgotPasswordDialog(const QString &email)
    : ModalDialog(Placement::Center)
    , _field(new QLineEdit(card()))
{
    setObjectName(u"forgotPasswordDialog"_s);
    setMaxCardWidth(420);
    auto *layout = new QVBoxLayout(card());
    layout->setContentsMargins(24, 22, 24, 16);
    layout->setSpacing(10);

    auto *title = new QLabel(u"🔑 ລືມລະຫັສຜ່ານ?"_s, card());
    title->setObjectName(u"resetTitle"_s);
    title->setProperty("uiRole", "dialogTitle");
    layout->addWidget(title);

    auto *explain = new QLabel(card());
    setWrappedText(explain, u"ໃສ່ອີເມລທີ່ສມັຄຣໄວ້ → ຣະບບສ່ງລິງກ໌ຕັ້ງຣຫັສໃຫມ່ໄປໃຫ້"_s);
    kit::setTone(explain, kit::Tone::Muted);
    layout->addWidget(explain);

    auto *label = new QLabel(u"ອີເມລ (Email)"_s, card());
    layout->addWidget(label);
    _field->setObjectName(u"resetEmailField"_s);
    // The login page passes its text untrimmed, so " a@b " shows here as "a@b".
    _field->setText(email.trimmed());
    _field->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    _field->addAction(materialIcon(u"email"_s, AppColors::textMuted()), QLineEdit::LeadingPosition);
    // Ties the label to the field, which also gives screen readers a name for it.
    label->setBuddy(_field);
    layout->addWidget(_field);

    auto *admin = new QLabel(card());
    setWrappedText(admin, u"💬 ຖ້າອີເມລໃຊ້ໄມ່ໄດ້/ລືມອີເມລ → ທັກແອດມິນເພື່ອຣີເຊັຕໃຫ້"_s);
    kit::setTone(admin, kit::Tone::Caption);
    layout->addWidget(admin);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(u"ຍົກເລີກ"_s, card());
    cancel->setObjectName(u"resetCancel"_s);
    kit::setButtonKind(cancel, kit::ButtonKind::Text);
    connect(cancel, &QPushButton::clicked, this, [this] { done(false); });
    buttons->addWidget(cancel);
    auto *send = new QPushButton(materialIcon(u"send"_s, AppColors::onFill()), u"ສ່ງລິງກ໌"_s, card());
    send->setObjectName(u"resetSend"_s);
    kit::setButtonKind(send, kit::ButtonKind::Primary);
    // The text goes out as typed; the login page trims it before checking and sending.
    connect(send, &QPushButton::clicked, this, [this] { Q_EMIT sendRequested(_field->text()); });
    // Enter goes through the button's click(), so both ways share one handler, and a disabled
    // button would block both.
    connect(_field, &QLineEdit::returnPressed, send, &QPushButton::click);
    buttons->addWidget(send);
    layout->addLayout(buttons);
}

} // namespace ui

#include "moc_forgot_password_dialog.cpp"
