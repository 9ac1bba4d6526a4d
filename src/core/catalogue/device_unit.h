#pragma once

// One serial-numbered unit of stock, such as a phone with its IMEI, stored in the shop's
// collection "units". It carries no id: readers ignore a stored "id" and the document id, so
// a screen that updates the stored document keeps the document id beside the record.
// Value type.

#include "base/json.h"
#include "core/money/unit_cost.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace core {

struct DeviceUnit
{
    QString productId;
    QString productName;
    QString variantLabel;
    QString imei;
    QString status = QStringLiteral("in_stock"); // "in_stock" or "sold"
    UnitCost cost; // what the one unit cost, as the product's cost per piece
    qint64 receivedMs = 0; // 0 when none was recorded
    std::optional<qint64> soldMs;
    QString orderId;
    QString memberId;
    QString customerName;
    QString note;
    qint64 warrantyMonths = 0;
    std::optional<qint64> warrantyEndMs;

    static DeviceUnit fromJson(const base::Json &map);
    static DeviceUnit fromFirestore(const QString &docId, const base::Json &data);
    static DeviceUnit fromDoc(const QString &docId, const base::Json &data)
    {
        return fromFirestore(docId, data);
    }
    base::Json toJson() const;
};

// A unit in stock with its document id.
struct StockedUnit
{
    QString id;
    DeviceUnit unit;
};

// The units of `productId` with status "in_stock", from the documents of "units" (each with
// its "id"), in the given order; a document that does not read is left out.
QList<StockedUnit> stockedUnits(const std::vector<base::Json> &docs, const QString &productId);
QList<DeviceUnit> unitsInStock(const std::vector<base::Json> &docs, const QString &productId);
// Whether any unit of the shop with this IMEI is in stock.
bool imeiInStock(const std::vector<base::Json> &docs, const QString &imei);

} // namespace core
