#pragma once

// Holding the counter's cart: the customer's name and phone, the details, an optional pick-up
// day and an optional deposit, checked by core::HoldForm and saved through data::HoldBook (a
// new ticket, or the held bill loaded in the cart updated). A failed check shows its message
// in the dialog, which stays open with what was typed. Keys: holdCreateDialog,
// holdCreateTitle, holdCreateCount, holdCreateTotal, holdName, holdPhone, holdNote, holdDueRow,
// holdDueClear, holdDueCalendar, holdStoredDeposit, holdDepositSwitch, holdDepositAmount,
// holdDepositCash, holdDepositTransfer, holdCreateError, holdCreateCancel, holdCreateSave,
// holdCreateScroll (the fields, scrolling between the fixed summary and buttons).

#include "core/holds/hold_form.h"
#include "core/holds/hold_ticket.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <QCoro/QCoroTask>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace base {
class Random;
}

namespace data {
class PosRepository;
}

namespace ui {

class HoldCreateDialog : public ModalDialog
{
    Q_OBJECT
public:
    // `repo` and `random` are borrowed and must outlive the dialog.
    // Amounts are in `currency`, the shop's base currency.
    HoldCreateDialog(core::HoldForm::Inputs inputs, QString currency, data::PosRepository &repo,
            base::Random &random);

    const core::HoldForm &form() const { return _form; }
    // The saved ticket once the dialog closed with one.
    const std::optional<core::HoldTicket> &saved() const { return _saved; }

    void save();
    // The pick-up day chosen in the picker; none clears it.
    void setDueDay(std::optional<QDate> day);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pickDue();
    void refresh();
    void readFields();

    core::HoldForm _form;
    data::PosRepository &_repo;
    base::Random &_random;
    QString _currency;
    std::optional<core::HoldTicket> _saved;
    QLineEdit *_name;
    QLineEdit *_phone;
    QPlainTextEdit *_note;
    QPushButton *_dueRow;
    QPushButton *_dueClear;
    QCheckBox *_depositSwitch = nullptr;
    QWidget *_depositBox = nullptr;
    QLineEdit *_depositAmount = nullptr;
    QPushButton *_cash = nullptr;
    QPushButton *_transfer = nullptr;
    QLabel *_error;
};

// Shows the dialog over `context`'s root window and gives the saved ticket, or none when it
// was closed without saving (or could not be shown).
QCoro::Task<std::optional<core::HoldTicket>> showHoldCreateDialog(QWidget *context,
        core::HoldForm::Inputs inputs, QString currency, data::PosRepository &repo,
        base::Random &random);

} // namespace ui
