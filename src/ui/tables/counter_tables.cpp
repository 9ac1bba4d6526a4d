/*
 * Moves order lines between the counter's cart and the restaurant's tables. Outward, `sendToTable`
 * settles on a table, `saveTableRound` writes the lines as a round, and the kitchen ticket follows
 * in a coroutine of its own; inward, the monitor's result reaches `applyResult`, which merges a
 * pulled bill into the cart. The cart model holds the shared state: lines, quantities already
 * sent, and pull marks. The coroutines and callbacks can finish after the counter has closed, so
 * they hold a QPointer to this object or copies of what they need, and check the pointer after a
 * wait before touching members.
 */
#include "ui/tables/counter_tables.h"

#include "base/async.h"
#include "base/error.h"
#include "base/log.h"
#include "core/docstore/firebase_firestore.h"
#include "core/docstore/state_error.h"
#include "core/print/bluetooth_print_service.h"
#include "core/print/relay/print_routes.h"
#include "core/sale/line_merge.h"
#include "core/staff/till_staff.h"
#include "core/tables/table_bills.h"
#include "core/tables/table_settle.h"
#include "core/tables/table_zone.h"
#include "data/orders/repository_queue_source.h"
#include "data/store/pos_repository.h"
#include "data/tables/table_pulls.h"
#include "data/tables/table_rounds.h"
#include "ui/cart/counter_model.h"
#include "ui/cart/counter_settings.h"
#include "ui/watches/counter_watches.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/page_registry.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/tables/spot_picker.h"

#include <nlohmann/json.hpp>

namespace ui {

QStringList parseTableNumbers(const QString &text)
{
    return core::parseSpots(text, 40);
}

CounterTables::CounterTables(QWidget *screen, CounterModel &counter, CounterSettings &settings,
        CounterServices services, core::ShopUser user, QObject *parent)
    : QObject(parent)
    , _screen(screen)
    , _counter(counter)
    , _settings(settings)
    , _services(services)
    , _user(std::move(user))
    , _shopId(_user.shopId)
{
    // Invariant 4: a bill the cart lets go of goes back to its table.
    connect(&_counter.cartModel(), &CartModel::pullsDropped, this,
            [this](const core::TablePullMarks &pulls) { givePullsBack(pulls); });
    // Without a repository there is nothing to give back. A failure here is logged and goes no
    // further, so it can't stop the counter from being made.
    if (_services.repo) {
        try {
            if (const int back = data::TablePulls(*_services.repo).giveBackEarlierRuns())
                base::logLine(QStringLiteral("table bills given back at start: %1").arg(back));
        } catch (const std::exception &e) {
            base::logLine(QStringLiteral("table bills given back at start: ") + base::errorText(e));
        }
    }
}

void CounterTables::givePullsBack(const core::TablePullMarks &pulls)
{
    if (!_services.repo)
        return;
    try {
        data::TablePulls(*_services.repo).giveBack(pulls);
    } catch (const std::exception &e) {
        // The marks stay; the next start of the program gives them back.
        base::logLine(QStringLiteral("table bill give back: ") + base::errorText(e));
        showErrorDialog(_screen, QStringLiteral("ເກີດຂໍ້ຜິດພາດ"), e);
    }
}

void CounterTables::setWatches(CounterWatches *watches)
{
    _watches = watches;
}

QString CounterTables::tableText(const QString &tableName) const
{
    QString name = tableName;
    // The prefix is cut at its first occurrence, wherever that is in the name: "X Table 5" becomes
    // "X 5". A name without it goes to the zones' display as it is.
    const qsizetype at = name.indexOf(core::tableNamePrefix);
    if (at >= 0)
        name.remove(at, core::tableNamePrefix.size());
    return core::tableDisplay(name, _settings.tableZones());
}

void CounterTables::openTables()
{
    Navigator *nav = _screen ? Navigator::of(_screen) : nullptr;
    // Does nothing when the screen is gone, has no navigator, or the monitor page isn't
    // registered.
    if (!nav || !nav->hasPage(pages::tableMonitor))
        return;
    TableMonitorArgs args;
    args.user = _user;
    QPointer<CounterTables> self(this);
    args.saveRound = [self](QString tableName, QList<core::CartItem> lines) {
        // The monitor holds this callback and may call it after the counter has closed. Throwing
        // makes the save fail visibly there, where an empty id could pass for a saved round.
        if (!self)
            throw base::Error(QStringLiteral("ປິດໜ້າຂາຍແລ້ວ"), QStringLiteral("counter gone"));
        // The last argument skips the alarm, since a round saved from the monitor is for a table
        // chosen there.
        return self->saveTableRound(std::move(tableName), std::move(lines), true);
    };
    QWidget *page = nullptr;
    try {
        page = nav->makePage(pages::tableMonitor, args,
                PageDone<TableMonitorResult>([self](const TableMonitorResult &result) {
                    if (self)
                        self->onMonitorFinished(result);
                }));
    } catch (const std::exception &e) {
        showErrorDialog(_screen, QStringLiteral("ເກີດຂໍ້ຜິດພາດ"), e);
        return;
    }
    if (!page)
        return;
    nav->push(page);
}

void CounterTables::onMonitorFinished(const ui::TableMonitorResult &result)
{
    if (!_screen)
        return;
    applyResult(result);
}

void CounterTables::applyResult(const ui::TableMonitorResult &result)
{
    switch (result.kind) {
    case TableMonitorResult::Kind::None:
        return;
    case TableMonitorResult::Kind::OrderFor:
        _counter.setOrderFor(result.orderFor);
        return;
    case TableMonitorResult::Kind::Pull:
        break;
    }
    CartModel &cart = _counter.cartModel();
    // Works on a copy of the lines; the cart gets the merged list in one step at the end, after
    // its round, pull and queue number are set.
    QList<core::CartItem> lines = cart.lines();
    lines << result.items;
    // Invariant 1: what the kitchen already has from the table's rounds.
    QHash<QString, qint64> sent = cart.roundSent();
    // Quantities are added to those already counted, not put in their place: with 2 of a key sent
    // before and 1 in the pulled bill, the cart holds 3 as sent. Overwriting would make the
    // kitchen print the earlier 2 again when the bill is paid.
    const QHash<QString, qint64> pulled = core::sentQtyOf(result.items);
    for (auto it = pulled.constBegin(); it != pulled.constEnd(); ++it)
        sent[it.key()] += it.value();
    // A result that names no table leaves the cart with the table it already had.
    const QString table = result.tableName.isEmpty() ? cart.roundTable() : result.tableName;
    cart.setRound(table, std::move(sent));
    if (result.pulled)
        cart.addPull(*result.pulled);
    if (result.queue)
        cart.setReservedQueueNo(*result.queue);
    cart.replaceLines(core::mergeCartLines(lines));
    showMessageBar(_screen, QStringLiteral("✅ ດຶງ %1 ລາຍການ ລົງກະຕ່າຮຽບຮ້ອຍ!").arg(result.items.size()),
            MessageKind::Success);
}

QCoro::Task<QString> CounterTables::saveTableRound(QString tableName,
        QList<core::CartItem> lines, bool skipAlarm, core::TablePullMarks replaces)
{
    // Throws before anything is written, so callers handle a missing store like any other failed
    // save.
    if (!_services.docs)
        throw core::StateError(QStringLiteral("a table round without the document store"));
    QPointer<CounterTables> self(this);
    data::RoundOptions options;
    options.replaces = std::move(replaces);
    options.cashierName = _counter.actingName();
    options.cashierId = _counter.staff().cashier.uid();
    // Without a shift source or an open shift, the round keeps the default branch of the options.
    if (_shift) {
        if (const std::optional<core::Shift> shift = _shift())
            options.branchId = shift->branchId;
    }
    // Invariant 2: the watches know the id before the round shows in the store.
    QPointer<CounterWatches> watches = _watches;
    // Captures the watches and not this object, so the id is still announced if the tables are
    // destroyed while the save runs. Watches that are gone are skipped.
    options.beforeWrite = [watches, skipAlarm](const QString &id) {
        if (watches)
            watches->addOwnRound(id, skipAlarm);
    };
    // `rounds` holds a pointer to `queues`. Both live in the coroutine's frame, so they stay valid
    // until the save has finished.
    data::RepositoryQueueSource queues(_services.repo);
    data::TableRounds rounds(*_services.docs, _shopId, &queues, *_services.clock);
    const QString id = co_await rounds.saveRound(tableName, std::move(lines), std::move(options));
    // The round is stored by now, so the id is returned even if this object has gone; the ticket
    // and the signal are then left out.
    if (self) {
        base::spawn(self->printKitchenLater(id), QStringLiteral("⚠️ ໃບຄົວສົ່ງເຂົ້າໂຕະ: "));
        Q_EMIT self->roundSaved(id);
    }
    co_return id;
}

QCoro::Task<> CounterTables::printKitchenLater(QString id)
{
    // Everything taken from members is copied or built before the first wait, and no member is
    // read after it. Keep it so: this coroutine is spawned, and nothing keeps the object alive for
    // it.
    const CounterServices services = _services; // the print may outlive the tables
    base::Prefs *prefs = services.prefs;
    // The printer set on this object comes first, then the one of the watches; with neither, the
    // Bluetooth print service below does the printing.
    std::function<QCoro::Task<>(base::Json)> print = _printKitchen;
    if (!print && _watches)
        print = _watches->kitchenPrinter(); // what orders from elsewhere print with
    const core::DocumentReference ref =
            data::TableRounds::ordersIn(*_services.docs, _shopId).doc(id);
    try {
        if (!prefs || !core::PrintRoutes::load(*prefs).onTable)
            co_return;
        // The ticket is printed from the order as stored, so it carries what the save wrote and
        // not just the lines passed in. An order that no longer exists prints nothing.
        const core::DocumentSnapshot stored = co_await ref.get();
        if (!stored.exists())
            co_return;
        base::Json order = stored.data();
        if (print) {
            auto printing = print(std::move(order));
            co_await std::move(printing);
        } else {
            core::PrintContext ctx = services.printContext();
            ctx.finance = nullptr;
            core::BluetoothPrintService service(std::move(ctx));
            auto printing = service.printKitchenRouted(std::move(order));
            co_await std::move(printing);
        }
    } catch (const std::exception &e) {
        // The round is already saved and the cart may be cleared, so a failed print is logged and
        // doesn't undo or report the send as failed.
        base::logLine(QStringLiteral("⚠️ ໃບຄົວສົ່ງເຂົ້າໂຕະ: ") + base::errorText(e));
    }
}

QCoro::Task<> CounterTables::sendToTable(std::function<void()> onDone)
{
    if (_counter.cart().isEmpty())
        co_return;
    QPointer<CounterTables> self(this);
    // Read before the picker opens. With a table already chosen the picker is skipped, the alarm
    // is skipped, and the monitor is opened again at the end.
    const std::optional<QString> orderFor = _counter.orderFor();
    QString key;
    if (orderFor) {
        key = core::keyOfTableName(*orderFor);
    } else {
        const std::optional<QString> picked = co_await pickTable();
        // Ends without a change when the picker was dismissed, or when the tables or the screen
        // went away while it was open.
        if (!picked || !self || !_screen)
            co_return;
        key = *picked;
    }
    const bool forTable = orderFor.has_value();
    // Adds up quantities, not lines: lines of 2 and 3 give 5. It is taken here because the cart is
    // cleared before the message is shown.
    qint64 count = 0;
    for (const core::CartItem &l : _counter.cart().lines())
        count += l.quantity;
    const QString tableName = core::tableNameOf(key);
    try {
        QList<core::CartItem> lines = _counter.cart().lines();
        // The cart's pull marks go along as the rounds to replace, so a pulled bill sent on isn't
        // left on its table beside the new round.
        auto saving = saveTableRound(
                tableName, std::move(lines), forTable, _counter.cartModel().state().pulls);
        co_await std::move(saving);
    } catch (const std::exception &e) {
        // Invariant 3: nothing saved, the cart keeps its lines.
        if (self)
            showErrorDialog(_screen, QStringLiteral("ສົ່ງບໍ່ໄດ້"), e);
        co_return;
    }
    if (!self || !_screen)
        co_return;
    // Reached only after a successful save. Clearing earlier would lose the lines if the write
    // failed.
    _counter.clearCart();
    _counter.setOrderFor(std::nullopt);
    if (onDone)
        onDone();
    const QString label = core::tableDisplay(key, _settings.tableZones());
    if (!forTable) {
        showMessageBar(_screen, QStringLiteral("✅ ສົ່ງເຂົ້າ %1 ແລ້ວ (ເປີດບິນຄ້າງ)").arg(label),
                MessageKind::Success, 4000);
        co_return;
    }
    showMessageBar(_screen, QStringLiteral("✅ ສົ່ງເຂົ້າຄົວແລ້ວ · %1 (%2 ລາຍການ)").arg(label).arg(count),
            MessageKind::Success, 2000);
    if (onDone) {
        // Closes the cart sheets still open in the window before the monitor is pushed; ones
        // already finished are left alone, so they aren't completed twice.
        for (ModalDialog *sheet :
                _screen->window()->findChildren<ModalDialog *>(QStringLiteral("posCartSheet"))) {
            if (!sheet->isFinished())
                sheet->done(false);
        }
    }
    openTables();
}

QCoro::Task<std::optional<QString>> CounterTables::pickTable()
{
    QPointer<CounterTables> self(this);
    BusySpots busy;
    // The totals are a help and not a condition: if reading the pending orders fails, the picker
    // still opens without them.
    try {
        if (_services.repo)
            busy = core::pendingAmounts(
                    _services.repo->orders().pendingOrderDocs(), _settings.finance().code());
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("pick table: ") + base::errorText(e));
    }
    const QList<core::TableZone> zones = _settings.tableZones();
    // With no zone or one zone the title uses the shop's own word for a spot; from two zones on it
    // uses a general word for a seat.
    const QString title = zones.size() < 2
            ? QStringLiteral("ເລືອກ %1 ທີ່ຈະສົ່ງ").arg(_settings.unitLabel())
            : QStringLiteral("ສົ່ງເຂົ້າບ່ອນນັ່ງ");
    co_return co_await showSpotPicker(_screen, std::move(busy), title, zones);
}

} // namespace ui

#include "moc_counter_tables.cpp"
