#pragma once

// A live count of one shop's orders awaiting payment (payment method "Pending"), at most 50:
// countChanged fires with the current count on every result of the query, the first one
// included. Dropping the watch drops the query.

#include <QObject>

namespace ui {

class PendingOrderWatch : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void countChanged(int count);
};

} // namespace ui
