#pragma once

#include <QCoro/QCoroTask>

#include <QString>

namespace data {

// What the local-order cache switch needs of the document facade: the number of every order
// of one shop (a count query over shops/{shop id}/orders). Implemented over the repository's
// facade in app; tests fill it with a fake. A failure is thrown, never returned as a number.
class OrderCountSource
{
public:
    virtual ~OrderCountSource() = default;
    virtual QCoro::Task<int> countOrders(QString shopId) = 0;
};

} // namespace data
