#pragma once

// The seam between the repositories and whatever pushes their shared outbox to the shop's
// server. Every write of a repository asks for a push and never waits for it; without an
// installed driver (no server configured yet) nothing is pushed and the jobs wait in the
// outbox. One driver serves every repository of the store; it runs on the event loop.

#include <QCoro/QCoroTask>

namespace data {

class PosRepository;

class RepoSyncDriver
{
public:
    virtual ~RepoSyncDriver() = default;

    // Pushes the outbox, or joins the push already running; completes when that push has
    // ended. Never throws: a failure is the requester's `lastError`, and the jobs stay
    // queued for the next push.
    virtual QCoro::Task<> syncNow(PosRepository &requester) = 0;
};

} // namespace data
