/*
 * Converts a ticket between its stored map and the typed value. Reading goes through small helpers
 * that turn missing or unusable values into defaults, while writing puts out every field under the
 * same keys. The two directions must stay in step: a field added to only one of them is lost when
 * a ticket is read and written back, and so is any key the reader does not know.
 */
#include "core/holds/hold_ticket.h"

#include "base/json_reader.h"
#include "core/common/field_reader.h"
#include "core/money/shop_currency.h"
#include "core/render/receipt_image.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace core {

namespace {

// Missing, null and unconvertible values give 0. NaN and infinity do too, so no such number
// reaches an amount or the integer cast in intOf.
double realOf(const base::Json &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return 0;
    const double v = FieldReader::numberOf(*it).value_or(0.0);
    return std::isfinite(v) ? v : 0.0;
}

// Stored integers are taken directly, because a double is exact only up to 2^53. Reals and numeric
// text go through realOf and lose their fraction towards zero: 12.9 gives 12 and -12.9 gives -12.
qint64 intOf(const base::Json &map, const char *key)
{
    const auto it = map.find(key);
    if (it != map.end() && it->is_number_integer())
        return it->get<qint64>();
    const double v = realOf(map, key);
    // Casting a double outside the qint64 range is undefined, so magnitudes this close to the
    // limit of about 9.22e18 read as 0.
    if (std::fabs(v) > 9.2e18)
        return 0;
    return qint64(std::trunc(v));
}

QString textOr(const base::Json &map, const char *key, const QString &emptyDefault = {})
{
    const QString v = base::jAnyText(map, key);
    return v.isEmpty() ? emptyDefault : v;
}

// From [{...}, 5, null] only the first entry is kept, in its original order. The dropped ones are
// also gone from the next toMap().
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
    // Starting from an explicit array makes an empty list write as [], where a default Json would
    // write null.
    base::Json list = base::Json::array();
    for (const base::Json &m : maps)
        list.push_back(m);
    return list;
}

} // namespace

HoldTicket HoldTicket::fromMap(const base::Json &map, const QString &currency)
{
    HoldTicket t;
    // The early return leaves the member defaults, so such a ticket counts as open and has an
    // empty id.
    if (!map.is_object())
        return t;
    t.id = textOr(map, "id");
    t.no = intOf(map, "no");
    t.createdMs = intOf(map, "createdMs");
    t.createdBy = textOr(map, "createdBy");
    t.branchId = textOr(map, "branchId");
    t.customerName = textOr(map, "customerName");
    t.phone = textOr(map, "phone");
    t.note = textOr(map, "note");
    t.dueMs = intOf(map, "dueMs");
    t.items = mapsOf(map, "items");
    t.total = shopMoney(realOf(map, "total"), currency);
    t.deposit = shopMoney(realOf(map, "deposit"), currency);
    t.depositMethod = textOr(map, "depositMethod", QStringLiteral("Cash"));
    t.depositMs = intOf(map, "depositMs");
    t.depositShiftId = textOr(map, "depositShiftId");
    t.status = textOr(map, "status", open);
    t.job = textOr(map, "job", QStringLiteral("received"));
    t.history = mapsOf(map, "history");
    t.orderId = textOr(map, "orderId");
    t.doneMs = intOf(map, "doneMs");
    t.refund = shopMoney(realOf(map, "refund"), currency);
    t.refundMethod = textOr(map, "refundMethod", QStringLiteral("Cash"));
    t.refundMs = intOf(map, "refundMs");
    t.refundShiftId = textOr(map, "refundShiftId");
    t.cancelReason = textOr(map, "cancelReason");
    t.kind = textOr(map, "kind", QStringLiteral("repair"));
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
    m["total"] = base::jReal(total.toDouble());
    m["deposit"] = base::jReal(deposit.toDouble());
    m["depositMethod"] = base::toStd(depositMethod);
    m["depositMs"] = depositMs;
    m["depositShiftId"] = base::toStd(depositShiftId);
    m["status"] = base::toStd(status);
    m["job"] = base::toStd(job);
    m["history"] = listOf(history);
    m["orderId"] = base::toStd(orderId);
    m["doneMs"] = doneMs;
    m["refund"] = base::jReal(refund.toDouble());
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
    // Each inner pair begins with a string, which makes the JSON library build an object here and
    // not an array of arrays.
    return base::Json{{"job", base::toStd(job)}, {"ms", ms}, {"by", base::toStd(by)}};
}

} // namespace core
