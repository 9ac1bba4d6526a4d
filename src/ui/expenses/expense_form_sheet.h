#pragma once

// The bottom sheet in which an expense is entered or changed: amount (kip, or baht at the
// device's rate), category, title, note, cash or transfer, date and a photo of the bill. It
// writes nothing: it closes with the expense to store (result()), or with false. The rules
// of the save live in core::buildExpense. Event-loop thread.

#include "core/sale/expense.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace ui {

class ExpenseFormSheet : public ModalDialog
{
    Q_OBJECT
public:
    // Picks a photo of the bill as a data URL; none when cancelled.
    using ReceiptPicker = std::function<QCoro::Task<std::optional<QString>>()>;

    struct Setup
    {
        QString actingName;
        std::optional<QString> branchId; // the screen's
        std::optional<core::Expense> edited;
        double bahtRate = 0; // kip per baht offered on this device, 0 for none
        QString baseCurrency = QStringLiteral("LAK"); // the shop's
        core::DateTime now;
        qint64 nowMs = 0;
        ReceiptPicker pickReceipt;
    };

    explicit ExpenseFormSheet(Setup setup);

    const std::optional<core::Expense> &result() const { return _result; }
    // The day picked in the date row, keeping the hour and minute.
    void setDay(const QDate &day);

private:
    void save();
    void setCurrency(const QString &currency);
    void setCategory(const QString &key);
    void setPayment(const QString &method);
    void showDate();
    void showReceipt();
    void pickDate();
    QCoro::Task<> pickReceipt();

    Setup _setup;
    QString _category = QStringLiteral("other");
    QString _payment = QStringLiteral("cash");
    QString _currency = QStringLiteral("LAK");
    core::DateTime _date;
    QString _receipt;
    std::optional<core::Expense> _result;

    QLineEdit *_amount;
    QLabel *_suffix;
    QList<QPushButton *> _currencyChips;
    QList<QPushButton *> _categoryButtons;
    QLineEdit *_title;
    QPlainTextEdit *_note;
    QList<QPushButton *> _paymentButtons;
    QPushButton *_dateRow;
    QPushButton *_receiptRow;
    QToolButton *_receiptClear;
};

} // namespace ui
