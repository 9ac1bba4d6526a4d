/*
 * Both coroutines await nothing and hand over to one helper, which checks the progress callback
 * first because calling an empty std::function throws std::bad_function_call.
 */
#include "data/orders/order_maintenance.h"

namespace data {

namespace {

OrderFixCounts nothingToFix(const OrderFixProgress &progress)
{
    if (progress)
        progress(0, 0);
    return {};
}

} // namespace

QCoro::Task<OrderFixCounts> backfillOrderDateMs(QString shopId, OrderFixProgress progress)
{
    Q_UNUSED(shopId);
    co_return nothingToFix(progress);
}

QCoro::Task<OrderFixCounts> stripOrderImagesInCloud(QString shopId, OrderFixProgress progress)
{
    Q_UNUSED(shopId);
    co_return nothingToFix(progress);
}

} // namespace data
