#pragma once

// The customer displays' documents in the shop's store, the collection "displays": what a
// counter shows its customers (one document per display key, replaced whole on each push,
// read by the display devices) and the idle promotion's settings ("displays"/"config",
// replaced whole on save). Borrows the repository, which must outlive it; event-loop thread.

#include "base/json.h"

#include <QString>

namespace data {

class PosRepository;

class DisplayBoard
{
public:
    explicit DisplayBoard(PosRepository &repo)
        : _repo(&repo)
    {
    }

    // The display `key` shows exactly `doc` (the document is replaced).
    void push(const QString &key, const base::Json &doc) const;
    // The idle promotion's settings become exactly `doc`.
    void saveIdlePromo(const base::Json &doc) const;

private:
    PosRepository *_repo;
};

} // namespace data
