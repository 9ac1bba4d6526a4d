// Holding push requests while writes share one open transaction.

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

} // namespace data
