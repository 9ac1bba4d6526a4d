#pragma once

// A sale entered after the fact on the back-dated sale screen: what PosRepository::
// saveBackdatedSale records as an ordinary order at the chosen time. Value type.

#include "core/sale/cart_item.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace data {

struct BackDatedSale
{
    enum class Stock { Keep, Deduct };

    QList<core::CartItem> items;
    QDateTime when; // the local date and time of the sale
    Stock stock = Stock::Keep;
    QString note; // already trimmed; left out of the order when empty
    QString paymentMethod;
    QString staffName;
};

} // namespace data
