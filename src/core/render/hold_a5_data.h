#pragma once

// What an A5 job ticket shows: everything the page templates draw for one held bill. Filled
// by the counter from the ticket (core/holds/hold_share.h) or by the shop settings from
// sample values. Value type.

#include "base/money.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>

#include <optional>

namespace core {

struct HoldA5Line
{
    double qty = 0;
    QString name;
    QString detail; // may be empty
    base::Money unitPrice;
    base::Money amount; // the line total
};

struct HoldA5Data
{
    QString kindTitle; // "ໃບຮັບເຄື່ອງ"
    QString numberLabel; // "R-0001"
    QDateTime createdAt;
    std::optional<QDateTime> dueAt;
    QString shopName;
    QString shopAddress;
    QString shopPhone;
    std::optional<QImage> logo;
    std::optional<QImage> statusQr;
    QString customerName;
    QString phone;
    QString note;
    QString createdBy;
    QList<HoldA5Line> lines;
    base::Money total;
    base::Money deposit;
    QString depositMethod = QStringLiteral("Cash"); // any other value means a transfer
    QString terms;
    QString receiverCaption;
};

} // namespace core
