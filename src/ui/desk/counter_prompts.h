#pragma once

// The counter's dialogs for its shift, branch and cashier flows: the shop's shared alerts,
// the float and count dialogs, the branch choice, the "ໃຜກຳລັງຂາຍ?" sheet, the PIN pad, the
// message bars and the pass-through toast. Every dialog opens over the root window of the
// counter screen it was made for. Keys: branchSwitchDialog, branchSwitchList,
// branchSwitchCancel, branchSwitchConfirm, cashierSheet, cashierRow-<uid> (with
// cashierAvatar, cashierName, cashierRole, cashierMark inside), passThroughToast.
// Owned by the counter screen; event-loop thread.

#include "ui/backoffice/branch_switch.h"
#include "ui/desk/cashier_sheet.h"
#include "ui/backoffice/shift_manager.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace base {
class Clock;
class Prefs;
} // namespace base

namespace core {
class ShopFinance;
}

namespace data {
class PosRepository;
}

namespace ui {

// The short message over the screen that lets touches through: a green box with white bold
// text, 24 px in from the left and right and 96 px above the bottom of the screen's window,
// gone after 1800 ms on `clock`. Nothing without a window.
void passThroughToast(QWidget *screen, base::Clock &clock, const QString &text);

class CounterPrompts : public ShiftPrompts, public BranchPrompts, public CashierPrompts
{
public:
    struct Services
    {
        data::PosRepository &repo;
        base::Prefs &prefs;
        base::Clock &clock;
        const core::ShopFinance &finance; // the shop's base currency
        // Opens the branch management page, when the program has one.
        std::function<void()> openBranches;
    };

    CounterPrompts(QWidget *screen, Services services);

    // ShiftPrompts
    void showNoCloseRight() override;
    QCoro::Task<std::optional<OpenShiftInput>> askOpenShift() override;
    void showShiftAlreadyOpen() override;
    void showError(const QString &title, const QString &error) override;
    QCoro::Task<std::optional<CloseShiftCount>> askCloseShift(CloseShiftSummary summary) override;
    void showBar(const QString &text, Bar bar, int durationMs) override;

    // BranchPrompts
    QCoro::Task<std::optional<QString>> askBranch(
            core::LocalSnap branches, std::optional<QString> current) override;
    QCoro::Task<bool> askNoActiveBranch(bool offerManage) override;
    void openBranchManagement() override;
    void showSwitched() override;

    // CashierPrompts
    QCoro::Task<std::optional<QString>> chooseCashier(QList<CashierRow> rows) override;
    QCoro::Task<bool> askPin(QString name, std::function<bool(const QString &)> check) override;
    void passThroughToast(const QString &text) override;

private:
    QPointer<QWidget> _screen;
    Services _s;
};

} // namespace ui
