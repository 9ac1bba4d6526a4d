/*
 * Makes the bill page through the navigator that serves the context and opens it as a modal
 * dialog. A page that is unregistered, throws while being built or is no dialog gives false.
 */
#include "ui/kit/pages/bill_args.h"

#include "base/error.h"
#include "base/log.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/pages/navigator.h"

namespace ui {

bool openBillDialog(QWidget *context, const BillArgs &args)
{
    Navigator *nav = Navigator::of(context);
    if (!nav || !nav->hasPage(pages::bill))
        return false;
    QWidget *page = nullptr;
    try {
        page = nav->makePage(pages::bill, args);
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("bill dialog: ") + base::errorText(e));
        showMessageBar(context, base::errorText(e), MessageKind::Error);
        return false;
    }
    auto *dialog = qobject_cast<ModalDialog *>(page);
    if (!dialog) {
        // The page was never opened, so it is deleted here rather than left behind.
        delete page;
        return false;
    }
    return dialog->open(context);
}

} // namespace ui
