#pragma once

// The counter's shift: which stored shift is open (the first open one in the store's order,
// followed live through the change stream of "shifts"), opening one with its float and
// closing it with the counted drawer. The shop has at most one open shift, shared by all its
// devices; a shift opened or closed on another device becomes (or stops being) this counter's
// once it has been synchronised. What the cashier sees and answers goes through ShiftPrompts,
// so the flows run without widgets.
//
// Invariants:
//  1. An opened shift becomes current only through the watch (applyShift), never directly.
//  2. Closing writes nothing until the count is confirmed; dismissing the count leaves the
//     shift open and the store untouched.
//  3. A failed report print never reopens or rewrites the closed shift; it is only logged.
// Owned by the counter screen; event-loop thread.

#include "base/money.h"
#include "core/money/money_map.h"
#include "core/sale/expense.h"
#include "core/sale/order.h"
#include "core/shift/shift.h"
#include "data/shift/shift_totals.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace base {
class Clock;
}

namespace core {
class Perms;
class ShopFinance;
}

namespace data {
class PosRepository;
}

namespace ui {

// What the float dialog gives back.
struct OpenShiftInput
{
    base::Money startCash;
    core::MoneyMap startForeign; // only amounts above 0
    std::optional<QString> branchId;
};

// What the count dialog shows.
struct CloseShiftSummary
{
    core::Shift shift;
    data::ShiftTotals totals;
    base::Money expectedCash;
    QString currency; // the shop's base currency
};

// What the count dialog gives back.
struct CloseShiftCount
{
    base::Money counted;
    core::MoneyMap countedForeign; // empty when no foreign cash was counted
};

class ShiftPrompts
{
public:
    enum class Bar { Info, Success, Error };

    virtual ~ShiftPrompts() = default;
    // The no-permission dialog for "ປິດກະ".
    virtual void showNoCloseRight() = 0;
    // The float dialog; none when dismissed.
    virtual QCoro::Task<std::optional<OpenShiftInput>> askOpenShift() = 0;
    // The "ມີກະເປີດຢູ່ແລ້ວ" dialog.
    virtual void showShiftAlreadyOpen() = 0;
    virtual void showError(const QString &title, const QString &error) = 0;
    // The count dialog; none when dismissed.
    virtual QCoro::Task<std::optional<CloseShiftCount>> askCloseShift(CloseShiftSummary summary) = 0;
    virtual void showBar(const QString &text, Bar bar, int durationMs) = 0;
};

class ShiftManager : public QObject
{
    Q_OBJECT
public:
    struct Services
    {
        data::PosRepository &repo;
        base::Clock &clock;
        const core::Perms &perms; // whether the person at the till may close, asked at each tap
        const core::ShopFinance &finance; // the shop's base currency
        // The acting name: the active cashier's, else the account's.
        std::function<QString()> actingName;
        // The counter's day lists, for closing when the store cannot be read.
        std::function<QList<core::Order>()> sales;
        std::function<QList<core::Expense>()> expenses;
        // Prints the closed shift's report; its failure is only logged. None: nothing printed.
        std::function<QCoro::Task<>(core::Shift)> printReport;
    };

    ShiftManager(Services services, ShiftPrompts &prompts, QObject *parent = nullptr);
    ~ShiftManager() override;

    const std::optional<core::Shift> &currentShift() const { return _current; }
    bool isOpen() const { return _current.has_value(); }

    // Follows "shifts" and applies the stored state once now.
    void watch();
    // The current shift from the stored ones: the first whose isOpen is exactly true.
    void applyShift();
    // The shift pill, the menu's item and open-then-pay: opens a shift when none is open,
    // else closes the open one (for whom may "shift.close").
    QCoro::Task<> manageShift();
    // The open shift moves to `branchId` (none: no branch): in memory at once and merged into
    // its document. Nothing without an open shift.
    void setBranch(std::optional<QString> branchId);

    // The closing totals as the count dialog gets them, with whether memory had to serve.
    struct Gathered
    {
        data::ShiftTotals totals;
        bool fromMemory = false;
    };
    Gathered gatherTotals(const core::Shift &shift);

    void dispose();

Q_SIGNALS:
    void shiftChanged();

private:
    QCoro::Task<> openShift();
    QCoro::Task<> closeShift();
    // The close as the store counts it in its transaction; `totals` (what the dialog showed)
    // stand only when the store's records cannot be read.
    QCoro::Task<> writeClose(core::Shift shift, data::ShiftTotals totals, CloseShiftCount count);

    Services _s;
    ShiftPrompts &_prompts;
    std::optional<core::Shift> _current;
    QMetaObject::Connection _watch;
    bool _busy = false;
    bool _disposed = false;
};

} // namespace ui
