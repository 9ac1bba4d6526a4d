/*
 * Turns table orders into stored rounds and changes them line by line. Saving settles the queue
 * number first, then a free id, then which pulled documents to delete, and writes last, so a
 * failure on the way leaves no round stored. Edits queue per round id: each waits for the one
 * before it, reads the round afresh and writes the result. Both coroutines copy what they need
 * before they first suspend and touch no member afterwards, since the object may be destroyed
 * meanwhile.
 */
#include "data/tables/table_rounds.h"

#include "base/async/shared_outcome.h"
#include "base/error.h"
#include "base/json_reader.h"
#include "base/log.h"
#include "core/docstore/firebase_exception.h"
#include "core/docstore/firebase_firestore.h"
#include "core/docstore/state_error.h"
#include "core/docstore/write_batch.h"
#include "core/tables/table_bills.h"
#include "data/tables/seat_timer_store.h"

#include <nlohmann/json.hpp>

#include <QScopeGuard>

#include <optional>

namespace data {

using core::CollectionReference;
using core::DocumentReference;
using core::DocumentSnapshot;
using core::Query;
using core::QuerySnapshot;

namespace {

const QString pendingStatus = QStringLiteral("pending");

} // namespace

// One turn per round: each edit waits for the outcome of the edit queued before it.
struct TableRounds::Turns
{
    struct Tail
    {
        quint64 ticket = 0;
        base::SharedOutcome<> done;
    };
    QHash<QString, Tail> tails; // by round id: the last edit queued
    quint64 next = 1;
    int pending = 0;
};

TableRounds::TableRounds(core::FirebaseFirestore &docs, QString shopId,
        core::QueueNumberSource *queues, base::Clock &clock)
    : _docs(docs)
    , _shopId(std::move(shopId))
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
    return ordersIn(_docs, _shopId);
}

Query TableRounds::pendingOf(const QString &tableName) const
{
    return pendingIn(_docs, _shopId, tableName);
}

Query TableRounds::allPending() const
{
    return allPendingIn(_docs, _shopId);
}

CollectionReference TableRounds::ordersIn(core::FirebaseFirestore &docs, const QString &shopId)
{
    return docs.collection(QStringLiteral("shops")).doc(shopId).collection(QStringLiteral("orders"));
}

Query TableRounds::pendingIn(
        core::FirebaseFirestore &docs, const QString &shopId, const QString &tableName)
{
    return ordersIn(docs, shopId)
            .where(QStringLiteral("tableName"), {.isEqualTo = base::jsonText(tableName)})
            .where(QStringLiteral("status"), {.isEqualTo = base::jsonText(pendingStatus)});
}

Query TableRounds::allPendingIn(core::FirebaseFirestore &docs, const QString &shopId)
{
    return ordersIn(docs, shopId)
            .where(QStringLiteral("status"), {.isEqualTo = base::jsonText(pendingStatus)});
}

QCoro::Task<QString> TableRounds::saveRound(
        QString tableName, QList<core::CartItem> lines, RoundOptions options) const
{
    // Copied before the first suspension: this object may be gone when it resumes.
    const CollectionReference col = orders();
    const Query rounds = pendingOf(tableName);
    const CollectionReference clocks = SeatTimerStore::collectionIn(_docs, _shopId);
    core::QueueNumberSource *queues = _queues;
    const QString shopId = _shopId;
    const qint64 nowMs = _clock.nowMs();

    qint64 queue = 0;
    try {
        const QuerySnapshot held = co_await rounds.get();
        std::vector<base::Json> stored;
        for (const DocumentSnapshot &r : held.docs())
            stored.push_back(r.data());
        queue = core::tableRoundQueue(stored, options.replaces);
    } catch (const std::exception &e) {
        // The table then takes a new number, as a table without rounds does.
        base::logLine(QStringLiteral("check table queue: ") + base::errorText(e));
    }
    // Zero means no number was found, or the lookup failed. A table that already has a number does
    // not reach the source, which is why saving without one can still succeed.
    if (queue == 0) {
        if (!queues)
            throw core::StateError(QStringLiteral("no queue numbers for a new table round"));
        queue = co_await queues->nextDailyQueueNo(shopId);
    }

    // Two rounds within one millisecond (an add-on right after a send) must not share an id:
    // the second would overwrite the first.
    qint64 idMs = nowMs;
    // With the clock at 5000 and TBL-5000 taken, TBL-5001 is tried next, and so on until a read
    // finds nothing.
    DocumentReference ref = col.doc(QStringLiteral("TBL-%1").arg(idMs));
    while ((co_await ref.get()).exists())
        ref = col.doc(QStringLiteral("TBL-%1").arg(++idMs));

    // Built after the search because it carries the final id; nowMs stays the time of the call
    // even when the id had to move on.
    base::Json data = core::tableRoundData(ref.id(), tableName, lines, options, nowMs, queue);
    // What of the pulled bills is still marked as theirs, read before the batch is made.
    std::vector<DocumentReference> replaced;
    for (const core::TablePullMark &pull : options.replaces) {
        std::vector<DocumentReference> refs;
        for (const QString &id : pull.roundIds)
            refs.push_back(col.doc(id));
        if (!pull.clockKey.isEmpty())
            refs.push_back(clocks.doc(core::TableTimer::docId(pull.clockKey)));
        for (const DocumentReference &r : refs) {
            const DocumentSnapshot stored = co_await r.get();
            // A document that is gone or no longer carries this pull's mark is left out of the
            // batch, so a round given back in the meantime survives the save.
            if (stored.exists() && base::jTextOnly(stored.data(), core::kPulledByKey) == pull.id)
                replaced.push_back(r);
        }
    }
    // Runs after the last read, so that once the id is announced only the write itself is left to
    // fail.
    if (options.beforeWrite)
        options.beforeWrite(ref.id());
    if (replaced.empty()) {
        co_await ref.set(std::move(data));
        co_return ref.id();
    }
    core::WriteBatch batch;
    batch.set(ref, std::move(data));
    for (const DocumentReference &r : replaced)
        batch.remove(r);
    co_await batch.commit();
    co_return ref.id();
}

QCoro::Task<> TableRounds::editItem(
        QString roundId, int lineIndex, qint64 delta, QString currency, core::LineEdit mode)
{
    const std::shared_ptr<Turns> turns = _turns;
    const DocumentReference ref = orders().doc(roundId);

    // Looked up before this edit enters the map, or it would wait for itself. No suspension lies
    // between lookup and insert, so on the one thread two edits cannot pick the same predecessor.
    std::optional<base::SharedOutcome<>> before;
    if (const auto it = turns->tails.constFind(roundId); it != turns->tails.constEnd())
        before = it->done;
    const quint64 ticket = turns->next++;
    base::SharedOutcome<> mine;
    turns->tails.insert(roundId, Turns::Tail{ticket, mine});
    ++turns->pending;
    // The next edit of the round resumes from the event loop, never inside this frame's end.
    auto release = qScopeGuard([turns, roundId, ticket, mine]() mutable {
        // Runs on a throw too, and the outcome is completed, not failed, so an edit that fails
        // neither blocks nor fails the ones behind it.
        --turns->pending;
        const auto it = turns->tails.find(roundId);
        // Say edits A and B of a round hold tickets 1 and 2. When A ends, the tail holds 2 and
        // stays, so a third edit waits for B; when B ends, the tickets match and the entry goes,
        // which keeps the map from growing.
        if (it != turns->tails.end() && it->ticket == ticket)
            turns->tails.erase(it);
        mine.completeLater();
    });
    if (before)
        co_await *before;

    // Read after the wait: a copy taken earlier would lack the previous edit's change, and two
    // steps of +1 on a quantity of 2 would end at 3 instead of 4.
    const DocumentSnapshot stored = co_await ref.get();
    if (!stored.exists())
        throw core::FirebaseException::notFound(ref.segments());
    core::ItemEdit edit =
            core::editItems(core::roundItems(stored.data()), lineIndex, delta, currency, mode);
    switch (edit.result) {
    // Nothing is written, and the guard still passes the turn on.
    case core::ItemEdit::Result::Unchanged:
        break;
    case core::ItemEdit::Result::Update: {
        base::Json fields = base::Json::object();
        fields["items"] = std::move(edit.items);
        fields["finalAmount"] = base::jReal(edit.total.toDouble());
        fields["totalAmount"] = base::jReal(edit.total.toDouble());
        co_await ref.update(std::move(fields));
        break;
    }
    case core::ItemEdit::Result::Delete:
        co_await ref.remove();
        break;
    }
}

} // namespace data
