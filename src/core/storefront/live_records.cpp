/*
 * Reads live-sale replies into records and writes items back as JSON. LiveStatus::fromJson hands
 * the running live to LiveDetail::fromJson, which wraps each item, claim and buyer object in its
 * own class; their getters then look a field up in the kept JSON at each call. In the other
 * direction LiveItem::toInput and LiveItemInput::toJson turn an item received into one that can be
 * sent.
 */
#include "core/storefront/live_records.h"

#include "base/json_reader.h"
#include "core/storefront/reply_fields.h"

namespace core {

namespace {

qint64 liveWholeOf(const base::Json &map, const char *key, qint64 missing = 0)
{
    // `missing` stands in only when replyWhole yields no number; a 0 that was really sent stays 0.
    return replyWhole(map, key).value_or(missing);
}

} // namespace

base::Json LiveItemInput::toJson() const
{
    base::Json j = base::Json::object();
    j["productId"] = productId.toStdString();
    // 0 is a valid index, the first variant, so only a negative value leaves the key out.
    if (variant >= 0)
        j["variant"] = variant;
    j["qty"] = qty;
    j["price"] = price;
    const QString trimmed = code.trimmed();
    // The test is on the trimmed code, so one made of spaces sends no "code" key; " a1 " is sent
    // as "A1".
    if (!trimmed.isEmpty())
        j["code"] = trimmed.toUpper().toStdString();
    return j;
}

QString LiveItem::productId() const { return replyText(_json, "productId"); }
// -1 rather than 0 when missing, because 0 would name the first variant. It passes through
// toInput() unchanged, and toJson() then omits the key.
qint64 LiveItem::variant() const { return liveWholeOf(_json, "variant", -1); }
qint64 LiveItem::qty() const { return liveWholeOf(_json, "qty"); }
qint64 LiveItem::price() const { return liveWholeOf(_json, "price"); }
QString LiveItem::code() const { return replyText(_json, "code"); }
QString LiveItem::label() const { return replyText(_json, "label"); }
QString LiveItem::name() const { return replyText(_json, "name"); }
qint64 LiveItem::left() const { return liveWholeOf(_json, "left"); }
qint64 LiveItem::wait() const { return liveWholeOf(_json, "wait"); }

LiveItemInput LiveItem::toInput() const
{
    // Positional: the order must follow the members of LiveItemInput. Quantity and price are both
    // qint64, so swapping them would still compile. The code goes along, so an item sent again
    // keeps it.
    return {productId(), variant(), qty(), price(), code()};
}

QString LiveCf::id() const { return replyText(_json, "id"); }
QString LiveCf::code() const { return replyText(_json, "code"); }
qint64 LiveCf::seq() const { return liveWholeOf(_json, "seq"); }
QString LiveCf::status() const { return replyText(_json, "status"); }
QString LiveCf::source() const { return replyText(_json, "source"); }
qint64 LiveCf::heldUntil() const { return liveWholeOf(_json, "heldUntil"); }
QString LiveCf::name() const { return replyText(_json, "name"); }
QString LiveCf::phone() const { return replyText(_json, "phone"); }

QString liveCfStatusLabel(const QString &status)
{
    // These words must match the server's exactly, in lower case; the same texts are compared
    // elsewhere to decide counts and menus.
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

QString LiveBuyer::buyer() const { return replyText(_json, "buyer"); }
QString LiveBuyer::name() const { return replyText(_json, "name"); }
QString LiveBuyer::phone() const { return replyText(_json, "phone"); }
qint64 LiveBuyer::held() const { return liveWholeOf(_json, "held"); }
qint64 LiveBuyer::wait() const { return liveWholeOf(_json, "wait"); }
qint64 LiveBuyer::ordered() const { return liveWholeOf(_json, "ordered"); }
qint64 LiveBuyer::expired() const { return liveWholeOf(_json, "expired"); }
qint64 LiveBuyer::total() const { return liveWholeOf(_json, "total"); }
QString LiveBuyer::url() const { return replyText(_json, "url"); }

QStringList LiveBuyer::codes() const
{
    QStringList out;
    const base::Json *v = base::jFind(_json, "codes");
    // A missing or non-array "codes" gives an empty list; otherwise the texts keep the array's
    // order, repeats included.
    if (v && v->is_array())
        for (const base::Json &c : *v)
            out.append(base::jTextOf(c));
    return out;
}

QString LiveDetail::key() const { return replyText(session, "key"); }
QString LiveDetail::title() const { return replyText(session, "title"); }
qint64 LiveDetail::holdHours() const { return liveWholeOf(session, "holdHours"); }
QString LiveDetail::featured() const { return replyText(session, "featured"); }
// Any status other than exactly "open", a missing one included, counts as closed.
bool LiveDetail::isOpen() const { return replyText(session, "status") == QLatin1String("open"); }

LiveDetail LiveDetail::fromJson(const base::Json &reply)
{
    LiveDetail d;
    // `session` stays an empty object when the reply has none, so title() and key() read as empty
    // and isOpen() as false instead of failing.
    const base::Json *s = reply.is_object() ? base::jFind(reply, "session") : nullptr;
    if (s && s->is_object())
        d.session = *s;
    // Each element is moved into its record, which then owns the JSON and does not depend on
    // `reply` staying alive.
    for (base::Json &i : replyObjects(reply, "items"))
        d.items.emplace_back(std::move(i));
    for (base::Json &c : replyObjects(reply, "cfs"))
        d.cfs.emplace_back(std::move(c));
    for (base::Json &b : replyObjects(reply, "buyers"))
        d.buyers.emplace_back(std::move(b));
    d.liveUrl = replyText(reply, "liveUrl");
    d.overlayUrl = replyText(reply, "overlayUrl");
    return d;
}

LiveStatus LiveStatus::fromJson(const base::Json &reply)
{
    LiveStatus s;
    // The value under "open" has the shape of a whole detail reply, with its own "session" and
    // lists. When it is missing, null or not an object, `open` stays unset, which means no live is
    // running.
    const base::Json *open = reply.is_object() ? base::jFind(reply, "open") : nullptr;
    if (open && open->is_object())
        s.open = LiveDetail::fromJson(*open);
    s.recent = replyObjects(reply, "recent");
    return s;
}

} // namespace core
