#pragma once

// The stored rounds of a shop's tables (core/tables/round_rules.h says what a round is): saves
// new rounds, reads a table's rounds and changes the lines of a stored round, in the
// collection shops/<id>/orders.
//
// Invariants:
//  1. A round is saved with id "TBL-" + epoch ms (the next free millisecond when taken) and
//     the document core::tableRoundData makes, with the table's queue number among its pending
//     rounds (core::tableRoundQueue), else the next queue number of the day, so every round of
//     a table prints and is called under one number.
//  2. Edits of one round run one after another, each computed from the round as stored when
//     it runs, not as a screen last showed it: two quick taps on plus both count, and an edit
//     never writes back lines another edit or device has just changed.
//  3. An edit writes the round's whole list of lines and both totals; every other field
//     (a discount among them) stays as stored. Removing the last line deletes the round.
//
// Writes go through the document facade it was handed (borrowed; local first, queued for the
// server). UI thread.

#include "base/clock.h"
#include "core/docstore/collection_reference.h"
#include "core/docstore/query/query.h"
#include "core/sale/cart_item.h"
#include "core/sale/queue_number_source.h"
#include "core/sale/table_pull_mark.h"
#include "core/tables/round_rules.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace core {
class FirebaseFirestore;
}

namespace data {

// Who saves a round and what hears of it first.
struct RoundOptions : core::RoundAuthor
{
    // Told the new round's id just before it is written, so the saver's own listeners know it
    // as theirs when it appears.
    std::function<void(const QString &id)> beforeWrite;
    // Bills pulled into the cart this round is made of: their rounds and clocks still marked
    // by these pulls are deleted in the same batch as the round is written, so the lines are
    // never on the table twice (or nowhere).
    core::TablePullMarks replaces;
};

class TableRounds
{
public:
    // `queues` (borrowed) is needed only to save rounds; editing works without one.
    TableRounds(core::FirebaseFirestore &docs, QString shopId, core::QueueNumberSource *queues,
            base::Clock &clock);
    TableRounds(const TableRounds &) = delete;
    TableRounds &operator=(const TableRounds &) = delete;

    core::CollectionReference orders() const;
    // A table's rounds (in ascending document id, the query's default order).
    core::Query pendingOf(const QString &tableName) const;
    // Every pending order of the shop.
    core::Query allPending() const;
    // The same of the shop `shopId`, for reads and batches that write no round.
    static core::CollectionReference ordersIn(core::FirebaseFirestore &docs, const QString &shopId);
    static core::Query pendingIn(
            core::FirebaseFirestore &docs, const QString &shopId, const QString &tableName);
    static core::Query allPendingIn(core::FirebaseFirestore &docs, const QString &shopId);

    // Saves `lines` as a new round of the table (invariant 1); gives its id. StateError
    // without a queue number source when the table has no queue yet.
    QCoro::Task<QString> saveRound(
            QString tableName, QList<core::CartItem> lines, RoundOptions options = {}) const;
    // Queues an edit of one stored line (invariants 2, 3); completes once written. Throws
    // FirebaseException::notFound when the round is gone by the time the edit runs.
    // `currency` is the shop's base currency, of the round's amounts.
    QCoro::Task<> editItem(QString roundId, int lineIndex, qint64 delta, QString currency,
            core::LineEdit mode = core::LineEdit::Step);
    // Edits waiting or running, over all rounds.
    int pendingEdits() const;

    const QString &shopId() const { return _shopId; }

private:
    struct Turns;

    core::FirebaseFirestore &_docs;
    QString _shopId;
    core::QueueNumberSource *_queues;
    base::Clock &_clock;
    // Shared with running edits, which may outlive this object.
    std::shared_ptr<Turns> _turns;
};

} // namespace data
