#pragma once

// The slip the kitchen cooks from: station, queue number, time, table or order type, the
// payment state of online orders, and the lines in large type with their details. One slip
// per station and order; drawn with the receipt kit on this slip's own geometry and made
// strictly black and white. The thread that has the application object.

#include "core/render/picture.h"
#include "core/sale/order.h"
#include "core/tables/table_zone.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace core {

// `order` holds this slip's lines only. An empty station name means the main kitchen.
Picture buildKitchenPicture(const Order &order, const QString &stationName, bool is80mm,
        const QList<TableZone> &zones);
QByteArray buildKitchenPng(const Order &order, const QString &stationName, bool is80mm,
        const QList<TableZone> &zones);

} // namespace core
