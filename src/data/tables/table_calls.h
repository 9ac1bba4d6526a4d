#pragma once

// The guests' calls from the tables' menus, the collection "calls": a call stays "new" until
// a counter acknowledges it, which every device then sees. Borrows the repository, which must
// outlive it; event-loop thread.

#include <QString>

namespace data {

class PosRepository;

class TableCalls
{
public:
    explicit TableCalls(PosRepository &repo)
        : _repo(&repo)
    {
    }

    // The call is done on every device (its `status` becomes "done", the rest stays).
    void acknowledge(const QString &callId) const;

private:
    PosRepository *_repo;
};

} // namespace data
