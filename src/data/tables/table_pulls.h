#pragma once

// The store's side of a table's bill pulled into a cart (core::TablePullMark): the rounds and
// the seat clock the pull marked stay stored until what takes the bill over deletes them, and
// come back to the table when it does not.
//
// Invariants:
//  1. Only what still carries a pull's own mark is deleted or given back: a round another
//     device changed or removed since, or a clock started afresh on the spot, is left alone.
//  2. settle() writes inside the caller's transaction (the sale booking, the held bill's
//     save), so the bill leaves its table exactly when the record that now holds it is stored.
//  3. A mark names the store's device and the run of the program; a run gives back at its
//     start what the device's earlier runs left marked, since a cart lives no longer than its
//     run. Marks of other devices are never touched.
//
// Borrows the repository of the shop; event-loop thread.

#include "core/sale/table_pull_mark.h"

#include <QString>

namespace data {

class PosRepository;

class TablePulls
{
public:
    explicit TablePulls(PosRepository &repo);

    // The owner part of this run's marks: the store's device id, "/", the run's id.
    QString owner() const;

    // Deletes the rounds and clocks still marked by the pulls (invariants 1, 2); writes
    // nothing for the others.
    void settle(const core::TablePullMarks &pulls);
    // Takes the marks off again, in one transaction (invariant 1). Gives how many rounds came
    // back.
    int giveBack(const core::TablePullMarks &pulls);
    // Gives back, in one transaction, every round and clock of the shop marked by an earlier
    // run of this device (invariant 3); gives how many rounds came back.
    int giveBackEarlierRuns();

private:
    PosRepository &_repo;
};

} // namespace data
