#pragma once

// The rounds of a shop's tables: each send of the counter's cart to a spot, and each add-on
// of the detail sheet, is one pending order (a round) of the table name "Table <key>". This
// saves new rounds, reads a table's rounds and changes the lines of a stored round.
//
// Invariants:
//  1. A round is saved with id "TBL-" + epoch ms (the next free millisecond when taken),
//     status "pending", payment "Pending", order type "Dine-in", kitchen status "waiting",
//     both totals the sum of its lines, and the table's smallest positive queue number among
//     its pending rounds not pulled into a cart (those it replaces count), else the next
//     queue number of the day, so every round of a table prints and is called under one
//     number.
//  2. Edits of one round run one after another, each computed from the round as stored when
//     it runs, not as a screen last showed it: two quick taps on plus both count, and an edit
//     never writes back lines another edit or device has just changed.
//  3. An edit writes the round's whole list of lines and both totals; every other field
//     (a discount among them) stays as stored. Removing the last line deletes the round.
//
// Writes go through the document facade (local first, queued for the server). UI thread.

#include "base/clock.h"
#include "base/json.h"
#include "core/docstore/collection_reference.h"
#include "core/docstore/query.h"
#include "core/sale/cart_item.h"
#include "core/sale/queue_number_source.h"
#include "core/sale/table_pull_mark.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace core {

// Who saves a round and what hears of it first.
struct RoundOptions
{
    QString cashierName;
    QString cashierId;
    std::optional<QString> branchId; // the open shift's
    // Told the new round's id just before it is written, so the saver's own listeners know it
    // as theirs when it appears.
    std::function<void(const QString &id)> beforeWrite;
    // Bills pulled into the cart this round is made of: their rounds and clocks still marked
    // by these pulls are deleted in the same batch as the round is written, so the lines are
    // never on the table twice (or nowhere).
    TablePullMarks replaces;
};

enum class LineEdit { Step, Remove };

// The result of changing one line of a round's stored lines.
struct ItemEdit
{
    enum class Result { Unchanged, Update, Delete };
    Result result = Result::Unchanged;
    base::Json items = base::Json::array(); // the new lines (Update)
    double total = 0; // the sum of their totalPrice (Update)
};

// Changes line `lineIndex` of `items` by `delta` (or removes it with LineEdit::Remove). The
// unit price is totalPrice / quantity, a quantity of 0 dividing by 1; a missing quantity is 1
// and a missing total 0. The other fields of every line are kept. An index outside the list
// changes nothing.
ItemEdit editItems(
        const base::Json &items, int lineIndex, qint64 delta, LineEdit mode = LineEdit::Step);

class TableRounds
{
public:
    // `queues` (borrowed) is needed only to save rounds; editing works without one.
    explicit TableRounds(QString shopId, QueueNumberSource *queues = nullptr,
            base::Clock &clock = base::Clock::system());
    TableRounds(const TableRounds &) = delete;
    TableRounds &operator=(const TableRounds &) = delete;

    CollectionReference orders() const;
    // A table's rounds (in ascending document id, the query's default order).
    Query pendingOf(const QString &tableName) const;
    // Every pending order of the shop.
    Query allPending() const;

    // Saves `lines` as a new round of the table (invariant 1); gives its id. StateError
    // without a queue number source when the table has no queue yet.
    QCoro::Task<QString> saveRound(
            QString tableName, QList<CartItem> lines, RoundOptions options = {}) const;
    // Queues an edit of one stored line (invariants 2, 3); completes once written. Throws
    // FirebaseException::notFound when the round is gone by the time the edit runs.
    QCoro::Task<> editItem(
            QString roundId, int lineIndex, qint64 delta, LineEdit mode = LineEdit::Step);
    // Edits waiting or running, over all rounds.
    int pendingEdits() const;

    const QString &shopId() const { return _shopId; }

private:
    struct Turns;

    QString _shopId;
    QueueNumberSource *_queues;
    base::Clock &_clock;
    // Shared with running edits, which may outlive this object.
    std::shared_ptr<Turns> _turns;
};

} // namespace core
