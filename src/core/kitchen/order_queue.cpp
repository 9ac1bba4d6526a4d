#include "core/kitchen/order_queue.h"

#include "base/error.h"
#include "base/log.h"
#include "core/common/field_reader.h"

#include <QScopeGuard>

namespace core {

base::SharedOutcome<> OrderQueue::completedOutcome()
{
    base::SharedOutcome<> done;
    done.complete();
    return done;
}

QCoro::Task<base::Json> OrderQueue::ensureOrderQueue(WriteBack writeBack, base::Json order,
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
        auto writing = writeBack(next);
        co_await writing;
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("ensureOrderQueue writeback: ") + base::errorText(e));
    }
    base::Json out = std::move(order);
    out["queueNumber"] = next;
    co_return out;
}

} // namespace core
