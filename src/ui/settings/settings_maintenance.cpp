/*
 * Runs an order maintenance operation between a confirmation and a result message. The coroutine
 * runOrderMaintenance drives the flow: it asks with the wording of maintenanceTexts, opens the
 * progress dialog, hands the operation a callback that rewrites the dialog's line through
 * maintenanceProgress, then closes the dialog and reports through maintenanceResult or an error
 * dialog. The screen may vanish during either wait, so the screen, the dialogs and the label are
 * held by QPointer and tested before use.
 */
#include "ui/settings/settings_maintenance.h"

#include "base/error.h"
#include "base/log.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/kit/theme/style_role.h"

#include <QHBoxLayout>
#include <QProgressBar>

#include <exception>
#include <memory>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

constexpr int kResultMs = 6000;

// Whatever is not RepairOrders, None included, takes the image-stripping branch in the functions
// below, so callers have to pass one of the two maintenance tools.
bool isRepair(SettingsTool tool)
{
    return tool == SettingsTool::RepairOrders;
}

// The dialog that shows the operation turning; only code closes it.
ModalDialog *maintenanceProgressDialog()
{
    auto *dialog = new ModalDialog;
    dialog->setObjectName(u"settingsProgress"_s);
    dialog->setDismissible(false);
    dialog->setMaxCardWidth(420);
    kit::setRole(dialog->card(), u"dialogCard"_s);
    auto *row = new QHBoxLayout(dialog->card());
    row->setContentsMargins(20, 20, 20, 20);
    auto *spinner = new QProgressBar(dialog->card());
    // Minimum and maximum both at 0 put the bar in Qt's busy mode; the progress callback carries
    // no total to measure against.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(28, 6);
    row->addWidget(spinner);
    auto *text = new kit::LaoLabel(u"ກຳລັງເລີ່ມ..."_s, kit::Tone::Strong, dialog->card());
    // runOrderMaintenance finds the label by this name; change both together, or the line stays at
    // its first text.
    text->setObjectName(u"settingsProgressText"_s);
    row->addWidget(text, 1);
    return dialog;
}

} // namespace

OrderMaintenanceTexts maintenanceTexts(SettingsTool tool)
{
    if (isRepair(tool))
        return {u"build"_s, u"ຊ່ອມຍອດຂາຍເກົ່າ?"_s,
                u"ລະບົບຈະໄລ່ເຕີມຂໍ້ມູນວັນທີ່ໃຫ້ອໍເດີເກົ່າ ເພື່ອໃຫ້ກັບມາໂຊໃນ Dashboard.\n(ເຮັດຄັ້ງດຽວ · ຂໍ້ມູນບໍ່ຫາຍ · ປອດໄພ)"_s,
                u"ສ້ອມເລີຍ"_s};
    return {u"compress"_s, u"ບີບບິນເກົ່າ (ລບຮູບໃນບິນ)?"_s,
            u"ລະບົບຈະລບຮູບສິນຄ້າທີ່ຝັງໃນບິນເກົ່າອອກ → ບິນນ້ອຍລົງ → ລາຍງານໂຫຼດໄວ/ບໍ່ຄ້າງ.\n(ຍອດ/ສິນຄ້າ/ຂໍ້ມູນບໍ່ຫາຍ · ເຮັດຄັ້ງດຽວ · ອາດໃຊ້ເວລາໜ້ອຍໜຶ່ງຖ້າບິນຫຼາຍ)"_s,
            u"ບີບເລີຍ"_s};
}

QString maintenanceProgress(SettingsTool tool, int scanned, int changed)
{
    return (isRepair(tool) ? u"ກຳລັງຊ່ອມ... ກວດ %1 ບິນ · ແກ້ໄຂ %2"_s : u"ກຳລັງບີບ... ກວດ %1 ບິນ · ບີບ %2"_s)
            .arg(scanned)
            .arg(changed);
}

QString maintenanceResult(SettingsTool tool, const data::OrderFixCounts &counts)
{
    // The date repair has nothing to fill in here: its message is the one for no order fixed
    // and none skipped.
    if (isRepair(tool))
        return u"✅ ຂໍ້ມູນຄົບຖ້ວນແລ້ວ (ບໍ່ມີອໍເດີຕ້ອງສ້ອມ)"_s;
    // %1 is the fixed count and %2 the scanned one, the reverse of the progress line: 12 fixed out
    // of 200 scanned fills in 12, then 200.
    return u"✅ ບີບສຳເລັດ — %1 ບິນ (ຈາກ %2) · ລອງເປີດລາຍງານໃໝ່ ຄວນໄວຂຶ້ນ"_s.arg(counts.fixed).arg(counts.scanned);
}

// The parameters come by value because the coroutine outlives the call that started it; `op` in
// particular has to stay alive in the coroutine's frame while its task runs.
QCoro::Task<> runOrderMaintenance(
        QPointer<QWidget> screen, QString shopId, SettingsTool tool, OrderMaintenanceOp op)
{
    if (shopId.isEmpty() || !screen || !op)
        co_return;
    const OrderMaintenanceTexts texts = maintenanceTexts(tool);
    ActionDialogOptions options;
    options.actionLabel = texts.confirm;
    options.actionIcon = texts.icon;
    options.closeLabel = u"ຍົກເລີກ"_s;
    QPointer<ModalDialog> confirm(showActionDialog(screen, texts.icon, texts.message, texts.title, options));
    const bool yes = co_await dialogResult(confirm);
    if (!yes || !screen)
        co_return;

    QPointer<ModalDialog> progress(maintenanceProgressDialog());
    progress->open(screen);
    QPointer<kit::LaoLabel> line(progress ? progress->findChild<kit::LaoLabel *>(u"settingsProgressText"_s) : nullptr);
    // Closed once, whichever way the operation ends. A dialog no tap can close never outlives
    // the flow, even when the screen went first.
    auto closed = std::make_shared<bool>(false);
    // The shared flag makes a second call do nothing, which matters when something after the first
    // close throws and the catch block closes again.
    auto closeProgress = [progress, closed] {
        if (*closed)
            return;
        *closed = true;
        if (progress && !progress->isFinished())
            progress->done(false);
    };
    // A report that arrives after the dialog is gone finds `line` null and is dropped.
    data::OrderFixProgress report = [line, tool](int scanned, int changed) {
        if (line)
            line->setWrappedText(maintenanceProgress(tool, scanned, changed));
    };
    try {
        auto run = op(shopId, std::move(report));
        const data::OrderFixCounts counts = co_await run;
        closeProgress();
        if (screen && isMounted(screen))
            showMessageBar(screen, maintenanceResult(tool, counts), MessageKind::Success, kResultMs);
    } catch (const std::exception &error) {
        // Closed before the error dialog opens, so that the two do not stack.
        closeProgress();
        base::logLine(u"settings: order maintenance failed: "_s + base::errorText(error));
        showErrorDialog(screen, u"ເກີດຂໍ້ຜິດພາດ"_s, error);
    }
}

} // namespace ui
