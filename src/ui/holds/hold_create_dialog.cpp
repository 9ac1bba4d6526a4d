/*
 * Builds the form for holding a cart, keeps it in step with a core::HoldForm and saves it through
 * data::HoldBook. Chips, the deposit switch and the day picker write to the form at once and call
 * refresh, while typed text stays in the widgets until save runs readFields. A save that succeeds
 * stores the ticket and closes the dialog; one that fails shows its message and leaves the fields
 * alone. showHoldCreateDialog wraps this in a coroutine that returns the stored ticket or none.
 */
#include "ui/holds/hold_create_dialog.h"

#include "base/clock.h"
#include "base/money.h"
#include "core/holds/hold_refusal.h"
#include "core/money/shop_currency.h"
#include "core/money/thousands_formatter.h"
#include "data/orders/hold_book.h"
#include "data/store/pos_repository.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/dialogs/shared_dialogs.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

// A field's label; the field takes it as its accessible name.
QLabel *caption(const QString &text, QWidget *parent, QWidget *field)
{
    auto *l = new QLabel(text, parent);
    kit::setRole(l, u"inputLabel"_s);
    field->setAccessibleName(text);
    // The buddy link lets a shortcut in the label's text move the focus to the field.
    l->setBuddy(field);
    return l;
}

} // namespace

HoldCreateDialog::HoldCreateDialog(core::HoldForm::Inputs inputs, QString currency,
        data::PosRepository &repo, base::Random &random)
    : ModalDialog(Placement::Center)
    , _form(std::move(inputs))
    , _repo(repo)
    , _random(random)
    , _currency(std::move(currency))
    , _name(new QLineEdit(card()))
    , _phone(new QLineEdit(card()))
    , _note(new QPlainTextEdit(card()))
    , _dueRow(new QPushButton(card()))
    , _dueClear(new QPushButton(card()))
    , _error(new QLabel(card()))
{
    // The title, the note's label, the save button's text and the deposit part come from the form,
    // so a new ticket and an update share this one layout.
    setObjectName(u"holdCreateDialog"_s);
    setMaxCardWidth(480);
    auto *outer = new QVBoxLayout(card());
    outer->setContentsMargins(24, 22, 24, 18);
    outer->setSpacing(8);

    auto *titleRow = new QHBoxLayout;
    auto *icon = new QLabel(materialGlyph(u"assignment_turned_in"_s), card());
    icon->setFont(materialFont(22));
    kit::setRole(icon, u"accent"_s);
    titleRow->addWidget(icon);
    auto *title = new QLabel(_form.title(), card());
    title->setObjectName(u"holdCreateTitle"_s);
    kit::setRole(title, u"dialogTitle"_s);
    titleRow->addWidget(title, 1);
    outer->addLayout(titleRow);

    auto *summary = new QFrame(card());
    kit::setRole(summary, u"tintCard"_s);
    auto *summaryRow = new QHBoxLayout(summary);
    auto *count = new QLabel(
            QString::number(_form.inputs().cart.size()) + u" ລາຍການ"_s, summary);
    count->setObjectName(u"holdCreateCount"_s);
    summaryRow->addWidget(count, 1);
    auto *total =
            new QLabel(_form.inputs().total.format() + u' ' + core::ccyWord(_currency), summary);
    total->setObjectName(u"holdCreateTotal"_s);
    kit::setRole(total, u"cartTotal"_s);
    summaryRow->addWidget(total);
    outer->addWidget(summary);

    // The fields scroll between the fixed title and summary and the fixed buttons, so save
    // and cancel stay in view on a low window.
    auto *fields = new QWidget(card());
    auto *layout = new QVBoxLayout(fields);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    layout->addWidget(caption(u"ຊື່ລູກຄ້າ"_s, card(), _name));
    _name->setObjectName(u"holdName"_s);
    _name->setText(_form.name);
    layout->addWidget(_name);
    layout->addWidget(caption(u"ເບີໂທ"_s, card(), _phone));
    _phone->setObjectName(u"holdPhone"_s);
    _phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    _phone->setText(_form.phone);
    layout->addWidget(_phone);
    // Enter in the name and the phone moves on to the next field (see eventFilter); anywhere
    // else it saves.
    _name->installEventFilter(this);
    _phone->installEventFilter(this);
    layout->addWidget(caption(_form.noteLabel(), card(), _note));
    _note->setObjectName(u"holdNote"_s);
    _note->setPlainText(_form.note);
    // Sized from the font so that about two to four lines show: with a line spacing of 20 the note
    // is between 70 and 110 pixels high.
    const int line = _note->fontMetrics().lineSpacing();
    _note->setMinimumHeight(2 * line + 30);
    _note->setMaximumHeight(4 * line + 30);
    // Tab leaves the note instead of typing a tab character, so the keyboard can reach the due day
    // and the buttons.
    _note->setTabChangesFocus(true);
    layout->addWidget(_note);

    auto *dueLine = new QHBoxLayout;
    _dueRow->setObjectName(u"holdDueRow"_s);
    kit::setButtonKind(_dueRow, kit::ButtonKind::Secondary);
    _dueRow->setIcon(materialIcon(u"event"_s, AppColors::brandOrange()));
    dueLine->addWidget(_dueRow, 1);
    _dueClear->setObjectName(u"holdDueClear"_s);
    _dueClear->setIcon(materialIcon(u"close"_s, AppColors::textMuted()));
    kit::setButtonKind(_dueClear, kit::ButtonKind::Text);
    _dueClear->setToolTip(u"ລຶບວັນນັດ"_s);
    dueLine->addWidget(_dueClear);
    layout->addLayout(dueLine);
    connect(_dueRow, &QPushButton::clicked, this, &HoldCreateDialog::pickDue);
    // Clearing takes the same path as picking, with no day given.
    connect(_dueClear, &QPushButton::clicked, this, [this] { setDueDay(std::nullopt); });

    auto *divider = new QFrame(card());
    kit::setRole(divider, u"divider"_s);
    layout->addWidget(divider);

    // A deposit already stored is shown as plain text and can't be edited here. The deposit
    // widgets then stay null, which is why readFields and refresh test them before use.
    if (_form.showsStoredDeposit()) {
        auto *stored = new QLabel(_form.storedDepositLine(), card());
        stored->setObjectName(u"holdStoredDeposit"_s);
        kit::setRole(stored, u"success"_s);
        layout->addWidget(stored);
    } else {
        _depositSwitch = new QCheckBox(u"ຮັບມັດຈຳ"_s, card());
        _depositSwitch->setObjectName(u"holdDepositSwitch"_s);
        layout->addWidget(_depositSwitch);
        auto *sub = new QLabel(u"ບໍ່ຮັບກໍໄດ້ · ມັດຈຳບໍ່ນັບເປັນຍອດຂາຍ ຈົນກວ່າລູກຄ້າມາຮັບ"_s, card());
        sub->setWordWrap(true);
        kit::setRole(sub, u"caption"_s);
        layout->addWidget(sub);
        _depositBox = new QWidget(card());
        auto *box = new QVBoxLayout(_depositBox);
        box->setContentsMargins(0, 0, 0, 0);
        auto *amountRow = new QHBoxLayout;
        _depositAmount = new QLineEdit(_depositBox);
        box->addWidget(caption(u"ຈຳນວນມັດຈຳ"_s, _depositBox, _depositAmount));
        _depositAmount->setObjectName(u"holdDepositAmount"_s);
        _depositAmount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // The field is the validator's parent and deletes it along with itself.
        _depositAmount->setValidator(new core::ThousandsFormatter(
                core::ThousandsFormatter::Decimals::Allowed, _depositAmount));
        amountRow->addWidget(_depositAmount, 1);
        amountRow->addWidget(new QLabel(core::ccyWord(_currency), _depositBox));
        box->addLayout(amountRow);
        auto *chips = new QHBoxLayout;
        _cash = kit::makeChip(u"holdDepositCash"_s, u"ເງິນສົດ"_s, _depositBox);
        _transfer = kit::makeChip(u"holdDepositTransfer"_s, u"ໂອນ / QR"_s, _depositBox);
        chips->addWidget(_cash);
        chips->addWidget(_transfer);
        chips->addStretch();
        box->addLayout(chips);
        layout->addWidget(_depositBox);
        // refresh shows the amount box before its field is given the focus. Switching off hides
        // the box but does not erase the amount typed in it.
        connect(_depositSwitch, &QCheckBox::toggled, this, [this](bool on) {
            _form.depositOn = on;
            refresh();
            if (on)
                _depositAmount->setFocus();
        });
        connect(_cash, &QPushButton::clicked, this, [this] {
            // Stored as the form's own word, not the chip's label; refresh compares against the
            // same word to mark the chip.
            _form.depositMethod = u"Cash"_s;
            refresh();
        });
        connect(_transfer, &QPushButton::clicked, this, [this] {
            _form.depositMethod = u"Transfer"_s;
            refresh();
        });
    }

    _error->setObjectName(u"holdCreateError"_s);
    _error->setWordWrap(true);
    kit::setRole(_error, u"errorText"_s);
    layout->addWidget(_error);
    layout->addStretch(1);
    outer->addWidget(setScrollBody(fields, u"holdCreateScroll"_s), 1);

    auto *buttons = new QHBoxLayout;
    auto *cancel = kit::makeButton(kit::ButtonKind::Text, u"ຍົກເລີກ"_s, card());
    cancel->setObjectName(u"holdCreateCancel"_s);
    auto *saveButton = kit::makeButton(kit::ButtonKind::Primary, _form.saveLabel(), card());
    saveButton->setObjectName(u"holdCreateSave"_s);
    saveButton->setIcon(materialIcon(u"print"_s, AppColors::onFill()));
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(saveButton);
    outer->addLayout(buttons);
    setDefaultButton(saveButton);
    setInitialFocus(_name);
    connect(cancel, &QPushButton::clicked, this, [this] { done(false); });
    connect(saveButton, &QPushButton::clicked, this, &HoldCreateDialog::save);
    // Sets the first state of the due row, deposit box and error line. It stands last because it
    // uses widgets made throughout the constructor.
    refresh();
}

bool HoldCreateDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Handles Return and the keypad's Enter for the two fields that installed the filter. Other
    // keys, and other events, go on to the base class.
    if (event->type() == QEvent::KeyPress && (watched == _name || watched == _phone)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Name leads to phone and phone leads to note; the cast gives both branches the common
            // type QWidget.
            QWidget *next = watched == _name ? static_cast<QWidget *>(_phone) : _note;
            // With the Tab reason a QLineEdit selects its text, so a phone number already there is
            // replaced by typing.
            next->setFocus(Qt::TabFocusReason);
            // Swallows the key press. Passed on, it could reach the default button and save after
            // the first field.
            return true;
        }
    }
    return ModalDialog::eventFilter(watched, event);
}

// Copies the typed text alone. The due day, the deposit switch and the method are already in the
// form, written by their own handlers.
void HoldCreateDialog::readFields()
{
    _form.name = _name->text();
    _form.phone = _phone->text();
    _form.note = _note->toPlainText();
    if (_depositAmount)
        _form.depositText = _depositAmount->text();
}

// Shows the form's state in the widgets and does not touch the text fields, so it can run at any
// time without losing what is being typed.
void HoldCreateDialog::refresh()
{
    _dueRow->setText(_form.dueLine());
    // A dueMs of 0 means no day is set, so there is nothing to clear.
    _dueClear->setVisible(_form.dueMs > 0);
    if (_depositBox) {
        _depositBox->setVisible(_form.depositOn);
        kit::selectChip(_cash, _form.depositMethod == u"Cash"_s);
        // Any method other than Cash marks the transfer chip, so one of the two is marked whatever
        // the form holds.
        kit::selectChip(_transfer, _form.depositMethod != u"Cash"_s);
    }
    _error->setVisible(!_error->text().isEmpty());
    // Showing or hiding the deposit box, the clear button or the error changes the height the card
    // needs.
    relayout();
}

void HoldCreateDialog::setDueDay(std::optional<QDate> day)
{
    // Turns the chosen day into the form's time stamp, or into 0 when the day is removed.
    _form.dueMs = day ? core::HoldForm::dueMsOn(*day) : 0;
    refresh();
}

void HoldCreateDialog::pickDue()
{
    // The limits follow the repository's clock, not a direct reading of the system's. The calendar
    // refuses days outside them.
    const auto range = _form.dueRange(_repo.clock().nowLocal());
    auto *picker = new ModalDialog(Placement::Center);
    picker->setObjectName(u"holdDuePicker"_s);
    picker->setMaxCardWidth(380);
    auto *layout = new QVBoxLayout(picker->card());
    auto *calendar = new QCalendarWidget(picker->card());
    calendar->setObjectName(u"holdDueCalendar"_s);
    calendar->setDateRange(range.first, range.last);
    calendar->setSelectedDate(range.initial);
    layout->addWidget(calendar);
    QPointer<HoldCreateDialog> self(this);
    // One click on a day both chooses it and closes the picker. The value travels through
    // setDueDay, so nobody reads the picker's result; `self` covers a form that went away first.
    connect(calendar, &QCalendarWidget::clicked, picker, [self, picker](const QDate &day) {
        if (self)
            self->setDueDay(day);
        picker->done(true);
    });
    picker->open(this);
}

void HoldCreateDialog::save()
{
    // Must come first: until now the form holds the text it was opened with, not what was typed.
    readFields();
    try {
        // If this throws, the assignment does not happen and _saved stays empty, so cancelling
        // after a failed try still gives no ticket.
        _saved = data::HoldBook(_repo, _random).save(_form, _currency);
    } catch (const core::HoldRefusal &refusal) {
        // The message stays visible until another failed save replaces it or the dialog closes.
        _error->setText(refusal.message());
        refresh();
        return;
    } catch (const std::exception &e) { // the store refused the write: nothing was saved
        _error->setText(errorText(e));
        refresh();
        return;
    }
    // Reached with _saved filled, so a dialog closed with true has a ticket to give.
    done(true);
}

QCoro::Task<std::optional<core::HoldTicket>> showHoldCreateDialog(QWidget *context,
        core::HoldForm::Inputs inputs, QString currency, data::PosRepository &repo,
        base::Random &random)
{
    auto *dialog = new HoldCreateDialog(std::move(inputs), std::move(currency), repo, random);
    // The result is read from saved() rather than from how the dialog was closed.
    co_return co_await dialogValue<core::HoldTicket>(
            dialog, context, [](const HoldCreateDialog &d) { return d.saved(); });
}

} // namespace ui

#include "moc_hold_create_dialog.cpp"
