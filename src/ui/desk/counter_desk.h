#pragma once

// The shift, branch and cashier flows of one counter screen, answering its requests (the
// shift pill, the "ສາຂາ" button and the cashier chip), with the dialogs they open and the
// shift report they print. The open shift follows the stored shifts from the moment the
// desk is made, and the counter's frame follows the open shift. The frame hands it the screen
// the dialogs open over and that screen's model, and forwards the three requests to the calls
// below. Owned by the counter screen; event-loop thread.

#include "core/shift/shift.h"
#include "ui/cart/pos_screen_model.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QWidget>

#include <functional>
#include <memory>

namespace ui {

class BranchSwitch;
class CashierSwitch;
class CounterModel;
class CounterPrompts;
class ShiftManager;

class CounterDesk : public QObject
{
    Q_OBJECT
public:
    using ReportPrinter = std::function<QCoro::Task<>(core::Shift)>;

    CounterDesk(QWidget &screen, PosScreenModel &model, CounterServices services,
            CounterModel &counter);
    ~CounterDesk() override;

    // The shift pill, the branch button and the cashier chip.
    void manageShift();
    void switchBranch();
    void switchCashier();

    ShiftManager &shift() const { return *_shift; }
    BranchSwitch &branchSwitch() const { return *_branch; }
    CashierSwitch &cashierSwitch() const { return *_cashier; }
    // Replaces how the closed shift's report is printed (the receipt printer's output path
    // by default).
    void setReportPrinter(ReportPrinter printer) { _printer = std::move(printer); }

private:
    QCoro::Task<> printReport(core::Shift shift);

    PosScreenModel &_model;
    CounterServices _services;
    std::unique_ptr<CounterPrompts> _prompts;
    ShiftManager *_shift;
    BranchSwitch *_branch;
    CashierSwitch *_cashier;
    ReportPrinter _printer;
};

} // namespace ui
