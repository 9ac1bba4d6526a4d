#include "core/storefront/live_records.h"

#include "base/json_reader.h"

#include <cmath>

namespace core {

QString liveTextOf(const base::Json &map, const char *key)
{
    return map.is_object() ? base::jAnyText(map, key) : QString();
}

qint64 liveWholeOf(const base::Json &map, const char *key, qint64 missing)
{
    const base::Json *v = map.is_object() ? base::jFind(map, key) : nullptr;
    if (!v || !v->is_number())
        return missing;
    if (v->is_number_integer())
        return v->is_number_unsigned() ? qint64(std::min<quint64>(v->get<quint64>(), quint64(INT64_MAX)))
                                       : v->get<qint64>();
    const double d = std::trunc(v->get<double>());
    if (!std::isfinite(d))
        return missing;
    // Beyond the 64-bit range a real saturates instead of being undefined.
    if (d >= 9.2e18)
        return INT64_MAX;
    if (d <= -9.2e18)
        return INT64_MIN;
    return qint64(d);
}

std::vector<base::Json> liveObjectsOf(const base::Json &map, const char *key)
{
    std::vector<base::Json> out;
    const base::Json *v = map.is_object() ? base::jFind(map, key) : nullptr;
    if (!v || !v->is_array())
        return out;
    for (const base::Json &e : *v)
        if (e.is_object())
            out.push_back(e);
    return out;
}

base::Json LiveItemInput::toJson() const
{
    base::Json j = base::Json::object();
    j["productId"] = productId.toStdString();
    if (variant >= 0)
        j["variant"] = variant;
    j["qty"] = qty;
    j["price"] = price;
    const QString trimmed = code.trimmed();
    if (!trimmed.isEmpty())
        j["code"] = trimmed.toUpper().toStdString();
    return j;
}

QString LiveItem::productId() const { return liveTextOf(_json, "productId"); }
qint64 LiveItem::variant() const { return liveWholeOf(_json, "variant", -1); }
qint64 LiveItem::qty() const { return liveWholeOf(_json, "qty"); }
qint64 LiveItem::price() const { return liveWholeOf(_json, "price"); }
QString LiveItem::code() const { return liveTextOf(_json, "code"); }
QString LiveItem::label() const { return liveTextOf(_json, "label"); }
QString LiveItem::name() const { return liveTextOf(_json, "name"); }
qint64 LiveItem::left() const { return liveWholeOf(_json, "left"); }
qint64 LiveItem::wait() const { return liveWholeOf(_json, "wait"); }

LiveItemInput LiveItem::toInput() const
{
    return {productId(), variant(), qty(), price(), code()};
}

QString LiveCf::id() const { return liveTextOf(_json, "id"); }
QString LiveCf::code() const { return liveTextOf(_json, "code"); }
qint64 LiveCf::seq() const { return liveWholeOf(_json, "seq"); }
QString LiveCf::status() const { return liveTextOf(_json, "status"); }
QString LiveCf::source() const { return liveTextOf(_json, "source"); }
qint64 LiveCf::heldUntil() const { return liveWholeOf(_json, "heldUntil"); }
QString LiveCf::name() const { return liveTextOf(_json, "name"); }
QString LiveCf::phone() const { return liveTextOf(_json, "phone"); }

QString liveCfStatusLabel(const QString &status)
{
    if (status == QLatin1String("held"))
        return QStringLiteral("ຈອງໄດ້");
    if (status == QLatin1String("wait"))
        return QStringLiteral("ຄິວສຳຮອງ");
    if (status == QLatin1String("ordered"))
        return QStringLiteral("ສັ່ງແລ້ວ");
    if (status == QLatin1String("expired"))
        return QStringLiteral("ໝົດເວລາ");
    if (status == QLatin1String("cancelled"))
        return QStringLiteral("ຍົກເລີກ");
    return status;
}

QString LiveBuyer::buyer() const { return liveTextOf(_json, "buyer"); }
QString LiveBuyer::name() const { return liveTextOf(_json, "name"); }
QString LiveBuyer::phone() const { return liveTextOf(_json, "phone"); }
qint64 LiveBuyer::held() const { return liveWholeOf(_json, "held"); }
qint64 LiveBuyer::wait() const { return liveWholeOf(_json, "wait"); }
qint64 LiveBuyer::ordered() const { return liveWholeOf(_json, "ordered"); }
qint64 LiveBuyer::expired() const { return liveWholeOf(_json, "expired"); }
qint64 LiveBuyer::total() const { return liveWholeOf(_json, "total"); }
QString LiveBuyer::url() const { return liveTextOf(_json, "url"); }

QStringList LiveBuyer::codes() const
{
    QStringList out;
    const base::Json *v = base::jFind(_json, "codes");
    if (v && v->is_array())
        for (const base::Json &c : *v)
            out.append(base::jTextOf(c));
    return out;
}

QString LiveDetail::key() const { return liveTextOf(session, "key"); }
QString LiveDetail::title() const { return liveTextOf(session, "title"); }
qint64 LiveDetail::holdHours() const { return liveWholeOf(session, "holdHours"); }
QString LiveDetail::featured() const { return liveTextOf(session, "featured"); }
bool LiveDetail::isOpen() const { return liveTextOf(session, "status") == QLatin1String("open"); }

LiveDetail LiveDetail::fromJson(const base::Json &reply)
{
    LiveDetail d;
    const base::Json *s = reply.is_object() ? base::jFind(reply, "session") : nullptr;
    if (s && s->is_object())
        d.session = *s;
    for (base::Json &i : liveObjectsOf(reply, "items"))
        d.items.emplace_back(std::move(i));
    for (base::Json &c : liveObjectsOf(reply, "cfs"))
        d.cfs.emplace_back(std::move(c));
    for (base::Json &b : liveObjectsOf(reply, "buyers"))
        d.buyers.emplace_back(std::move(b));
    d.liveUrl = liveTextOf(reply, "liveUrl");
    d.overlayUrl = liveTextOf(reply, "overlayUrl");
    return d;
}

LiveStatus LiveStatus::fromJson(const base::Json &reply)
{
    LiveStatus s;
    const base::Json *open = reply.is_object() ? base::jFind(reply, "open") : nullptr;
    if (open && open->is_object())
        s.open = LiveDetail::fromJson(*open);
    s.recent = liveObjectsOf(reply, "recent");
    return s;
}

} // namespace core
