/*
 * Stores what a table orders as pending documents and changes single lines of them later. Saving
 * first settles the queue number from the table's open rounds, then a free document id, then which
 * pulled documents the new round replaces, and writes last. Editing puts each change behind the
 * previous one for the same round, reads the stored round when its turn comes and lets editItems
 * work out the new lines without touching the store. The turn bookkeeping is shared with the
 * running coroutines, so it outlives the TableRounds that started them.
 */
#include "core/tables/table_rounds.h"

#include "base/async/shared_outcome.h"
#include "base/error.h"
#include "base/json_reader.h"
#include "base/log.h"
#include "core/docstore/firebase_exception.h"
#include "core/docstore/firebase_firestore.h"
#include "core/docstore/state_error.h"
#include "core/docstore/write_batch.h"
#include "core/sale/order.h"
#include "core/tables/seat_timer_store.h"
#include "core/tables/table_bills.h"

#include <nlohmann/json.hpp>

#include <QScopeGuard>

#include <algorithm>
#include <optional>

namespace core {

namespace {

const QString pending = QStringLiteral("pending");

double numberOr(const base::Json &map, const char *key, double fallback)
{
    const auto it = map.find(key);
    return it != map.end() && it->is_number() ? it->get<double>() : fallback;
}

} // namespace

// Works on a copy of the lines and only reports what to write. Three pieces for 30000 with delta
// -1 have a unit price of 10000, so the line becomes two pieces for 20000. A step that brings the
// quantity to 0 or below drops the line just as Remove does.
ItemEdit editItems(const base::Json &items, int lineIndex, qint64 delta, LineEdit mode)
{
    ItemEdit out;
    base::Json lines = items.is_array() ? items : base::Json::array();
    // A line that is not an object also leaves the result Unchanged, as does a value that is not a
    // list.
    if (lineIndex < 0 || lineIndex >= int(lines.size()) || !lines[size_t(lineIndex)].is_object())
        return out;
    base::Json &line = lines[size_t(lineIndex)];
    const qint64 quantity = qint64(numberOr(line, "quantity", 1));
    const double total = numberOr(line, "totalPrice", 0);
    const double unit = total / double(quantity == 0 ? 1 : quantity);
    const qint64 next = mode == LineEdit::Remove ? 0 : quantity + delta;
    if (next > 0) {
        line["quantity"] = next;
        line["totalPrice"] = base::jReal(unit * double(next));
    } else {
        lines.erase(lines.begin() + lineIndex);
    }
    if (lines.empty()) {
        out.result = ItemEdit::Result::Delete;
        return out;
    }
    out.result = ItemEdit::Result::Update;
    // The total is summed afresh from all remaining lines, not adjusted by the difference; a line
    // without a numeric total adds 0.
    for (const base::Json &l : lines)
        out.total += l.is_object() ? numberOr(l, "totalPrice", 0) : 0.0;
    out.items = std::move(lines);
    return out;
}

// One turn per round: each edit waits for the outcome of the edit queued before it.
struct TableRounds::Turns
{
    // The ticket tells whether an entry still belongs to the edit that made it; `done` is what the
    // next edit of the round waits for.
    struct Tail
    {
        quint64 ticket = 0;
        base::SharedOutcome<> done;
    };
    QHash<QString, Tail> tails; // by round id: the last edit queued
    quint64 next = 1;
    int pending = 0;
};

TableRounds::TableRounds(QString shopId, QueueNumberSource *queues, base::Clock &clock)
    : _shopId(std::move(shopId))
    , _queues(queues)
    , _clock(clock)
    , _turns(std::make_shared<Turns>())
{ }

int TableRounds::pendingEdits() const
{
    return _turns->pending;
}

CollectionReference TableRounds::orders() const
{
    return FirebaseFirestore::instance()
            .collection(QStringLiteral("shops"))
            .doc(_shopId)
            .collection(QStringLiteral("orders"));
}

Query TableRounds::pendingOf(const QString &tableName) const
{
    return orders()
            .where(QStringLiteral("tableName"), {.isEqualTo = base::jsonText(tableName)})
            .where(QStringLiteral("status"), {.isEqualTo = base::jsonText(pending)});
}

Query TableRounds::allPending() const
{
    return orders().where(QStringLiteral("status"), {.isEqualTo = base::jsonText(pending)});
}

// The parameters are taken by value so that they live in the coroutine frame across every
// suspension. A failure while looking up the held queue number is logged and survived; a failure
// in any later step reaches the caller.
QCoro::Task<QString> TableRounds::saveRound(
        QString tableName, QList<CartItem> lines, RoundOptions options) const
{
    // Copied before the first suspension: this object may be gone when it resumes.
    const CollectionReference col = orders();
    const Query rounds = pendingOf(tableName);
    QueueNumberSource *queues = _queues;
    const QString shopId = _shopId;
    const qint64 nowMs = _clock.nowMs();

    qint64 queue = 0;
    try {
        const QuerySnapshot held = co_await rounds.get();
        for (const DocumentSnapshot &r : held.docs()) {
            // A round pulled into some cart is off the table, unless this round replaces it.
            if (isPulled(r.data())
                    && !std::any_of(options.replaces.cbegin(), options.replaces.cend(),
                            [&r](const TablePullMark &m) {
                                return base::jTextOnly(r.data(), kPulledByKey) == m.id;
                            }))
                continue;
            // Only numbers above 0 count, since 0 stands for "none found yet" in `queue`: rounds
            // with 0, 12 and 7 give 7.
            const qint64 q = qint64(numberOr(r.data(), "queueNumber", 0));
            if (q > 0 && (queue == 0 || q < queue))
                queue = q;
        }
    } catch (const std::exception &e) {
        // The table then takes a new number, as a table without rounds does.
        base::logLine(QStringLiteral("check table queue: ") + base::errorText(e));
    }
    if (queue == 0) {
        if (!queues)
            throw StateError(QStringLiteral("no queue numbers for a new table round"));
        queue = co_await queues->nextDailyQueueNo(shopId);
    }

    // Two rounds within one millisecond (an add-on right after a send) must not share an id:
    // the second would overwrite the first.
    qint64 idMs = nowMs;
    DocumentReference ref = col.doc(QStringLiteral("TBL-%1").arg(idMs));
    // Probes one id after another: if TBL-1000 and TBL-1001 exist, the round becomes TBL-1002.
    // Only the id moves on; the order keeps nowMs as its time.
    while ((co_await ref.get()).exists())
        ref = col.doc(QStringLiteral("TBL-%1").arg(++idMs));

    base::Money total;
    for (const CartItem &l : lines)
        total += l.totalPrice;
    Order round(ref.id(), options.cashierName, DateTime::fromMs(nowMs), lines,
            QStringLiteral("Pending"), total, base::Money(), total, queue);
    round.cashierId = options.cashierId;
    round.branchId = options.branchId;
    round.orderType = QStringLiteral("Dine-in");
    round.status = pending;
    round.tableName = tableName;
    base::Json data = round.toJson();
    data["kitchenStatus"] = "waiting";
    // What of the pulled bills is still marked as theirs, read before the batch is made.
    std::vector<DocumentReference> replaced;
    const CollectionReference clocks = SeatTimerStore(shopId).collection();
    for (const TablePullMark &pull : options.replaces) {
        std::vector<DocumentReference> refs;
        for (const QString &id : pull.roundIds)
            refs.push_back(col.doc(id));
        // A pull without a clock key has no seat clock to delete.
        if (!pull.clockKey.isEmpty())
            refs.push_back(clocks.doc(TableTimer::docId(pull.clockKey)));
        for (const DocumentReference &r : refs) {
            const DocumentSnapshot stored = co_await r.get();
            // A document that is gone, or whose mark is now another pull's, is left alone, because
            // it no longer belongs to the cart being saved.
            if (stored.exists() && base::jTextOnly(stored.data(), kPulledByKey) == pull.id)
                replaced.push_back(r);
        }
    }
    // Called after the last read, when the id is final, and before the write that makes listeners
    // see the round.
    if (options.beforeWrite)
        options.beforeWrite(ref.id());
    if (replaced.empty()) {
        co_await ref.set(std::move(data));
        co_return ref.id();
    }
    // The new round and the removals go into one batch, so a failed commit cannot leave just one
    // half applied.
    WriteBatch batch;
    batch.set(ref, std::move(data));
    for (const DocumentReference &r : replaced)
        batch.remove(r);
    co_await batch.commit();
    co_return ref.id();
}

QCoro::Task<> TableRounds::editItem(QString roundId, int lineIndex, qint64 delta, LineEdit mode)
{
    const std::shared_ptr<Turns> turns = _turns;
    const DocumentReference ref = orders().doc(roundId);

    // The earlier tail has to be fetched before this edit installs its own, or the edit would wait
    // for itself. There is no suspension between the two steps, so no other edit can slip in and
    // share the same predecessor.
    std::optional<base::SharedOutcome<>> before;
    if (const auto it = turns->tails.constFind(roundId); it != turns->tails.constEnd())
        before = it->done;
    const quint64 ticket = turns->next++;
    base::SharedOutcome<> mine;
    turns->tails.insert(roundId, Turns::Tail{ticket, mine});
    ++turns->pending;
    // The next edit of the round resumes from the event loop, never inside this frame's end.
    auto release = qScopeGuard([turns, roundId, ticket, mine]() mutable {
        // The guard runs on a throw as well, so a failed edit still lowers the count and frees the
        // next one.
        --turns->pending;
        const auto it = turns->tails.find(roundId);
        // Erases the entry only while this edit is still the last in the queue. With tickets 1 and
        // 2 on one round, edit 1 finds ticket 2 and leaves it; edit 2 finds its own and removes
        // it, so the map does not grow with finished rounds.
        if (it != turns->tails.end() && it->ticket == ticket)
            turns->tails.erase(it);
        mine.completeLater();
    });
    if (before)
        co_await *before;

    // Read only after the wait, so that the lines include what the previous edit wrote. That edit
    // may also have deleted the round, which ends here as notFound.
    const DocumentSnapshot stored = co_await ref.get();
    if (!stored.exists())
        throw FirebaseException::notFound(ref.segments());
    ItemEdit edit = editItems(roundItems(stored.data()), lineIndex, delta, mode);
    switch (edit.result) {
    case ItemEdit::Result::Unchanged:
        break;
    case ItemEdit::Result::Update: {
        base::Json fields = base::Json::object();
        // Only these three fields are sent; adding another here would overwrite what is stored for
        // it.
        fields["items"] = std::move(edit.items);
        fields["finalAmount"] = base::jReal(edit.total);
        fields["totalAmount"] = base::jReal(edit.total);
        co_await ref.update(std::move(fields));
        break;
    }
    case ItemEdit::Result::Delete:
        co_await ref.remove();
        break;
    }
}

} // namespace core
