/*
 * Builds the alerts that screens share and refuses to build one where no window can show it. The
 * helpers fill an ActionDialogOptions and go through showActionDialog, which finds the anchor
 * widget and opens the dialog without waiting for an answer. Callers must test the returned
 * pointer before they connect to it. The printer and unsaved-changes helpers connect to finished
 * themselves and navigate on yes, after checking that their widget still exists.
 */
#include "ui/kit/dialogs/shared_dialogs.h"

#include "base/error.h"
#include "core/print/transport/print_compat_io.h"
#include "core/staff/perms.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/host_window.h"
#include "ui/kit/pages/root_window.h"

#include <QPointer>
#include <QRegularExpression>
#include <QtDebug>

namespace ui {

// A null context is not refused outright: when hostWindow(nullptr) finds a window, that window is
// the anchor. A context in a window is returned as itself, not as its window, so callers can tie
// connections to its lifetime.
QWidget *dialogContext(QWidget *context)
{
    if (hostWindow(context))
        return context ? context : hostWindow(nullptr);
    return nullptr;
}

// The anchor is checked before the dialog is built, so a refused call creates nothing. The dialog
// is still open on return, which lets callers name it or connect to finished afterwards.
ActionDialog *showActionDialog(QWidget *context, const QString &icon, const QString &message,
        const QString &title, ActionDialogOptions options)
{
    QWidget *anchor = dialogContext(context);
    if (!anchor)
        return nullptr;
    auto *dialog = new ActionDialog(icon, message, title, std::move(options));
    dialog->open(anchor);
    return dialog;
}

QString errorText(const QString &text)
{
    // Anchored and case-sensitive, so one prefix goes and the rest stays: "Error: Exception: no
    // paper" becomes "Exception: no paper".
    static const QRegularExpression prefix(QStringLiteral("^(Exception|Error):\\s*"));
    QString out = text;
    out.remove(prefix);
    return out.trimmed();
}

QString errorText(const std::exception &error)
{
    return errorText(base::errorText(error));
}

// Passes the text on with its prefix, since the string overload strips it; stripping here too
// would remove a second, nested prefix.
ActionDialog *showErrorDialog(QWidget *context, const QString &title, const std::exception &error,
        std::optional<QString> message)
{
    return showErrorDialog(context, title, base::errorText(error), std::move(message));
}

ActionDialog *showErrorDialog(QWidget *context, const QString &title, const QString &error,
        std::optional<QString> message)
{
    ActionDialogOptions o;
    o.color = AppColors::errorRed();
    o.detail = errorText(error);
    o.closeLabel = QStringLiteral("ປິດ");
    // The default stands in only for a missing message; an empty string that was passed counts as
    // given.
    return showActionDialog(context, QStringLiteral("error_outline"),
            message.value_or(QStringLiteral("ລອງໃໝ່ອີກຄັ້ງ — ຖ້າຍັງບໍ່ໄດ້ ແຄັບໜ້າຈໍນີ້ສົ່ງໃຫ້ທີມ Vexlo")), title,
            std::move(o));
}

// Sets a help line and a close label but no action, so there is nothing to choose. A caller's
// `message` replaces only the default sentence, and the help stays.
ActionDialog *showNoPermission(
        QWidget *context, const QString &what, std::optional<QString> message)
{
    ActionDialogOptions o;
    o.color = AppColors::isDark() ? QColor::fromRgba(0xFFA9A39A) : QColor::fromRgba(0xFF757575);
    o.help = QStringLiteral("ເຈົ້າຂອງຮ້ານເປີດສິດໃຫ້ແຕ່ລະຄົນໄດ້ທີ່ ເມນູ ☰ → ພະນັກງານ → ແຕະຊື່ → ສິດ");
    o.closeLabel = QStringLiteral("ເຂົ້າໃຈແລ້ວ");
    return showActionDialog(context, QStringLiteral("lock_outline"),
            message.value_or(QStringLiteral("ໃຫ້ເຈົ້າຂອງຮ້ານ ຫຼື ຫົວໜ້າ ເຮັດໃຫ້")),
            QStringLiteral("ບໍ່ມີສິດ") + what, std::move(o));
}

// Works on its own copy: `printer`, `what` and `notSet` stay as the caller set them, while `error`
// and `cancelled` are overwritten.
PrinterProblem printerProblemOf(const std::exception &error, PrinterProblem problem)
{
    problem.error = errorText(error);
    problem.cancelled = core::isPrintCancelled(error);
    return problem;
}

ActionDialog *showPrinterProblem(QWidget *context, PrinterProblem problem)
{
    // Cancelling is tested first, so it wins over `notSet` and any error text.
    if (problem.cancelled) {
        showMessageBar(context, QStringLiteral("ບໍ່ໄດ້ພິມ"), MessageKind::Info);
        return nullptr;
    }
    QWidget *anchor = dialogContext(context);
    if (!anchor)
        return nullptr;
    const auto *root = qobject_cast<RootWindow *>(anchor->window());
    const QString setUp = QStringLiteral("printer.setup");
    // Without a root window or its permissions, the default for "printer.setup" decides.
    const bool maySetUp = root && root->perms() ? root->perms()->can(setUp) : core::Perms::defaultFor({}, setUp);

    // With the default `what`, a failed print reads "ພິມໃບບິນບໍ່ໄດ້".
    const QString title = problem.notSet
            ? QStringLiteral("ຍັງບໍ່ໄດ້ຕັ້ງ") + problem.printer
            : QStringLiteral("ພິມ") + problem.what + QStringLiteral("ບໍ່ໄດ້");
    // Four texts from two flags. Someone who may not set up printers is told to ask the head of
    // the shop, because the settings button is left out for them below.
    QString message;
    if (problem.notSet && maySetUp)
        message = QStringLiteral("ເລືອກ") + problem.printer + QStringLiteral(" ກ່ອນ ຈຶ່ງພິມ")
                + problem.what + QStringLiteral("ໄດ້");
    else if (problem.notSet)
        message = QStringLiteral("ແຈ້ງຫົວໜ້າຮ້ານ ໃຫ້ຕັ້ງ") + problem.printer + QStringLiteral("ໃຫ້ກ່ອນ");
    else if (maySetUp)
        message = QStringLiteral("ກວດວ່າເຄື່ອງພິມເປີດຢູ່ ແລະ ເຊື່ອມຕໍ່ແລ້ວ — ຫຼື ເລືອກເຄື່ອງພິມໃໝ່");
    else
        message = QStringLiteral("ກວດວ່າເຄື່ອງພິມເປີດຢູ່ — ຖ້າຍັງພິມບໍ່ໄດ້ ແຈ້ງຫົວໜ້າຮ້ານ");

    ActionDialogOptions o;
    o.color = problem.notSet ? AppColors::brandOrange() : AppColors::errorRed();
    if (problem.error)
        o.detail = errorText(*problem.error);
    if (maySetUp) {
        o.actionLabel = QStringLiteral("ຕັ້ງຄ່າເຄື່ອງພິມ");
        o.actionIcon = QStringLiteral("settings");
    }
    ActionDialog *dialog = showActionDialog(
            anchor, QStringLiteral("print_disabled"), message, title, std::move(o));
    if (!dialog)
        return nullptr;
    QPointer<QWidget> used(anchor);
    // The anchor is the receiver, so the connection ends with it; the dialog can outlive the
    // screen that asked.
    QObject::connect(dialog, &ModalDialog::finished, anchor, [used](bool chosen) {
        if (!chosen || !used)
            return;
        // A root window as anchor passes without the mounted check; any other widget must still be
        // mounted, or the settings page would open from a screen already left.
        if (!qobject_cast<RootWindow *>(used.data()) && !isMounted(used))
            return;
        if (Navigator *nav = Navigator::of(used))
            try {
                // Exceptions are caught here because they must not travel out of a slot into Qt's
                // event handling.
                nav->pushPage(pages::printerSettings);
            } catch (const std::exception &e) {
                qWarning().noquote() << "printer settings page:" << base::errorText(e);
            }
    });
    return dialog;
}

// `stay` is the close label, so closing the dialog without choosing `leave` keeps the page and its
// edits.
void askToLeaveUnsaved(QWidget *page, const QString &question, const QString &stay, const QString &leave,
        const QString &key)
{
    ActionDialogOptions options;
    options.actionLabel = leave;
    options.closeLabel = stay;
    ActionDialog *dialog = showActionDialog(page, QStringLiteral("warning_amber"), question, QStringLiteral("ຍັງບໍ່ໄດ້ບັນທຶກ"), options);
    if (!dialog)
        return;
    dialog->setObjectName(key);
    QPointer<QWidget> self(page);
    QObject::connect(dialog, &ModalDialog::finished, page, [self](bool yes) {
        if (self && yes)
            Navigator::leaveUnasked(self);
    });
}

} // namespace ui
