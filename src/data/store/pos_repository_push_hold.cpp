// Holding push requests while writes share one open transaction, and running such writes.

#include "data/audit/audit_log.h"
#include "data/store/pos_repository.h"
#include "data/store/pos_repository_shared.h"
#include "local_core/store/orders_store.h"

#include <utility>

namespace data {

PosRepository::PushHold::PushHold(PosRepository &repo)
    : _repo(repo)
{
    ++_repo._shared.pushHolds;
}

PosRepository::PushHold::~PushHold()
{
    Shared &shared = _repo._shared;
    if (--shared.pushHolds > 0)
        return;
    if (std::exchange(shared.pendingStale, false)) {
        // The count is of the whole store: one read serves every repository.
        const qint64 count = shared.store->orders().unsyncedOrders();
        for (const auto &[id, repo] : shared.repos)
            repo->setPending(count);
    }
    if (!shared.heldPushRequester)
        return;
    // Asked for after the transaction ended: the push sees only what was committed.
    std::exchange(shared.heldPushRequester, nullptr)->requestPush();
}

void PosRepository::atomically(const std::function<void()> &fn)
{
    // No push may start before the transaction ends: it would take jobs a rollback removes.
    // The count of pending orders is read when the hold ends, after a commit or a rollback.
    const PushHold hold(*this);
    // The audit entries of the change join it: a rollback drops them.
    AuditLog::Hold audit(_shared.audit);
    _shared.store->atomically(fn);
    audit.keep();
}

} // namespace data
