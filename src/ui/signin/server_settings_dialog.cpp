/*
 * Edits the server address in a modal card. The constructor builds the card and wires its buttons;
 * saving runs as a coroutine that hands the field's text to the model, waits, then closes the
 * dialog or shows the refusal it got back. The save button is disabled during that wait, which
 * also blocks Enter, because Enter goes through the button's click. The dialog may be closed or
 * destroyed while it waits, so that is checked before any widget is touched again.
 */
#include "ui/signin/server_settings_dialog.h"

#include "base/async.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/widgets/label_text.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

ServerSettingsDialog::ServerSettingsDialog(SignInServices services)
    : ModalDialog(Placement::Center)
    , _model(std::move(services))
    , _field(new QLineEdit(card()))
    , _error(new QLabel(card()))
    , _save(new QPushButton(u"ບັນທຶກ"_s, card()))
{
    setObjectName(u"serverSettingsDialog"_s);
    setMaxCardWidth(420);
    auto *layout = new QVBoxLayout(card());
    layout->setContentsMargins(24, 22, 24, 16);
    layout->setSpacing(10);

    auto *title = new QLabel(u"ທີ່ຢູ່ເຊີເວີ"_s, card());
    title->setObjectName(u"serverDialogTitle"_s);
    title->setProperty("uiRole", "dialogTitle");
    layout->addWidget(title);

    _field->setObjectName(u"serverUrlField"_s);
    _field->setText(_model.currentUrl());
    _field->setPlaceholderText(u"https://pos.example.la"_s);
    _field->setInputMethodHints(
            Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    layout->addWidget(_field);

    _error->setObjectName(u"serverUrlError"_s);
    kit::setTone(_error, kit::Tone::Error);
    _error->setWordWrap(true);
    // A hidden label takes no room in the layout, so the card shows no gap here until the first
    // refusal.
    _error->hide();
    layout->addWidget(_error);

    auto *note = new QLabel(card());
    note->setObjectName(u"serverDialogNote"_s);
    setWrappedText(note, u"ຂໍຈາກຜູ້ດູແລລະບົບ · ຂາຍໃນເຄື່ອງໄດ້ເຖິງບໍ່ໄດ້ຕັ້ງ"_s);
    kit::setTone(note, kit::Tone::Caption);
    layout->addWidget(note);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(u"ຍົກເລີກ"_s, card());
    cancel->setObjectName(u"serverCancel"_s);
    cancel->setFlat(true);
    connect(cancel, &QPushButton::clicked, this, [this] { done(false); });
    buttons->addWidget(cancel);
    _save->setObjectName(u"serverSave"_s);
    connect(_save, &QPushButton::clicked, this,
            [this] { base::spawn(save(), u"server address save"_s); });
    // Enter in the field saves, as the button does (not while a save is running).
    connect(_field, &QLineEdit::returnPressed, _save, &QPushButton::click);
    buttons->addWidget(_save);
    layout->addLayout(buttons);
}

QCoro::Task<> ServerSettingsDialog::save()
{
    // The await below may outlast the dialog; a QPointer turns null when its object is deleted.
    QPointer<ServerSettingsDialog> self(this);
    const QString text = _field->text();
    _save->setEnabled(false);
    const std::optional<QString> refusal = co_await _model.save(text);
    // Cancel stays enabled during a save, so the dialog may be gone or finished by now. Going on
    // would touch deleted widgets or call done a second time.
    if (!self || isFinished())
        co_return;
    _save->setEnabled(true);
    if (!refusal) {
        done(true);
        co_return;
    }
    _error->setText(*refusal);
    _error->show();
    // The label was hidden until now and needs room, so the card is laid out again.
    relayout();
}

ServerSettingsDialog *showServerSettingsDialog(QWidget *context, SignInServices services)
{
    auto *dialog = new ServerSettingsDialog(std::move(services));
    if (!dialog->open(context))
        return nullptr;
    // Reached only when the dialog is open, so typing goes straight to the address.
    dialog->field()->setFocus();
    return dialog;
}

} // namespace ui

#include "moc_server_settings_dialog.cpp"
