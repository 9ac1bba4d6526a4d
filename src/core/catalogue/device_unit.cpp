/*
 * Reads and writes unit records and picks the units in stock out of a list of stored documents.
 * Both kinds of stock query decode each document with the same reader, and a document that throws
 * is skipped so that the others still count. unitsInStock builds on stockedUnits and drops the
 * ids.
 */
#include "core/catalogue/device_unit.h"

#include "core/common/field_reader.h"
#include "core/common/record_docs.h"

namespace core {

DeviceUnit DeviceUnit::fromJson(const base::Json &map)
{
    const FieldReader r(map);
    DeviceUnit u;
    u.productId = r.anyText("productId");
    u.productName = r.anyText("productName");
    u.variantLabel = r.anyText("variantLabel");
    u.imei = r.anyText("imei");
    // A document without a status reads as in stock and so counts in the queries below.
    u.status = r.anyText("status", QStringLiteral("in_stock"));
    u.cost = UnitCost(r.real("cost"));
    u.receivedMs = r.truncated("receivedMs");
    u.soldMs = r.optTruncated("soldMs");
    u.orderId = r.anyText("orderId");
    u.memberId = r.anyText("memberId");
    u.customerName = r.anyText("customerName");
    u.note = r.anyText("note");
    u.warrantyMonths = r.truncated("warrantyMonths");
    u.warrantyEndMs = r.optTruncated("warrantyEndMs");
    return u;
}

DeviceUnit DeviceUnit::fromFirestore(const QString &docId, const base::Json &data)
{
    requireDocData(data, QStringLiteral("unit"), docId);
    return fromJson(data);
}

base::Json DeviceUnit::toJson() const
{
    // An unset time is written as JSON null and its key is kept, so the output has the same keys
    // whether or not the unit was sold.
    auto optMs = [](const std::optional<qint64> &v) { return v ? base::Json(*v) : base::Json(); };
    base::Json out = base::Json::object();
    out["productId"] = base::toStd(productId);
    out["productName"] = base::toStd(productName);
    out["variantLabel"] = base::toStd(variantLabel);
    out["imei"] = base::toStd(imei);
    out["status"] = base::toStd(status);
    out["cost"] = base::jReal(cost.perUnit());
    out["receivedMs"] = receivedMs;
    out["soldMs"] = optMs(soldMs);
    out["orderId"] = base::toStd(orderId);
    out["memberId"] = base::toStd(memberId);
    out["customerName"] = base::toStd(customerName);
    out["note"] = base::toStd(note);
    out["warrantyMonths"] = warrantyMonths;
    out["warrantyEndMs"] = optMs(warrantyEndMs);
    return out;
}

QList<StockedUnit> stockedUnits(const std::vector<base::Json> &docs, const QString &productId)
{
    QList<StockedUnit> out;
    for (const base::Json &doc : docs) {
        try {
            // The type is checked before the text is taken: a missing or non-text id gives an
            // empty id, where an exception would drop the whole unit.
            const QString id = doc.is_object() && doc.contains("id") && doc["id"].is_string()
                    ? QString::fromStdString(doc["id"].get<std::string>())
                    : QString();
            DeviceUnit unit = DeviceUnit::fromDoc(id, doc);
            // The unit is moved into the result only after both tests have read it.
            if (unit.productId == productId && unit.status == u"in_stock")
                out.append({id, std::move(unit)});
        } catch (const std::exception &) {
            // A unit document another device wrote badly is left out of the list.
        }
    }
    return out;
}

QList<DeviceUnit> unitsInStock(const std::vector<base::Json> &docs, const QString &productId)
{
    QList<DeviceUnit> out;
    for (StockedUnit &s : stockedUnits(docs, productId))
        out.append(std::move(s.unit));
    return out;
}

// Stops at the first match. Texts are compared exactly, so an empty `imei` matches a unit in stock
// that has none recorded.
bool imeiInStock(const std::vector<base::Json> &docs, const QString &imei)
{
    for (const base::Json &doc : docs) {
        try {
            const DeviceUnit unit = DeviceUnit::fromDoc(QString(), doc);
            if (unit.imei == imei && unit.status == u"in_stock")
                return true;
        } catch (const std::exception &) {
        }
    }
    return false;
}

} // namespace core
