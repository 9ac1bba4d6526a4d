#pragma once

// The parcel label of an online order: recipient, courier, the cash to collect, sender, order
// number and tracking address, made from the order map and the shop's data.

#include "base/json.h"
#include "core/money/shop_currency.h"

#include <QString>

namespace core {

struct ShippingLabel
{
    QString orderNo;       // after the id's last "-", upper-cased, its last 6 characters
    QString recipient;
    QString recipientPhone;
    QString address;       // address and district, trimmed, empty ones dropped, ", "
    QString province;
    QString courierName;
    QString courierBranch;
    QString senderName;
    QString senderPhone;
    QString itemsText;     // "name (variant) ×qty, ..."
    QString note;
    QString trackUrl;      // storefront address + "/o/" + id; empty when either is
    qint64 createdMs = 0;
    bool isCod = false;
    base::Money codAmount; // the total less the deposit when paid on delivery, in `currency`
    QString feeMode;       // "flat", "free" or "destination"
    QString currency = ShopCurrency::kip; // the shop's base currency, of codAmount

    static ShippingLabel fromOrder(const base::Json &order, const QString &senderName,
            const QString &senderPhone, const QString &shopUrl, const QString &currency);
};

// The label with the shop as sender: the storefront's contact phone, else the shop's phone
// (both trimmed), and the shop's name; `shopUrl` is the storefront address, empty while unknown.
ShippingLabel shippingLabelFor(const base::Json &order, const base::Json &shopConfig, const base::Json &storefront,
                               const QString &shopUrl);

} // namespace core
