#include "core/kitchen/order_queue.h"

#include "base/error.h"
#include "base/log.h"
#include "core/common/field_reader.h"

#include <QScopeGuard>

namespace core {

namespace {

// Built outside the coroutine: GCC 12 mishandles braced JSON temporaries in a coroutine frame.
base::Json queueField(qint64 number)
{
    base::Json fields = base::Json::object();
    fields["queueNumber"] = number;
    return fields;
}

} // namespace

base::SharedOutcome<> OrderQueue::completedOutcome()
{
    base::SharedOutcome<> done;
    done.complete();
    return done;
}

QCoro::Task<base::Json> OrderQueue::ensureOrderQueue(DocumentReference ref, base::Json order,
        QString shopId)
{
    const qint64 given = FieldReader(order).truncated("queueNumber", 0);
    if (given >= 1)
        co_return order;

    // Wait for the order before this one to have written its number.
    base::SharedOutcome<> previous = _tail;
    base::SharedOutcome<> mine;
    _tail = mine;
    // From the event loop, so the next order never runs inside this frame's destruction.
    auto release = qScopeGuard([mine]() mutable { mine.completeLater(); });
    co_await previous;

    const qint64 next = co_await _source->nextDailyQueueNo(shopId);
    if (next <= 0)
        co_return order;
    try {
        co_await ref.update(queueField(next));
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("ensureOrderQueue writeback: ") + base::errorText(e));
    }
    base::Json out = std::move(order);
    out["queueNumber"] = next;
    co_return out;
}

} // namespace core
