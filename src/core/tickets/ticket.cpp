/*
 * Reads, writes, issues and judges tickets and the types they are sold as. A type comes from the
 * shop configuration or a preset, Ticket::issue copies what it needs from it into a ticket with a
 * fresh code, and used() later yields the closed copy. At the gate, scanned text goes through
 * parseTicketQr to a shop id and code, and localVerdict looks up the ticket and maps its status to
 * a verdict. The status text drives the verdicts and the day's figures alike. Functions return new
 * values, apart from TicketStats::add, which accumulates in place.
 */
#include "core/tickets/ticket.h"

#include "base/json_reader.h"
#include "base/random.h"
#include "base/ticket_code.h"
#include "core/tables/service_line.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace core {

namespace {

// Treats a stored null like a missing key, so callers test one pointer for both.
const base::Json *ticketField(const base::Json &map, const char *key)
{
    const auto it = map.find(key);
    return it == map.end() || it->is_null() ? nullptr : &*it;
}

// A number field: missing or null gives `def`; a non-number makes the document unreadable.
enum class Whole { Round, Truncate };
// Clears `readable` on a bad value and never sets it back to true, so a caller can pass one flag
// through several fields and test it once at the end.
std::optional<qint64> ticketNumber(const base::Json &map, const char *key, Whole how, bool &readable)
{
    const base::Json *v = ticketField(map, key);
    if (!v)
        return 0;
    if (!v->is_number()) {
        readable = false;
        return std::nullopt;
    }
    // Integers skip the double path, which would lose exactness above 2^53.
    if (v->is_number_integer())
        return v->get<qint64>();
    const double d = v->get<double>();
    // Checked before converting, because a double outside the qint64 range has no defined integer
    // result. The limit lies a little inside that range.
    if (!std::isfinite(d) || std::fabs(d) > 9e18) {
        readable = false;
        return std::nullopt;
    }
    // 2.6 becomes 3 when rounded and 2 when truncated; amounts use the first, times the second.
    return how == Whole::Round ? qint64(std::llround(d)) : qint64(std::trunc(d));
}

struct IconPicture
{
    const char *key;
    const char *picture;
};

// Icon keys and the icon font's pictures they stand for; the first is the fallback.
const IconPicture kTicketIcons[] = {
        {"ticket", "confirmation_number"}, {"adult", "person"},        {"child", "child_care"},
        {"family", "family_restroom"},     {"star", "star"},           {"pool", "pool"},
        {"park", "park"},                  {"music", "music_note"},    {"car", "directions_car"},
        {"moto", "two_wheeler"},           {"bike", "pedal_bike"},     {"truck", "local_shipping"},
};

// Any other text, the empty one included, becomes "valid", so a ticket read from a document
// carries one of the four statuses the code compares against.
QString knownStatus(const QString &s)
{
    if (s == u"valid" || s == u"parked" || s == u"used" || s == u"void")
        return s;
    return QStringLiteral("valid");
}

} // namespace

QString ticketKindKey(TicketKind kind)
{
    return kind == TicketKind::Parking ? QStringLiteral("parking") : QStringLiteral("entry");
}

TicketKind ticketKindFromJson(const base::Json &value)
{
    // The type test must come first, since get_ref throws when the value is not a string.
    return value.is_string() && value.get_ref<const std::string &>() == "parking" ? TicketKind::Parking
                                                                                 : TicketKind::Entry;
}

// --- TicketType ----------------------------------------------------------------------------

std::optional<TicketType> TicketType::fromJson(const base::Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    TicketType t;
    t.id = base::jAnyText(value, "id");
    t.name = base::jAnyText(value, "name").trimmed();
    if (t.id.isEmpty() || t.name.isEmpty())
        return std::nullopt;
    t.kind = ticketKindFromJson(value.value("kind", base::Json()));
    // A price that is missing, not a number or not above 0 leaves the default 0 and keeps the
    // type, unlike a bad colour, which drops it. A fractional 2500.5 is rounded to 2501.
    if (const base::Json *p = ticketField(value, "price"); p && p->is_number() && p->get<double>() > 0)
        t.price = p->is_number_integer() ? p->get<qint64>() : qint64(std::llround(p->get<double>()));
    // A tariff stored on an entry type is ignored, so changing the stored kind decides whether it
    // counts.
    if (t.kind == TicketKind::Parking)
        if (const base::Json *r = ticketField(value, "rate"))
            t.rate = TimeRate::fromJson(*r);
    const base::Json *icon = ticketField(value, "icon");
    t.icon = icon ? base::jAnyText(value, "icon")
                  : (t.kind == TicketKind::Parking ? QStringLiteral("car") : QStringLiteral("ticket"));
    if (const base::Json *c = ticketField(value, "color")) {
        if (!c->is_number())
            return std::nullopt;
        // Goes through qint64 because converting a negative double straight to an unsigned type is
        // undefined. The narrowing then keeps the low 32 bits, so a stored -1 reads as 0xFFFFFFFF.
        t.color = c->is_number_integer() ? quint32(c->get<qint64>()) : quint32(qint64(std::trunc(c->get<double>())));
    }
    const base::Json *active = ticketField(value, "active");
    // Only a stored boolean false switches a type off; a missing key, null or any other value
    // leaves it active. toJson relies on this and writes the key only for inactive types.
    t.active = !(active && active->is_boolean() && !active->get<bool>());
    return t;
}

base::Json TicketType::toJson() const
{
    base::Json j = base::Json::object();
    j["id"] = id.toStdString();
    j["name"] = name.toStdString();
    j["kind"] = ticketKindKey(kind).toStdString();
    j["price"] = price;
    if (rate)
        j["rate"] = rate->toJson();
    j["icon"] = icon.toStdString();
    // Widened first so that a colour with its top alpha bit set is written as a positive number.
    j["color"] = qint64(color);
    if (!active)
        j["active"] = false;
    return j;
}

QString TicketType::iconName() const
{
    for (const IconPicture &p : kTicketIcons)
        if (icon == QLatin1String(p.key))
            return QString::fromLatin1(p.picture);
    return QString::fromLatin1(kTicketIcons[0].picture);
}

QColor TicketType::colorValue() const
{
    // The packed value has alpha in its top byte, while QColor takes it last: 0xFF6D4AAB gives red
    // 109, green 74, blue 171, alpha 255.
    return QColor(int((color >> 16) & 0xFF), int((color >> 8) & 0xFF), int(color & 0xFF), int((color >> 24) & 0xFF));
}

QString TicketType::priceText(const QString &currencyWord) const
{
    if (kind == TicketKind::Parking && rate) {
        // An hourly price below 1 counts as not set, and the first hour's price is shown instead.
        const qint64 hourly = rate->perHour >= 1 ? rate->perHour : rate->firstHour;
        return svcMoney(hourly) + QStringLiteral("/ຊມ");
    }
    return svcMoney(price) + u' ' + currencyWord;
}

TicketType TicketType::copyWith(const TicketTypeChanges &c) const
{
    TicketType t = *this;
    if (c.name)
        t.name = *c.name;
    if (c.kind)
        t.kind = *c.kind;
    if (c.price)
        t.price = *c.price;
    if (c.rate)
        t.rate = *c.rate;
    if (c.icon)
        t.icon = *c.icon;
    if (c.color)
        t.color = *c.color;
    if (c.active)
        t.active = *c.active;
    return t;
}

std::vector<TicketType> ticketTypesFromConfig(const base::Json &config)
{
    std::vector<TicketType> out;
    if (!config.is_object())
        return out;
    const auto list = config.find("ticketTypes");
    if (list == config.end() || !list->is_array())
        return out;
    for (const base::Json &entry : *list)
        if (auto t = TicketType::fromJson(entry))
            out.push_back(std::move(*t));
    return out;
}

// --- Ticket --------------------------------------------------------------------------------

Ticket Ticket::issue(const TicketType &type, const QString &batch, const QString &by, qint64 nowMs,
                     const QString &plate, base::Random &random)
{
    Ticket t;
    t.code = newTicketCode(random);
    t.typeId = type.id;
    // The name, and below it the price or tariff, are copied, so a later change to the type does
    // not alter tickets already sold.
    t.typeName = type.name;
    t.kind = type.kind;
    // A parking type without a tariff takes the other branch: it is paid at sale and issued as
    // "valid", so a gate admits it without collecting a fee.
    if (type.kind == TicketKind::Parking && type.rate) {
        t.price = 0;
        t.rate = type.rate;
        t.status = QStringLiteral("parked");
    } else {
        t.price = type.price;
        t.status = QStringLiteral("valid");
    }
    t.plate = plate.trimmed().toUpper();
    t.issuedMs = nowMs;
    t.by = by;
    t.batch = batch;
    return t;
}

// Changes a copy only; the caller has to store it. The present status is not looked at.
Ticket Ticket::used(qint64 at, const QString &who, qint64 feeTaken) const
{
    Ticket t = *this;
    t.status = QStringLiteral("used");
    t.usedMs = at;
    t.usedBy = who;
    t.fee = feeTaken;
    return t;
}

bool Ticket::open() const
{
    return status == u"valid" || status == u"parked";
}

qint64 Ticket::feeAt(qint64 nowMs) const
{
    if (!rate)
        return 0;
    // A clock behind the time of issue would give a negative stay, so the elapsed time is held at
    // 0 or more.
    return rate->charge(Duration(std::max<qint64>(0, nowMs - issuedMs)));
}

std::optional<Ticket> Ticket::fromJson(const base::Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    Ticket t;
    t.code = base::jAnyText(value, "code");
    // The code is the document's id, so nothing else is read once it fails its check.
    if (!isTicketCode(t.code))
        return std::nullopt;
    bool readable = true;
    t.typeId = base::jAnyText(value, "typeId");
    t.typeName = base::jAnyText(value, "typeName");
    t.kind = ticketKindFromJson(value.value("kind", base::Json()));
    // The 0 put in for an unreadable number never reaches a caller, because the `readable` test at
    // the end rejects the whole ticket. A missing number is a genuine 0.
    t.price = ticketNumber(value, "price", Whole::Round, readable).value_or(0);
    if (const base::Json *r = ticketField(value, "rate"))
        t.rate = TimeRate::fromJson(*r);
    t.plate = base::jAnyText(value, "plate");
    t.issuedMs = ticketNumber(value, "issuedMs", Whole::Truncate, readable).value_or(0);
    t.status = knownStatus(base::jAnyText(value, "status"));
    t.usedMs = ticketNumber(value, "usedMs", Whole::Truncate, readable).value_or(0);
    t.usedBy = base::jAnyText(value, "usedBy");
    t.fee = ticketNumber(value, "fee", Whole::Round, readable).value_or(0);
    t.by = base::jAnyText(value, "by");
    t.batch = base::jAnyText(value, "batch");
    if (!readable)
        return std::nullopt;
    return t;
}

// Price, issue time and status are written even at their defaults, while empty texts and zero use
// time or fee are left out. For the numbers this loses nothing, as fromJson reads a missing one as
// 0.
base::Json Ticket::toJson() const
{
    base::Json j = base::Json::object();
    j["code"] = code.toStdString();
    j["typeId"] = typeId.toStdString();
    j["typeName"] = typeName.toStdString();
    j["kind"] = ticketKindKey(kind).toStdString();
    j["price"] = price;
    if (rate)
        j["rate"] = rate->toJson();
    if (!plate.isEmpty())
        j["plate"] = plate.toStdString();
    j["issuedMs"] = issuedMs;
    j["status"] = status.toStdString();
    if (usedMs > 0)
        j["usedMs"] = usedMs;
    if (!usedBy.isEmpty())
        j["usedBy"] = usedBy.toStdString();
    if (fee > 0)
        j["fee"] = fee;
    if (!by.isEmpty())
        j["by"] = by.toStdString();
    if (!batch.isEmpty())
        j["batch"] = batch.toStdString();
    return j;
}

// --- Codes ---------------------------------------------------------------------------------

QString newTicketCode(base::Random &random)
{
    std::string body;
    for (int i = 0; i < base::kTicketCodeLength - 1; ++i)
        body += base::kTicketAlphabet[random.bounded(quint32(base::kTicketAlphabet.size()))];
    // The check character is computed from the random characters alone, so it must be appended
    // after the loop.
    body += base::ticketCheckChar(body);
    return QString::fromLatin1(body.data(), qsizetype(body.size()));
}

bool isTicketCode(const QString &text)
{
    // The length test comes first and spares the string conversion for text that cannot be a code.
    return text.size() == base::kTicketCodeLength && base::isTicketCode(text.toStdString());
}

QString normalizeTicketCode(const QString &text)
{
    QString out;
    // Upper-casing comes before the comparisons, so a typed small "l" or "o" is caught as well.
    // For example "1o3l-5678 9d" becomes "103156789D".
    for (const QChar c : text.toUpper()) {
        if (c.isSpace() || c == u'-')
            continue;
        if (c == u'O')
            out += u'0';
        else if (c == u'I' || c == u'L')
            out += u'1';
        else
            out += c;
    }
    return out;
}

QString ticketQr(const QString &shopId, const QString &code)
{
    return QStringLiteral("VXT:") + shopId + u':' + code;
}

QString prettyTicketCode(const QString &code)
{
    if (code.size() != 10)
        return code;
    return code.left(4) + u'-' + code.mid(4, 4) + u'-' + code.mid(8);
}

std::optional<std::pair<QString, QString>> parseTicketQr(const QString &text)
{
    // Compiled once and matched case-sensitively against the whole text. The code part admits
    // every capital letter, wider than the code alphabet, so a payload with a wrong letter still
    // matches here and is then refused by the check below.
    static const QRegularExpression payload(QStringLiteral("^VXT:([A-Za-z0-9_-]{1,40}):([0-9A-Z]{10})$"));
    const QString trimmed = text.trimmed();
    const QRegularExpressionMatch m = payload.match(trimmed);
    if (m.hasMatch()) {
        if (!isTicketCode(m.captured(2)))
            return std::nullopt;
        return std::make_pair(m.captured(1), m.captured(2));
    }
    // Other text, including a payload that misses the pattern, is tried as a typed code; the
    // colons of such a payload survive normalizing and make it fail.
    const QString code = normalizeTicketCode(trimmed);
    if (!isTicketCode(code))
        return std::nullopt;
    // The empty shop id marks a bare code, for which localVerdict skips the shop comparison.
    return std::make_pair(QString(), code);
}

ScanVerdict localVerdict(const TicketLookup &lookup, const QString &text, const QString &ownShopId)
{
    const auto parsed = parseTicketQr(text);
    if (!parsed)
        return ScanVerdict::Invalid;
    // Decided before the lookup, so another shop's code is not searched among this shop's tickets.
    if (!parsed->first.isEmpty() && parsed->first != ownShopId)
        return ScanVerdict::OtherShop;
    // Calling an empty std::function throws, so without a lookup the ticket counts as not found.
    const std::optional<Ticket> ticket = lookup ? lookup(parsed->second) : std::nullopt;
    if (!ticket)
        return ScanVerdict::Unknown;
    if (ticket->status == u"used")
        return ScanVerdict::Used;
    if (ticket->status == u"void")
        return ScanVerdict::Voided;
    if (ticket->status == u"parked")
        return ScanVerdict::Collect;
    return ScanVerdict::Ok;
}

} // namespace core

namespace core {

QString newTicketBatchId(qint64 nowMs, base::Random &random)
{
    // The time makes up the leading part and the random characters separate sales within the same
    // millisecond.
    return QStringLiteral("B") + QString::number(nowMs, 36).toUpper()
            + random.chars(3, u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

QStringList ticketIconKeys()
{
    QStringList keys;
    for (const IconPicture &p : kTicketIcons)
        keys << QString::fromLatin1(p.key);
    return keys;
}

std::vector<quint32> ticketTypeColors()
{
    // Fully opaque ARGB values; the first equals TicketType::kDefaultColor.
    return {0xFF6D4AAB, 0xFF1565C0, 0xFF12868A, 0xFF2E7D32, 0xFFF57C00, 0xFFAD1457, 0xFF6D4C41, 0xFF455A64};
}

QString newTicketTypeId(qint64 nowMs)
{
    return QStringLiteral("t") + QString::number(nowMs, 36);
}

std::vector<TicketType> ticketPresets(TicketKind kind)
{
    const auto make = [](const char *id, QString name, TicketKind k, qint64 price, const char *icon, quint32 color) {
        TicketType t;
        t.id = QString::fromLatin1(id);
        t.name = std::move(name);
        t.kind = k;
        t.price = price;
        t.icon = QString::fromLatin1(icon);
        t.color = color;
        return t;
    };
    if (kind == TicketKind::Entry)
        return {make("adult", QStringLiteral("ຜູ້ໃຫຍ່"), TicketKind::Entry, 20000, "adult", 0xFF6D4AAB),
                make("child", QStringLiteral("ເດັກນ້ອຍ"), TicketKind::Entry, 10000, "child", 0xFFF57C00)};
    TicketType car = make("car", QStringLiteral("ລົດໃຫຍ່"), TicketKind::Parking, 0, "car", 0xFF12868A);
    // Filled by position, so the numbers depend on the order of TimeRate's members. The car's own
    // price stays 0 because its tickets are charged by this tariff, whereas the motorbike has a
    // price and no tariff.
    car.rate = TimeRate{5000, 5000, 60, 0, 10, 30000, 500};
    return {make("moto", QStringLiteral("ລົດຈັກ"), TicketKind::Parking, 2000, "moto", 0xFF1565C0), car};
}

bool sameTicketDay(qint64 aMs, qint64 bMs)
{
    // Compares local dates, so two times a minute apart on either side of midnight are different
    // days.
    return QDateTime::fromMSecsSinceEpoch(aMs).date() == QDateTime::fromMSecsSinceEpoch(bMs).date();
}

TicketDay::TicketDay(qint64 nowMs)
{
    const QDate date = QDateTime::fromMSecsSinceEpoch(nowMs).date();
    startMs = date.startOfDay().toMSecsSinceEpoch();
    // Taken from the next date's start instead of adding 24 hours, since a day with a clock change
    // is shorter or longer. The end is exclusive, so midnight belongs to one day only.
    endMs = date.addDays(1).startOfDay().toMSecsSinceEpoch();
}

void TicketStats::add(const Ticket &t, const TicketDay &day)
{
    if (t.status == u"void")
        return;
    // Sale and use are judged separately, so one ticket can count in both. A timed ticket issued
    // and closed today with a fee of 10,000 adds one sold, one used and 10,000 in money; if issued
    // yesterday, it adds only the use and the fee.
    if (day.holds(t.issuedMs)) {
        ++sold;
        money += t.price;
    }
    if (t.status == u"used" && t.usedMs > 0 && day.holds(t.usedMs)) {
        ++used;
        money += t.fee;
    }
    // No day test here: a car parked since yesterday is still inside.
    if (t.open() && t.kind == TicketKind::Parking)
        ++inside;
}

} // namespace core
