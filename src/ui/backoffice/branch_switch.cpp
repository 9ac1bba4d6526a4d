/*
 * Asks the cashier for another active branch and writes the choice to the open shift.
 * switchBranchMidShift takes its choices from activeBranches, a copy of the stored branch
 * documents, puts the question through BranchPrompts and hands the answer to ShiftManager. Both
 * questions suspend the coroutine, so it checks afterwards that this object still exists and,
 * before writing, that the shift is still open.
 */
#include "ui/backoffice/branch_switch.h"

#include "core/shop/branch.h"

#include "core/common/field_reader.h"
#include "core/staff/perms.h"
#include "data/store/pos_repository.h"
#include "ui/backoffice/shift_manager.h"

#include <QPointer>
#include <QScopeGuard>

namespace ui {

core::LocalSnap activeBranches(data::PosRepository &repo)
{
    core::LocalSnap out;
    for (const base::Json &doc : repo.documents().docs(QStringLiteral("branches"))) {
        // Read as the branch screen reads it: a branch without isActive is active.
        if (!core::Branch::fromDoc(core::FieldReader(doc).anyText("id"), doc).isActive)
            continue;
        core::LocalDoc d;
        d.id = core::FieldReader(doc).anyText("id");
        d.fields = doc;
        // The id is carried by d.id; left in the fields as well it would be held twice.
        d.fields.erase("id");
        out.push_back(std::move(d));
    }
    return out;
}

BranchSwitch::BranchSwitch(data::PosRepository &repo, ShiftManager &shift, const core::Perms &perms,
        BranchPrompts &prompts, QObject *parent)
    : QObject(parent)
    , _repo(repo)
    , _perms(perms)
    , _shift(shift)
    , _prompts(prompts)
{ }

QCoro::Task<> BranchSwitch::switchBranchMidShift()
{
    if (_busy || !_shift.isOpen())
        co_return;
    _busy = true;
    QPointer self(this);
    // Runs on every way out, also when a prompt throws; the QPointer keeps it from writing to a
    // BranchSwitch destroyed while a prompt was open.
    auto done = qScopeGuard([self] {
        if (self)
            self->_busy = false;
    });
    const core::LocalSnap branches = activeBranches(_repo);
    if (branches.empty()) {
        // Tasks are made before they are awaited: GCC 12 destroys the temporaries of a co_await
        // expression (a by-value argument among them) twice.
        const bool offer = _perms.can(QStringLiteral("branch.switch"));
        const bool manage = co_await _prompts.askNoActiveBranch(offer);
        if (self && manage)
            _prompts.openBranchManagement();
        co_return;
    }
    std::optional<QString> current = _shift.currentShift()->branchId;
    bool listed = false;
    for (const core::LocalDoc &b : branches)
        listed = listed || (current && b.id == *current);
    // A shift whose branch has been deactivated or removed since starts the question without a
    // current branch.
    if (!listed)
        current.reset();
    auto asking = _prompts.askBranch(branches, current);
    const std::optional<QString> chosen = co_await std::move(asking);
    if (!self || !chosen || !_shift.isOpen())
        co_return;
    if (_shift.currentShift()->branchId == chosen)
        co_return; // the same branch: nothing written, nothing shown
    _shift.setBranch(chosen);
    _prompts.showSwitched();
}

} // namespace ui

#include "moc_branch_switch.cpp"
