#pragma once

// Moving the open shift to another active branch in the middle of the shift. The cart, the
// held bill being paid and the shift's totals stay as they are; only the shift's branchId
// changes, at once for this counter and, once synchronised, for the shop's other devices.
// Sales already recorded keep their branch. What the cashier sees and answers goes through
// BranchPrompts. Owned by the counter screen; event-loop thread.

#include "core/counter/local_doc.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QString>

#include <optional>

namespace core {
class Perms;
}

namespace data {
class PosRepository;
}

namespace ui {

class ShiftManager;

class BranchPrompts
{
public:
    virtual ~BranchPrompts() = default;
    // The choice among the active branches, starting on `current` when it is one of them;
    // none when cancelled or nothing was chosen.
    virtual QCoro::Task<std::optional<QString>> askBranch(
            core::LocalSnap branches, std::optional<QString> current) = 0;
    // The "ບໍ່ມີສາຂາທີ່ເປີດໃຊ້ງານ" dialog, with "ຈັດການສາຂາ" when `offerManage`; true when it
    // was chosen.
    virtual QCoro::Task<bool> askNoActiveBranch(bool offerManage) = 0;
    virtual void openBranchManagement() = 0;
    virtual void showSwitched() = 0;
};

// The shop's branches whose isActive is exactly true, in the store's order.
core::LocalSnap activeBranches(data::PosRepository &repo);

class BranchSwitch : public QObject
{
    Q_OBJECT
public:
    // Managing branches is offered as `perms` allows when it is asked.
    BranchSwitch(data::PosRepository &repo, ShiftManager &shift, const core::Perms &perms,
            BranchPrompts &prompts, QObject *parent = nullptr);

    // The top bar's "ສາຂາ" button (shown only with an open shift); completes when the switch
    // was done, cancelled or refused.
    QCoro::Task<> switchBranchMidShift();

private:
    data::PosRepository &_repo;
    const core::Perms &_perms;
    ShiftManager &_shift;
    BranchPrompts &_prompts;
    bool _busy = false;
};

} // namespace ui
