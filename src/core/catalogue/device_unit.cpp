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
    u.status = r.anyText("status", QStringLiteral("in_stock"));
    u.cost = r.real("cost");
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
    auto optMs = [](const std::optional<qint64> &v) { return v ? base::Json(*v) : base::Json(); };
    base::Json out = base::Json::object();
    out["productId"] = base::toStd(productId);
    out["productName"] = base::toStd(productName);
    out["variantLabel"] = base::toStd(variantLabel);
    out["imei"] = base::toStd(imei);
    out["status"] = base::toStd(status);
    out["cost"] = base::jReal(cost);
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

} // namespace core
