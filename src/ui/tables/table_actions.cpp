/*
 * Runs the detail sheet's four actions as coroutines started from its signals. Each takes the
 * table's key from the sheet's table name and its zone, timer and clock from the monitor model,
 * then works through the model's settlement or the printer. Settling and the check bill build
 * their lines from the rounds the sheet holds; moving and merging first ask for the other spot
 * through the picker and then share one relocate call with the roles swapped. Sheet and model may
 * vanish during a wait, so both are held as QPointer.
 */
#include "ui/tables/table_actions.h"

#include "base/async.h"
#include "base/error.h"
#include "base/log.h"
#include "base/prefs.h"
#include "core/counter/device_settings.h"
#include "core/print/bluetooth_print_service.h"
#include "core/print/transport/print_compat_io.h"
#include "core/shop/shop_prefs.h"
#include "core/tables/table_bills.h"
#include "core/tables/table_settle.h"
#include "ui/printing/printing_services.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/tables/spot_picker.h"
#include "ui/tables/table_detail_sheet.h"
#include "ui/tables/table_monitor_model.h"

namespace ui {

namespace {

const QString commonError = QStringLiteral("ເກີດຂໍ້ຜິດພາດ");

// A sheet that holds no rounds gives an empty list, so callers need no check of their own.
std::vector<base::Json> roundData(const TableDetailSheet &sheet)
{
    std::vector<base::Json> out;
    if (sheet.rounds()) {
        for (const core::DocumentSnapshot &r : *sheet.rounds())
            out.push_back(r.data());
    }
    return out;
}

QStringList roundIds(const std::vector<core::DocumentSnapshot> &rounds)
{
    QStringList ids;
    for (const core::DocumentSnapshot &r : rounds)
        ids << r.id();
    return ids;
}

QStringList roundIds(const TableDetailSheet &sheet)
{
    return sheet.rounds() ? roundIds(*sheet.rounds()) : QStringList();
}

} // namespace

void connectTableActions(TableMonitorModel &model, TableDetailSheet &sheet)
{
    // The lambdas copy these guarded pointers into each flow, which may outlive the signal call
    // and the sheet. With the sheet as context object, the connections end when it is destroyed.
    QPointer<TableMonitorModel> m(&model);
    QPointer<TableDetailSheet> s(&sheet);
    QObject::connect(&sheet, &TableDetailSheet::pullRequested, &sheet,
            [m, s] { base::spawn(pullToCart(m, s), QStringLiteral("table: pull")); });
    QObject::connect(&sheet, &TableDetailSheet::checkBillRequested, &sheet,
            [m, s] { base::spawn(printCheckBill(m, s), QStringLiteral("table: check bill")); });
    QObject::connect(&sheet, &TableDetailSheet::moveRequested, &sheet,
            [m, s] { base::spawn(moveTable(m, s), QStringLiteral("table: move")); });
    QObject::connect(&sheet, &TableDetailSheet::mergeRequested, &sheet,
            [m, s] { base::spawn(mergeIntoTable(m, s), QStringLiteral("table: merge")); });
}

QCoro::Task<> pullToCart(QPointer<TableMonitorModel> model, QPointer<TableDetailSheet> sheet)
{
    // A monitor that has already finished has handed over its result, so a second request is
    // dropped.
    if (!model || !sheet || model->isFinished())
        co_return;
    const QString tableName = sheet->tableName();
    const QString key = core::keyOfTableName(tableName);
    // Ids, lines and charges are all read before the first wait, so the rounds that get marked are
    // the same ones the cart receives.
    const QStringList ids = roundIds(*sheet);
    // The time charge covers the time up to this moment.
    const QString currency = model->currency();
    core::TablePull pull = core::tablePull(roundData(*sheet),
            core::tableServiceLines(model->zoneOf(key), model->display(key), model->timerOf(key),
                    model->clock().nowMs(), currency),
            key, currency);
    // The rounds and the clock stay stored, marked as this cart's, until the sale that pays
    // them deletes them; clearing the cart gives them back.
    const QString markId =
            model->pullOwner() + QLatin1Char(':') + QString::number(model->clock().nowMs());
    std::optional<core::TablePullMark> mark;
    try {
        auto marking =
                model->settlement().markPulled(ids, key, model->timerOf(key).has_value(), markId);
        mark = co_await std::move(marking);
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("pull mark: ") + base::errorText(e));
        // Sheet and monitor are left as they are, so the user can try again. The sheet may have
        // gone during the wait; the dialog then gets no context.
        showErrorDialog(sheet ? dialogContext(sheet) : nullptr, commonError, e);
        co_return;
    }
    // The sheet may have been closed by the user while the mark was being written.
    if (sheet && !sheet->isFinished())
        sheet->done(false);
    if (!model)
        co_return;
    TableMonitorResult result;
    result.kind = TableMonitorResult::Kind::Pull;
    result.items = std::move(pull.items);
    result.queue = pull.queue;
    result.tableName = pull.tableName;
    result.pulled = std::move(mark);
    model->finish(std::move(result));
}

QCoro::Task<> printCheckBill(QPointer<TableMonitorModel> model, QPointer<TableDetailSheet> sheet)
{
    if (!model || !sheet)
        co_return;
    const QString tableName = sheet->tableName();
    const QString key = core::keyOfTableName(tableName);
    const std::vector<base::Json> rounds = roundData(*sheet);
    const std::optional<core::TableTimer> clock = model->timerOf(key);
    // Seat charges need a round or a clock. Without either, the bill carries only the sheet's
    // merged lines.
    const bool canSettle = !rounds.empty() || clock.has_value();
    QList<core::CartItem> lines;
    if (canSettle)
        lines = core::tableServiceLines(model->zoneOf(key), model->display(key), clock,
                model->clock().nowMs(), model->currency());
    // Only the seat charges are added to the rounds' total: rounds of 50,000 and a charge of
    // 20,000 give 70,000. The merged lines join the list after this loop, so their amounts are not
    // added on top.
    base::Money total = core::billsOf(rounds, model->currency()).total;
    for (const core::CartItem &l : lines)
        total += l.totalPrice;
    lines << sheet->mergedLines();
    // 0 when none of the rounds gives a queue number.
    const qint64 queue = core::smallestQueue(rounds).value_or(0);
    // The sheet's window: the sheet closes here, before the print ends.
    QPointer<QWidget> context = dialogContext(sheet) ? sheet->window() : nullptr;
    const qint64 nowMs = model->clock().nowMs();
    sheet->done(false);

    showMessageBar(context, QStringLiteral("🧾 ກຳລັງພິມເຊັກບິນ..."), MessageKind::Info, 4000);
    // Kept beyond the try block, so one call at the end reports both a missing printer setup and a
    // failed print, and can tell a cancelled one apart.
    std::optional<QString> failure;
    bool cancelled = false;
    try {
        const PrintingServices services = model->services().printing;
        // Thrown rather than returned, so it reaches the user the same way as a print error.
        if (!services.prefs)
            throw base::Error(QStringLiteral("ບໍ່ມີເຄື່ອງພິມ"), QStringLiteral("check bill without printing"));
        const base::Prefs &prefs = *services.prefs;
        core::ReceiptOptions options;
        options.provisional = true;
        options.qrPath = core::shopPrefs::shopQrPath.read(prefs);
        // Lives in the coroutine's frame, so it stays valid until the awaited print has ended.
        core::BluetoothPrintService service(services.printContext());
        core::Order bill = core::checkBillOrder(
                nowMs, tableName, std::move(lines), queue, total);
        auto printing = service.printReceipt(core::shopPrefs::shopLogoPath.read(prefs),
                std::move(bill),
                core::devicePrefs::printerSize.read(prefs),
                core::shopPrefs::shopAddress.read(prefs),
                core::shopPrefs::shopName.read(prefs),
                core::shopPrefs::shopPhone.read(prefs), options);
        co_await std::move(printing);
    } catch (const std::exception &e) {
        failure = base::errorText(e);
        cancelled = core::isPrintCancelled(e);
    }
    if (failure)
        showPrinterProblem(context, PrinterProblem{.error = failure, .cancelled = cancelled});
}

QCoro::Task<std::optional<QString>> pickTableNumber(
        QPointer<TableMonitorModel> model, QWidget *context, QString title, QString currentKey)
{
    if (!model)
        co_return std::nullopt;
    // The read below suspends, and the widget may be destroyed meanwhile.
    QPointer<QWidget> ctx(context);
    BusySpots busy;
    try {
        const std::vector<base::Json> pending = co_await model->settlement().pendingOrders(300);
        busy = core::pendingAmounts(pending, model->currency());
    } catch (const std::exception &) {
        // The picker opens without amounts.
    }
    // Checked again after the read: no picker opens for a monitor that has closed in the meantime.
    if (!model || model->isFinished())
        co_return std::nullopt;
    const std::optional<QString> picked =
            co_await showSpotPicker(ctx, std::move(busy), std::move(title), model->zones());
    // Picking the table's own spot counts as no choice, as there is nothing to move or merge. The
    // model is not checked after the picker's wait, so callers must do that themselves.
    if (!picked || *picked == currentKey)
        co_return std::nullopt;
    co_return picked;
}

QCoro::Task<> moveTable(QPointer<TableMonitorModel> model, QPointer<TableDetailSheet> sheet)
{
    if (!model || !sheet)
        co_return;
    const QString key = core::keyOfTableName(sheet->tableName());
    const QString label = model->display(key);
    const std::optional<QString> target = co_await pickTableNumber(
            model, sheet, QStringLiteral("ຍ້າຍ %1 ໄປບ່ອນໃດ?").arg(label), key);
    if (!target || !model || !sheet)
        co_return;
    try {
        // Round ids and timers are read now, after the picker, so rounds that reached the sheet
        // while it was open move too.
        co_await model->settlement().relocate(
                roundIds(*sheet), core::tableNameOf(*target), key, model->timers());
    } catch (const std::exception &e) {
        showErrorDialog(sheet ? dialogContext(sheet) : nullptr, commonError, e);
        co_return;
    }
    if (sheet && model && !sheet->isFinished())
        showMessageBar(sheet, QStringLiteral("ຍ້າຍໄປ %1 ແລ້ວ").arg(model->display(*target)));
}

// The reverse of moveTable(): the picked spot is the source, and its rounds and clock come to this
// sheet's table.
QCoro::Task<> mergeIntoTable(QPointer<TableMonitorModel> model, QPointer<TableDetailSheet> sheet)
{
    if (!model || !sheet)
        co_return;
    const QString tableName = sheet->tableName();
    const QString key = core::keyOfTableName(tableName);
    const QString label = model->display(key);
    const std::optional<QString> source = co_await pickTableNumber(
            model, sheet, QStringLiteral("ເອົາບ່ອນໃດມາລວມກັບ %1?").arg(label), key);
    if (!source || !model || !sheet)
        co_return;
    // Taken before the waits, since the closing message is shown even if the model is gone by
    // then.
    const QString sourceLabel = model->display(*source);
    try {
        // A local object, so it does not depend on the model staying alive through the two waits
        // below.
        const data::TableSettlement settlement = model->settlement();
        // The source's rounds as stored at this moment.
        const std::vector<core::DocumentSnapshot> rounds =
                co_await settlement.roundsOf(core::tableNameOf(*source));
        // Needed again because roundsOf() suspended; the timers below are read from the model.
        if (!model || !sheet)
            co_return;
        // A spot with a clock but no rounds still merges; only one with neither is turned away.
        if (rounds.empty() && !model->timerOf(*source)) {
            if (!sheet->isFinished())
                showMessageBar(sheet, QStringLiteral("%1 ບໍ່ມີບິນ").arg(sourceLabel));
            co_return;
        }
        co_await settlement.relocate(roundIds(rounds), tableName, *source, model->timers());
    } catch (const std::exception &e) {
        showErrorDialog(sheet ? dialogContext(sheet) : nullptr, commonError, e);
        co_return;
    }
    if (sheet && !sheet->isFinished())
        showMessageBar(sheet, QStringLiteral("ລວມ %1 ມາ %2 ແລ້ວ").arg(sourceLabel, label));
}

} // namespace ui
