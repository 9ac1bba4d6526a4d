#pragma once

// The shared alerts every screen uses, all on the action dialog:
//   showActionDialog   - the general form; result true only for the primary action;
//   showErrorDialog    - red, "error_outline", the error's text as the detail;
//   showNoPermission   - grey, "lock_outline", "ບໍ່ມີສິດ" + the refused action;
//   showPrinterProblem - "print_disabled", offers the printer settings page to those allowed.
// Each returns the dialog it opened, or null when `context` is in no root window to show it in
// (then nothing is shown). Await `dialogResult(dialog)` for the answer, or connect to finished().
//
// `context` is the asking widget, or null when it has gone (hold it in a QPointer across
// awaits); a dialog opens over the root window `context` is in and stays there when `context`
// goes.

#include "ui/kit/dialogs/action_dialog.h"

#include <QString>

#include <exception>
#include <optional>

class QWidget;

namespace ui {

ActionDialog *showActionDialog(QWidget *context, const QString &icon, const QString &message,
        const QString &title, ActionDialogOptions options = {});

// The unsaved-changes question of a page that refuses a back step: title "ຍັງບໍ່ໄດ້ບັນທຶກ",
// `question`, `stay` and `leave`; leaving pops `page` without asking it again. Named `key`.
void askToLeaveUnsaved(QWidget *page, const QString &question, const QString &stay, const QString &leave,
        const QString &key);

// The widget dialogs for `context` are anchored on: `context` itself when it is in a root
// window, else null.
QWidget *dialogContext(QWidget *context);

// An error's text for a dialog's detail: one leading "Exception:" or "Error:" (and the blanks
// after it) removed, then trimmed.
QString errorText(const QString &text);
QString errorText(const std::exception &error);

ActionDialog *showErrorDialog(QWidget *context, const QString &title, const std::exception &error,
        std::optional<QString> message = {});
ActionDialog *showErrorDialog(QWidget *context, const QString &title, const QString &error,
        std::optional<QString> message = {});

// `what` is the refused action, such as "ປິດກະ"; it follows "ບໍ່ມີສິດ" with no blank.
ActionDialog *showNoPermission(
        QWidget *context, const QString &what, std::optional<QString> message = {});

struct PrinterProblem
{
    std::optional<QString> error;
    bool notSet = false;
    QString printer = QStringLiteral("ເຄື່ອງພິມ");
    QString what = QStringLiteral("ໃບບິນ"); // the printed thing: "ໃບຮັບເງິນ", "ປ້າຍ", "ປີ້"
    // The cashier cancelled the print dialog (core::isPrintCancelled): nothing is wrong with a
    // printer, so only the plain note "ບໍ່ໄດ້ພິມ" shows, on the message bar.
    bool cancelled = false;
};

// Offers "ຕັ້ງຄ່າເຄື່ອງພິມ" only to whom the root window's core::Perms allows "printer.setup"
// as the dialog shows, and opens the printer settings page when it is chosen and the dialog's
// context is still shown. A cancelled print shows no dialog (none is returned).
ActionDialog *showPrinterProblem(QWidget *context, PrinterProblem problem = {});
// `problem` with the failure's text, marked cancelled when the cashier cancelled the dialog.
PrinterProblem printerProblemOf(const std::exception &error, PrinterProblem problem = {});

} // namespace ui
