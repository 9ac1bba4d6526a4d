#include "core/holds/hold_ticket.h"

#include "core/common/field_reader.h"
#include "core/render/receipt_image.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace core {

namespace {

double realOf(const base::Json &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return 0;
    const double v = FieldReader::numberOf(*it).value_or(0.0);
    return std::isfinite(v) ? v : 0.0;
}

qint64 intOf(const base::Json &map, const char *key)
{
    const auto it = map.find(key);
    if (it != map.end() && it->is_number_integer())
        return it->get<qint64>();
    const double v = realOf(map, key);
    if (std::fabs(v) > 9.2e18)
        return 0;
    return qint64(std::trunc(v));
}

QString textOf(const base::Json &map, const char *key, const QString &emptyDefault = {})
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return emptyDefault;
    const QString v = FieldReader::textOf(*it);
    return v.isEmpty() ? emptyDefault : v;
}

QList<base::Json> mapsOf(const base::Json &map, const char *key)
{
    QList<base::Json> out;
    const auto it = map.find(key);
    if (it == map.end() || !it->is_array())
        return out;
    for (const base::Json &e : *it)
        if (e.is_object())
            out << e;
    return out;
}

base::Json listOf(const QList<base::Json> &maps)
{
    base::Json list = base::Json::array();
    for (const base::Json &m : maps)
        list.push_back(m);
    return list;
}

} // namespace

HoldTicket HoldTicket::fromMap(const base::Json &map)
{
    HoldTicket t;
    if (!map.is_object())
        return t;
    t.id = textOf(map, "id");
    t.no = intOf(map, "no");
    t.createdMs = intOf(map, "createdMs");
    t.createdBy = textOf(map, "createdBy");
    t.branchId = textOf(map, "branchId");
    t.customerName = textOf(map, "customerName");
    t.phone = textOf(map, "phone");
    t.note = textOf(map, "note");
    t.dueMs = intOf(map, "dueMs");
    t.items = mapsOf(map, "items");
    t.total = realOf(map, "total");
    t.deposit = realOf(map, "deposit");
    t.depositMethod = textOf(map, "depositMethod", QStringLiteral("Cash"));
    t.depositMs = intOf(map, "depositMs");
    t.depositShiftId = textOf(map, "depositShiftId");
    t.status = textOf(map, "status", open);
    t.job = textOf(map, "job", QStringLiteral("received"));
    t.history = mapsOf(map, "history");
    t.orderId = textOf(map, "orderId");
    t.doneMs = intOf(map, "doneMs");
    t.refund = realOf(map, "refund");
    t.refundMethod = textOf(map, "refundMethod", QStringLiteral("Cash"));
    t.refundMs = intOf(map, "refundMs");
    t.refundShiftId = textOf(map, "refundShiftId");
    t.cancelReason = textOf(map, "cancelReason");
    t.kind = textOf(map, "kind", QStringLiteral("repair"));
    return t;
}

base::Json HoldTicket::toMap() const
{
    base::Json m = base::Json::object();
    m["id"] = base::toStd(id);
    m["no"] = no;
    m["createdMs"] = createdMs;
    m["createdBy"] = base::toStd(createdBy);
    m["branchId"] = base::toStd(branchId);
    m["customerName"] = base::toStd(customerName);
    m["phone"] = base::toStd(phone);
    m["note"] = base::toStd(note);
    m["dueMs"] = dueMs;
    m["items"] = listOf(items);
    m["total"] = base::jReal(total);
    m["deposit"] = base::jReal(deposit);
    m["depositMethod"] = base::toStd(depositMethod);
    m["depositMs"] = depositMs;
    m["depositShiftId"] = base::toStd(depositShiftId);
    m["status"] = base::toStd(status);
    m["job"] = base::toStd(job);
    m["history"] = listOf(history);
    m["orderId"] = base::toStd(orderId);
    m["doneMs"] = doneMs;
    m["refund"] = base::jReal(refund);
    m["refundMethod"] = base::toStd(refundMethod);
    m["refundMs"] = refundMs;
    m["refundShiftId"] = base::toStd(refundShiftId);
    m["cancelReason"] = base::toStd(cancelReason);
    m["kind"] = base::toStd(kind);
    return m;
}

QString HoldTicket::label() const
{
    return holdLabel(no);
}

base::Json HoldTicket::historyEntry(const QString &job, qint64 ms, const QString &by)
{
    return base::Json{{"job", base::toStd(job)}, {"ms", ms}, {"by", base::toStd(by)}};
}

} // namespace core
