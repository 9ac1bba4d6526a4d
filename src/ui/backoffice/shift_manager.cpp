/*
 * Runs a counter's shift from opening to closing over the document store, with the cashier's
 * answers awaited in coroutines. manageShift picks the flow from _current, the flows write through
 * ShiftBook, and applyShift derives _current again from the stored "shifts". The manager can be
 * disposed or destroyed while a dialog is up, so both flows test a QPointer and then _disposed
 * before they go on. Totals gathered for the count dialog travel on into the write as its
 * fallback, while the printed report uses the figures the write returns.
 */
#include "ui/backoffice/shift_manager.h"

#include "base/clock.h"
#include "base/error.h"
#include "base/log.h"
#include "core/common/date_time.h"
#include "core/common/field_reader.h"
#include "core/money/shop_finance.h"
#include "core/staff/perms.h"
#include "data/shift/shift_book.h"
#include "data/store/pos_repository.h"

#include <QPointer>
#include <QScopeGuard>

namespace ui {

namespace {

const QString kShifts = QStringLiteral("shifts");

bool anyOpen(const std::vector<base::Json> &shifts)
{
    // A document whose isOpen is missing or not a plain true counts as closed, the same test
    // applyShift uses, so both agree on what is open.
    for (const base::Json &s : shifts)
        if (core::FieldReader(s).isExactlyTrue("isOpen"))
            return true;
    return false;
}

} // namespace

ShiftManager::ShiftManager(Services services, ShiftPrompts &prompts, QObject *parent)
    : QObject(parent)
    , _s(std::move(services))
    , _prompts(prompts)
{ }

ShiftManager::~ShiftManager()
{
    dispose();
}

void ShiftManager::dispose()
{
    // Set for good: watch() refuses to subscribe afterwards, and a flow waiting at a prompt ends
    // without writing once it resumes.
    _disposed = true;
    QObject::disconnect(_watch);
}

void ShiftManager::watch()
{
    if (_disposed)
        return;
    // Subscribing comes before the first read, so a change arriving in between is not missed.
    _watch = _s.repo.documents().changes(
            this, [this](const QString &) { applyShift(); }, kShifts);
    applyShift();
}

void ShiftManager::applyShift()
{
    if (_disposed)
        return;
    std::optional<core::Shift> open;
    try {
        for (const base::Json &doc : _s.repo.documents().docs(kShifts)) {
            if (core::FieldReader(doc).isExactlyTrue("isOpen")) {
                open = core::Shift::fromJson(doc, _s.finance.code(), _s.clock);
                break;
            }
        }
    } catch (const std::exception &e) {
        // An unreadable store or document leaves _current as it was and sends no signal; a read
        // failure must not look like a closed shift.
        base::logLine(QStringLiteral("shift watch: ") + base::errorText(e));
        return;
    }
    // Only presence, id and branch count as a change. If just the stored startCash differs,
    // _current takes the new value below but no signal goes out. With both sides empty the result
    // is true, and the !open test keeps the ids from being dereferenced.
    const bool same = open.has_value() == _current.has_value()
            && (!open || (open->id == _current->id && open->branchId == _current->branchId));
    _current = std::move(open);
    // Emitted after the assignment, so listeners calling currentShift() see the new state.
    if (!same)
        Q_EMIT shiftChanged();
}

QCoro::Task<> ShiftManager::manageShift()
{
    if (_busy || _disposed)
        co_return; // a second tap while a dialog of the first is up
    // Only closing is gated here; without a current shift the flow goes on to open one. Returning
    // before _busy is set leaves the next tap free.
    if (_current && !_s.perms.can(QStringLiteral("shift.close"))) {
        _prompts.showNoCloseRight();
        co_return;
    }
    _busy = true;
    QPointer self(this);
    // The guard clears the flag however the coroutine ends, whether by dismissal, error or
    // completion, and touches nothing if the manager is already gone.
    auto done = qScopeGuard([self] {
        if (self)
            self->_busy = false;
    });
    if (_current)
        co_await closeShift();
    else
        co_await openShift();
}

QCoro::Task<> ShiftManager::openShift()
{
    QPointer self(this);
    const std::optional<OpenShiftInput> input = co_await _prompts.askOpenShift();
    // The order matters: _disposed is a member and may be read only once self is known to be
    // alive.
    if (!self || _disposed || !input)
        co_return;
    try {
        // Another device's shift may have arrived since this counter last looked.
        if (anyOpen(_s.repo.documents().docs(kShifts))) {
            _prompts.showShiftAlreadyOpen();
            co_return;
        }
        base::Json doc = base::Json::object();
        doc["openTime"] = core::DateTime::now(_s.clock).toTimestampValue();
        doc["startCash"] = base::jReal(input->startCash.toDouble());
        // Without a foreign float the key is left out of the document rather than stored as an
        // empty map.
        if (!input->startForeign.isEmpty())
            doc["startForeign"] = core::moneyMapJson(input->startForeign);
        doc["endCash"] = 0;
        doc["expectedCash"] = 0;
        doc["totalSales"] = 0;
        doc["totalExpenses"] = 0;
        // Must be a real boolean true, or applyShift would not pick the shift up.
        doc["isOpen"] = true;
        doc["openedBy"] = base::toStd(_s.actingName ? _s.actingName() : QString());
        doc["branchId"] = input->branchId ? base::Json(base::toStd(*input->branchId)) : base::Json();
        data::ShiftBook(_s.repo).open(doc); // invariant 1: the watch makes it current
    } catch (const std::exception &e) {
        _prompts.showError(QStringLiteral("ເປີດກະບໍ່ສຳເລັດ"), base::errorText(e));
    }
}

ShiftManager::Gathered ShiftManager::gatherTotals(const core::Shift &shift)
{
    // The shift's opening moment in milliseconds bounds both ways of totalling, so the two cover
    // the same period.
    const qint64 openMs = shift.openTime.toMs();
    try {
        return {data::shiftTotalsFromStore(
                        _s.repo, shift.id.value_or(QString()), openMs, _s.finance.code()),
                false};
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("⚠️ shift totals from cloud failed → fallback local: ")
                + base::errorText(e));
    }
    // Reached only when the store read threw. A source that was not supplied stands in as an empty
    // list, so the result can be incomplete; the true flag lets closeShift warn the cashier.
    return {data::shiftTotalsFromMemory(_s.sales ? _s.sales() : QList<core::Order>{},
                    _s.expenses ? _s.expenses() : QList<core::Expense>{}, openMs,
                    _s.finance.code()),
            true};
}

QCoro::Task<> ShiftManager::closeShift()
{
    // A copy, because applyShift may replace or clear _current while the count dialog is open.
    // manageShift has already checked that a shift is there.
    const core::Shift shift = *_current;
    _prompts.showBar(QStringLiteral("ກຳລັງລວມຍອດຂອງກະ... ⏳"), ShiftPrompts::Bar::Info, 1000);
    const Gathered g = gatherTotals(shift);
    if (g.fromMemory)
        _prompts.showBar(QStringLiteral("⚠️ ດຶງຍອດຈາກ Cloud ບໍ່ໄດ້ (ເນັດ?) — ຍອດທີ່ສະແດງອາດບໍ່ຄົບ "
                                        "ລອງໃໝ່ອີກເທື່ອ"),
                ShiftPrompts::Bar::Error, 5000);
    const base::Money expected = g.totals.expectedCash(shift.startCash);
    QPointer self(this);
    // Tasks are made before they are awaited: GCC 12 destroys the temporaries of a co_await
    // expression (a by-value argument among them) twice.
    CloseShiftSummary summary{shift, g.totals, expected, _s.finance.code()};
    auto asking = _prompts.askCloseShift(std::move(summary));
    const std::optional<CloseShiftCount> count = co_await std::move(asking);
    if (!self || _disposed || !count)
        co_return; // invariant 2
    QCoro::Task<> writing = writeClose(shift, g.totals, *count);
    co_await std::move(writing);
}

QCoro::Task<> ShiftManager::writeClose(
        core::Shift shift, data::ShiftTotals totals, CloseShiftCount count)
{
    // Name and time are taken once, after the count is confirmed, so the stored close and the
    // printed report carry the same values.
    const QString closedBy = _s.actingName ? _s.actingName() : QString();
    const core::DateTime now = core::DateTime::now(_s.clock);
    data::ShiftBook::Closed closed;
    try {
        data::ShiftBook::Close c;
        c.shiftId = shift.id.value_or(QString());
        c.openMs = shift.openTime.toMs();
        c.startCash = shift.startCash;
        c.counted = count.counted;
        c.countedForeign = count.countedForeign;
        c.closedBy = closedBy;
        c.closeTime = now.toTimestampValue();
        c.currency = _s.finance.code();
        c.fallback = totals;
        closed = data::ShiftBook(_s.repo).close(c);
    } catch (const std::exception &e) {
        std::optional<QString> reason;
        if (const auto *own = dynamic_cast<const base::Error *>(&e))
            reason = own->message();
        _prompts.showError(QStringLiteral("ເກີດຂໍ້ຜິດພາດ"), reason.value_or(base::errorText(e)));
        // Leaving here keeps _current untouched and prints no report for a close that failed.
        co_return;
    }
    // Reads the store at once instead of waiting for the change stream. If the stream reports the
    // same close later, applyShift finds nothing different and does not signal twice.
    applyShift();
    if (!_disposed)
        _prompts.showBar(QStringLiteral("ປິດກະສຳເລັດ (Online)!"), ShiftPrompts::Bar::Success, 4000);

    // The report starts from the shift as it was opened and takes its totals from `closed`, not
    // from what the dialog showed, so paper and stored result match.
    core::Shift report = shift;
    report.closeTime = now;
    report.endCash = count.counted;
    report.expectedCash = closed.expected;
    report.totalSales = closed.totals.totalSales;
    report.totalExpenses = closed.totals.totalExpenses;
    report.cashSales = closed.totals.cashSales;
    report.cashExpenses = closed.totals.cashExpenses;
    report.cashDifference = closed.difference;
    report.depositCash = closed.totals.depositCash;
    report.debtCash = closed.totals.debtCash;
    report.foreignCash = closed.totals.foreignCash;
    report.countedForeign = count.countedForeign;
    report.isOpen = false;
    report.closedBy = closedBy;
    if (!_s.printReport)
        co_return;
    try {
        QCoro::Task<> printing = _s.printReport(report);
        co_await std::move(printing);
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("Z-Report print skipped: ") + base::errorText(e)); // invariant 3
    }
}

void ShiftManager::setBranch(std::optional<QString> branchId)
{
    if (!_current || _disposed)
        return;
    _current->branchId = branchId;
    // Listeners hear of the move before the store is written. When the stream brings the same
    // branch back, applyShift sees no difference and stays silent.
    Q_EMIT shiftChanged();
    // A shift without an id has no document to merge into, so the move then stays in memory.
    if (_current->id && !_current->id->isEmpty())
        data::ShiftBook(_s.repo).setBranch(*_current->id, branchId);
}

} // namespace ui

#include "moc_shift_manager.cpp"
