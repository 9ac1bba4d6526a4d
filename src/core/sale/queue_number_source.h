#pragma once

// Where the next queue number of the day comes from: the shop's repository in the program,
// a fake in tests. Asked for a sale's kitchen order that arrives without a number and for a
// table's first round.

#include <QCoro/QCoroTask>

#include <QString>

namespace core {

class QueueNumberSource
{
public:
    virtual ~QueueNumberSource() = default;
    virtual QCoro::Task<qint64> nextDailyQueueNo(QString shopId) = 0;
};

} // namespace core
