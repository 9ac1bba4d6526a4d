#pragma once

// The writes and reads that change a table as a whole: marking its rounds and clock pulled
// into a cart (core::TablePullMark; the sale that pays them deletes them), relocating its
// rounds to another table name with the clock, and the reads of the shop's pending orders and
// a table's open rounds (core/tables/table_settle.h holds what is made of them).
//
// Invariants:
//  1. Marking and relocating are each one all-or-nothing batch: a failure leaves every round
//     and the clock as they were, so a pulled bill is never half on its table, and a move
//     never leaves a table half moved or its clock behind. Pulled rounds are no table's open
//     rounds here (roundsOf).
//  2. A relocation changes only the rounds' `tableName` and where the clock is; it creates,
//     deletes and reprices nothing.
// Goes through the document facade it was handed (borrowed). UI thread.

#include "base/json.h"
#include "core/docstore/document_snapshot.h"
#include "core/sale/table_pull_mark.h"
#include "core/tables/table_timer.h"

#include <QCoro/QCoroTask>

#include <QString>
#include <QStringList>

#include <vector>

namespace core {
class FirebaseFirestore;
}

namespace data {

class TableSettlement
{
public:
    TableSettlement(core::FirebaseFirestore &docs, QString shopId);

    // The shop's pending orders, at most `limit`.
    QCoro::Task<std::vector<base::Json>> pendingOrders(int limit = 300) const;
    // The pending rounds of a table as stored now, pulled ones left out.
    QCoro::Task<std::vector<core::DocumentSnapshot>> roundsOf(QString tableName) const;
    // Writes `markId` as the pull's mark on the rounds and, `withClock`, on the spot's clock,
    // in one batch (invariant 1); completes once written, else throws with nothing changed
    // (a round or the clock gone meanwhile among the causes).
    QCoro::Task<core::TablePullMark> markPulled(
            QStringList roundIds, QString key, bool withClock, QString markId) const;
    // Relabels the rounds to `tableName` and carries the clock of `fromKey` to that name's
    // key (core::carriedClock over `timers`), all in one batch (invariants 1, 2). Gives
    // whether the clock moved.
    QCoro::Task<bool> relocate(QStringList roundIds, QString tableName, QString fromKey,
            core::SeatTimers timers) const;

private:
    core::FirebaseFirestore &_docs;
    QString _shopId;
};

} // namespace data
