#pragma once

// Queue numbers for kitchen orders that arrive without one (a counter sale printed
// automatically on the kitchen display). The number of the day is one more than the highest
// number among today's orders in the store, so two orders that both ask before either has
// written its number back would get the same one. The numbers are therefore handed out one
// after another: each order reads the next number and writes it to its document before the
// next order reads. Owned by the kitchen monitor's model; event-loop thread.

#include "base/async/shared_outcome.h"
#include "base/json.h"
#include "core/sale/queue_number_source.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <functional>
#include <memory>

namespace core {

class OrderQueue
{
public:
    // Writes the number given to the order back to where the order is stored.
    using WriteBack = std::function<QCoro::Task<>(qint64 number)>;

    explicit OrderQueue(std::shared_ptr<QueueNumberSource> source)
        : _source(std::move(source))
    { }

    // The order map with a queue number: unchanged when its `queueNumber` is 1 or more (a
    // `queueNumber` that is no number is a DecodeError); else with the next number of the day,
    // written back through `writeBack` first. A failed write is logged ("ensureOrderQueue
    // writeback: ") and the number is still given; a number below 1 leaves the map unchanged.
    QCoro::Task<base::Json> ensureOrderQueue(WriteBack writeBack, base::Json order,
            QString shopId);

private:
    std::shared_ptr<QueueNumberSource> _source; // shared with prints still running
    // Done when the latest caller has written its number (or given up).
    base::SharedOutcome<> _tail = completedOutcome();

    static base::SharedOutcome<> completedOutcome();
};

} // namespace core
