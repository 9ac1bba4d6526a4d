// Holding push requests while writes share one open transaction, and running such writes.

#include "data/store/pos_repository.h"
#include "data/store/pos_repository_shared.h"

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
    if (--shared.pushHolds > 0 || !shared.heldPushRequester)
        return;
    // Asked for after the transaction ended: the push sees only what was committed.
    std::exchange(shared.heldPushRequester, nullptr)->requestPush();
}

void PosRepository::atomically(const std::function<void()> &fn)
{
    // No push may start before the transaction ends: it would take jobs a rollback removes.
    const PushHold hold(*this);
    try {
        _shared.store->atomically(fn);
    } catch (...) {
        // Writes before the failing one counted their orders as pending; count again now
        // that the rollback took them back, in every shop the writes may have touched.
        for (const auto &[id, repo] : _shared.repos)
            repo->refreshPending();
        throw;
    }
}

} // namespace data
