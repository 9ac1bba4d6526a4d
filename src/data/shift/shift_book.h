#pragma once

// The shop's shifts in its store: the collection "shifts" (one document per shift) and the
// shift lock "meta"/"shift_lock", which names the open shift while one is open. Every device
// watches both. Borrows the repository, which must outlive it; event-loop thread.
//
// Invariants:
//  1. Closing writes the shift's closing fields and frees the lock in one transaction, so no
//     device sees a closed shift still holding the lock, or the lock freed while the shift
//     stays open.
//  2. The closing figures are counted from the store inside that transaction, not taken from
//     what the close dialog showed: a sale booked on another path while the cash was being
//     counted is in the shift it was booked in. A shift the store holds closed already is not
//     closed again.

#include "base/json.h"
#include "base/money.h"
#include "core/money/money_map.h"
#include "data/shift/shift_totals.h"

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
    struct Close
    {
        QString shiftId;
        qint64 openMs = 0;
        base::Money startCash;
        base::Money counted; // the cash counted in the drawer
        core::MoneyMap countedForeign; // empty when no foreign cash was counted
        QString closedBy;
        base::Json closeTime; // the stored timestamp value
        QString currency; // the shop's base currency
        // What the counter holds in memory, used when the store's records cannot be read.
        std::optional<ShiftTotals> fallback;
    };
    struct Closed
    {
        ShiftTotals totals;
        base::Money expected;
        base::Money difference; // counted - expected
        bool fromMemory = false; // the fallback was used
    };
    static inline const QString kClosedAlready = QStringLiteral("ກະນີ້ປິດແລ້ວ");

    // Closes the shift: counts its totals from the store (invariant 2; the fallback when a
    // record cannot be read, else the failure), merges the closing fields (closeTime, endCash,
    // expectedCash, cashExpenses, depositCash when not 0, cashDifference, totalExpenses,
    // foreignCash, countedForeign when counted, isOpen false, closedBy) into the shift, brings
    // `cashSales` and `totalSales` to the count by an increment each (other paths raise them
    // by increments too), and clears the lock's `openShiftId`, together (invariant 1); a
    // failure leaves both as they were. `debtCash` stays as the payments' increments made it.
    // A shift stored with isOpen false: base::Error kClosedAlready, nothing written.
    Closed close(const Close &close) const;
    // The id of the shift the store holds open (isOpen exactly true), none when none is.
    std::optional<QString> openShiftId() const;
    // Merges the branch (null when none) into shift `shiftId`.
    void setBranch(const QString &shiftId, const std::optional<QString> &branchId) const;

private:
    PosRepository *_repo;
};

} // namespace data
