#pragma once

// The shop's shifts in its store: the collection "shifts" (one document per shift) and the
// shift lock "meta"/"shift_lock", which names the open shift while one is open. Every device
// watches both. Borrows the repository, which must outlive it; event-loop thread.
//
// Invariant: closing writes the shift's closing fields and frees the lock in one transaction,
// so no device sees a closed shift still holding the lock, or the lock freed while the shift
// stays open.

#include "base/json.h"

#include <QString>

#include <optional>

namespace data {

class PosRepository;

class ShiftBook
{
public:
    explicit ShiftBook(PosRepository &repo)
        : _repo(&repo)
    {
    }

    // Stores `shift` (its opening fields) as a new shift document; gives its id.
    QString open(const base::Json &shift) const;
    // Merges the closing `fields` into shift `shiftId` and clears the lock's `openShiftId`,
    // together (the invariant); a failure leaves both as they were.
    void close(const QString &shiftId, const base::Json &fields) const;
    // The id of the shift the store holds open (isOpen exactly true), none when none is.
    std::optional<QString> openShiftId() const;
    // Merges the branch (null when none) into shift `shiftId`.
    void setBranch(const QString &shiftId, const std::optional<QString> &branchId) const;

private:
    PosRepository *_repo;
};

} // namespace data
