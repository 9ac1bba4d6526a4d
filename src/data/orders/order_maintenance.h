#pragma once

// The two order maintenance tools the settings screen offers: filling in the date of old
// orders, and taking the pictures out of old orders. Neither has work to do in this system
// (every order is stored with its date and without pictures, locally and on the server): each
// reports its progress once, as nothing looked at and nothing changed, and returns zero
// counts without reading or changing a stored order. Event-loop thread.

#include <QCoro/QCoroTask>

#include <QString>

#include <functional>

namespace data {

struct OrderFixCounts
{
    int fixed = 0;
    int scanned = 0;
    int skipped = 0; // the date repair only
};

// (orders looked at, orders changed so far)
using OrderFixProgress = std::function<void(int scanned, int changed)>;

QCoro::Task<OrderFixCounts> backfillOrderDateMs(QString shopId, OrderFixProgress progress);
QCoro::Task<OrderFixCounts> stripOrderImagesInCloud(QString shopId, OrderFixProgress progress);

} // namespace data
