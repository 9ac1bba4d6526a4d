/*
 * Builds the form for a new staff login and runs its creation as a coroutine. A click on save
 * spawns createStaff, which copies the fields, waits for data::createStaffLogin and reports the
 * outcome through a message bar and attemptEnded. The _busy flag spans that wait, so a second
 * click cannot start another attempt. The dialog may be destroyed meanwhile, so the code after the
 * wait goes through a guarded pointer.
 */
#include "ui/staff_login/add_staff_dialog.h"

#include "base/async.h"
#include "data/staff/staff_login.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/inputs/text_field.h"
#include "ui/kit/dialogs/message_bar_host.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

QLineEdit *staffField(const QString &key, const QString &label, QWidget *parent, QVBoxLayout *column)
{
    return kit::addCaptionedEdit(key, label, parent, column);
}

} // namespace

AddStaffDialog::AddStaffDialog(
        QString shopId, core::FirebaseFirestore &docs, core::FirebaseAuth &staffAuth, data::AuditLog *audit)
    : ModalDialog(Placement::Center), _shopId(std::move(shopId)), _docs(docs), _staffAuth(staffAuth), _audit(audit)
{
    setObjectName(u"addStaffDialog"_s);
    setMaxCardWidth(440);
    kit::setRole(card(), u"dialogCard"_s);
    auto *column = new QVBoxLayout(card());
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(8);
    column->addWidget(new kit::LaoLabel(u"ເພີ່ມພະນັກງານ (Add Staff)"_s, kit::Tone::Title, card()));
    _name = staffField(u"addStaffName"_s, u"ຊື່ພະນັກງານ"_s, card(), column);
    _email = staffField(u"addStaffEmail"_s, u"ອີເມວ (Login)"_s, card(), column);
    _email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    _password = staffField(u"addStaffPassword"_s, u"ລະຫັດຜ່ານ"_s, card(), column);
    _password->setEchoMode(QLineEdit::Password);
    // ImhSensitiveData asks the input method not to keep what is typed, and ImhNoPredictiveText
    // stops it from offering the password as a suggestion.
    _password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);

    auto *roleLabel = new QLabel(u"ຕຳແໜ່ງ"_s, card());
    kit::setRole(roleLabel, u"inputLabel"_s);
    column->addWidget(roleLabel);
    _role = new QComboBox(card());
    _role->setObjectName(u"addStaffRole"_s);
    // The second argument is the value createStaff reads through currentData, so the visible label
    // can change without changing the role that is sent. Cashier, added first, is the preselected
    // role.
    _role->addItem(u"Cashier (ຂາຍຢ່າງດຽວ)"_s, u"Cashier"_s);
    _role->addItem(u"Manager (ຈັດການໄດ້)"_s, u"Manager"_s);
    kit::nameInput(_role, roleLabel);
    column->addWidget(_role);

    auto *buttons = new QHBoxLayout;
    auto *cancel = kit::makeButton(kit::ButtonKind::Text, u"ຍົກເລີກ"_s, card());
    cancel->setObjectName(u"addStaffCancel"_s);
    _save = kit::makeButton(kit::ButtonKind::Primary, u"ບັນທຶກ"_s, card());
    _save->setObjectName(u"addStaffSave"_s);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(_save);
    column->addLayout(buttons);
    setDefaultButton(_save);
    setInitialFocus(_name);
    connect(cancel, &QPushButton::clicked, this, [this] { done(false); });
    // The coroutine is spawned, so the click handler returns while the creation is still waiting.
    connect(_save, &QPushButton::clicked, this, [this] {
        if (!_busy)
            base::spawn(createStaff(), u"add staff"_s);
    });
}

void AddStaffDialog::setBusy(bool busy)
{
    _busy = busy;
    _save->setEnabled(!busy);
    // The busy mark takes the label's place; the name stays for screen readers.
    _save->setText(busy ? u"…"_s : u"ບັນທຶກ"_s);
    _save->setAccessibleName(u"ບັນທຶກ"_s);
}

QCoro::Task<> AddStaffDialog::createStaff()
{
    // The fields are copied before the wait, so later typing cannot change the login being made.
    // An empty one returns before setBusy, hence without attemptEnded.
    data::NewStaffLogin login{_name->text(), _email->text(), _password->text(), _role->currentData().toString()};
    if (login.name.isEmpty() || login.email.isEmpty() || login.password.isEmpty())
        co_return;
    QPointer<AddStaffDialog> self(this);
    setBusy(true);
    auto creating = data::createStaffLogin(_docs, _staffAuth, _audit, _shopId, std::move(login));
    const data::StaffLoginOutcome out = co_await creating;
    if (!self)
        co_return;
    if (out.created) {
        // Busy is cleared before the signal, so a listener that asks busy() already gets false.
        self->setBusy(false);
        Q_EMIT self->attemptEnded(true);
        // Cancel stays usable during the wait, so the dialog may have finished already; done must
        // not run a second time.
        if (!self->isFinished())
            self->done(true);
        showMessageBar(self, u"ເພີ່ມພະນັກງານສຳເລັດ! ✅"_s, MessageKind::Success, 4000);
        co_return;
    }
    showMessageBar(self, out.message, MessageKind::Error);
    self->setBusy(false);
    Q_EMIT self->attemptEnded(false);
}

} // namespace ui

#include "moc_add_staff_dialog.cpp"
