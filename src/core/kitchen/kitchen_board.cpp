/*
 * Sorts order documents into the display's groups and reports which waiting ones are new. Shop
 * data sets the stations, zones and the query to run; the query's result is stored as it comes,
 * and only rebuild() turns it into groups. A changed shop document, station or result therefore
 * shows in the groups after the next rebuild(). New orders are found by comparing the waiting ids
 * with those of the previous rebuild. The static rules read the raw maps and treat missing, null
 * or wrongly typed fields as absent.
 */
#include "core/kitchen/kitchen_board.h"

#include "base/clock.h"
#include "base/log.h"
#include "core/catalogue/categories/category_kind.h"
#include "core/common/field_reader.h"
#include "core/docstore/timestamp.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace core {

namespace {

using base::Json;

// Missing and null are the same to callers. The pointer leads into `map`, so it is valid only
// while that map lives unchanged.
const Json *field(const Json &map, const char *key)
{
    if (!map.is_object())
        return nullptr;
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return nullptr;
    return &*it;
}

// The text form of a value; empty when missing.
QString textAt(const Json &map, const char *key)
{
    const Json *v = field(map, key);
    return v ? FieldReader::textOf(*v) : QString();
}

// The shared empty array lets a reference be returned even when the order has no usable list.
// Otherwise the reference leads into `d`.
const Json &itemsOf(const Json &d)
{
    static const Json none = Json::array();
    const Json *items = field(d, "items");
    return items && items->is_array() ? *items : none;
}

QString productText(const Json &line, const char *key)
{
    const Json *product = field(line, "product");
    if (!product || !product->is_object())
        return {};
    return textAt(*product, key);
}

} // namespace

// The clock is kept by reference and must outlive the board.
KitchenBoard::KitchenBoard(const base::Clock &clock)
    : _clock(clock)
    , _zones{legacyZone(QStringLiteral("ໂຕະ"), QString())}
{ }

void KitchenBoard::applyShop(const std::optional<base::Json> &data, bool delivered)
{
    // This local copy keeps the pointers from field() valid for the whole method. Data that is
    // absent or not a map becomes null, in which every lookup finds nothing.
    const Json config = data && data->is_object() ? *data : Json();
    const Json *send = field(config, "sendPosToKitchen");
    // Only a JSON true switches this on; the text "true" or the number 1 leaves it off.
    _sendPosToKitchen = send && send->is_boolean() && send->get<bool>();

    try {
        // If zonesFromConfig throws, the assignment never happens and _zones keeps its old
        // content.
        _zones = zonesFromConfig(config);
    } catch (const std::exception &e) {
        // Invariant 4: the zones only name tables; the display goes on with the last ones.
        base::logLine(QStringLiteral("kitchen: zones not read, the last ones stay: ")
                + base::errorText(e));
    }

    // Unlike the zones, stations have no fallback: a document without them empties the list.
    _stations.clear();
    _stationsJson = Json::array();
    if (const Json *list = field(config, "stations"); list && list->is_array()) {
        for (const Json &entry : *list) {
            if (!entry.is_object())
                continue;
            // The raw entry is kept, so fields not read here still reach takeStationsJson().
            _stationsJson.push_back(entry);
            KitchenStationEntry station;
            station.id = textAt(entry, "id");
            station.name = textAt(entry, "name");
            if (station.name.isEmpty())
                station.name = QStringLiteral("ສະຖານີ");
            if (const Json *cats = field(entry, "categories"); cats && cats->is_array()) {
                for (const Json &c : *cats)
                    station.categories.insert(FieldReader::textOf(c));
            }
            _stations.append(station);
        }
    }

    // Before the first snapshot the station list is empty, and without the `delivered` test a
    // station chosen earlier would be dropped at once.
    if (delivered && !_stationId.isEmpty()
            && std::none_of(_stations.begin(), _stations.end(),
                    [this](const KitchenStationEntry &s) { return s.id == _stationId; }))
        _stationId.clear();
}

// Handing the text out also records it, so a second call without a change gives none. The first
// call returns "[]" even when there are no stations.
std::optional<QString> KitchenBoard::takeStationsJson()
{
    const QString text = QString::fromUtf8(base::dumpJson(_stationsJson));
    if (_lastStationsJson && *_lastStationsJson == text)
        return std::nullopt;
    _lastStationsJson = text;
    return text;
}

// A chosen id that matches no station also gives the empty set, so all orders show until the
// stations arrive.
QSet<QString> KitchenBoard::stationCategories() const
{
    if (_stationId.isEmpty())
        return {};
    for (const KitchenStationEntry &s : _stations) {
        if (s.id == _stationId)
            return s.categories;
    }
    return {};
}

qint64 KitchenBoard::dayStartMs() const
{
    const QDateTime midnight(_clock.nowLocal().date(), QTime(0, 0));
    return midnight.toMSecsSinceEpoch();
}

KitchenOrdersQuery KitchenBoard::ordersQuery() const
{
    KitchenOrdersQuery q;
    q.today = _sendPosToKitchen;
    // fromMs stays 0 for the pending query, so that query compares equal across midnight. The
    // query for today changes with the day.
    q.fromMs = _sendPosToKitchen ? dayStartMs() : 0;
    return q;
}

void KitchenBoard::setOrders(std::vector<KitchenOrder> orders)
{
    _orders = std::move(orders);
    _hasOrders = true;
}

// The groups and the seen ids stay, so the old cards remain until the next result, which is then
// compared with what waited before.
void KitchenBoard::forgetOrders()
{
    _orders.clear();
    _hasOrders = false;
}

// Searches all orders of the result, including those the station filter hides. The pointer is
// invalid after the next setOrders() or forgetOrders().
const KitchenOrder *KitchenBoard::order(const QString &id) const
{
    for (const KitchenOrder &o : _orders) {
        if (o.id == id)
            return &o;
    }
    return nullptr;
}

KitchenBoard::Detection KitchenBoard::rebuild(bool autoPrint)
{
    Detection found;
    if (!_hasOrders)
        return found;
    _waiting.clear();
    _cooking.clear();
    _done.clear();
    const QSet<QString> cats = stationCategories();
    for (const KitchenOrder &o : _orders) {
        // The test for an empty set matters for orders without lines: any_of over no lines is
        // false, so they would vanish even with no filter.
        if (!cats.isEmpty() && !orderHasStationItems(o.data, cats))
            continue;
        switch (groupOf(o.data)) {
        case KitchenGroup::Waiting:
            _waiting.push_back(o);
            break;
        case KitchenGroup::Cooking:
            _cooking.push_back(o);
            break;
        case KitchenGroup::Done:
            _done.push_back(o);
            break;
        case KitchenGroup::None:
            break;
        }
    }
    const auto oldestFirst = [this](const KitchenOrder &a, const KitchenOrder &b) {
        return timeOf(a.data) < timeOf(b.data);
    };
    std::stable_sort(_waiting.begin(), _waiting.end(), oldestFirst);
    std::stable_sort(_cooking.begin(), _cooking.end(), oldestFirst);
    // Swapped arguments put the newest finished order first. The stable sort keeps orders with
    // equal times in query order.
    std::stable_sort(_done.begin(), _done.end(),
            [&](const KitchenOrder &a, const KitchenOrder &b) { return oldestFirst(b, a); });

    std::set<QString> waitingIds;
    for (const KitchenOrder &o : _waiting) {
        waitingIds.insert(o.id);
        // The id is recorded before this test, so the first rebuild fills the list without
        // ringing.
        if (!_primed || _seenWaitingIds.count(o.id))
            continue;
        found.ring = true;
        // insert() reports true only for an id not yet in the set, so an order that returns from
        // cooking rings again but does not print again. With autoPrint off the id is not recorded,
        // and the order can still print if it later returns as new.
        if (autoPrint && _printedIds.insert(o.id).second)
            found.toPrint.append(o.id);
    }
    // Replacing the set, not adding to it, is what makes an order that left the waiting group
    // count as new on its return.
    _seenWaitingIds = std::move(waitingIds);
    _primed = true;
    return found;
}

// A pending order is active even without a kitchen status. An order with another status, such as
// "completed", is active only while the kitchen status is waiting or cooking.
bool KitchenBoard::isActive(const base::Json &d)
{
    const QString status = textAt(d, "status");
    const QString kitchen = textAt(d, "kitchenStatus");
    if (status == u"voided" || kitchen == u"done")
        return false;
    if (status == u"pending")
        return true;
    return kitchen == u"waiting" || kitchen == u"cooking";
}

KitchenGroup KitchenBoard::groupOf(const base::Json &d)
{
    const QString kitchen = textAt(d, "kitchenStatus");
    if (textAt(d, "status") != u"voided" && kitchen == u"done")
        return KitchenGroup::Done;
    // A voided order ends here even when the kitchen had finished it, since the branch above
    // excludes it and isActive() rejects it.
    if (!isActive(d))
        return KitchenGroup::None;
    return kitchen == u"cooking" ? KitchenGroup::Cooking : KitchenGroup::Waiting;
}

// A match on either category is enough, so an add-on of category "drinks" on a "noodles" product
// shows at both stations. A line that is not a map counts as having the empty category.
bool KitchenBoard::itemInCats(const base::Json &line, const QSet<QString> &categories)
{
    if (categories.isEmpty())
        return true;
    if (!line.is_object())
        return categories.contains(QString());
    const QString addOnCat = textAt(line, "addOnCat");
    if (!addOnCat.isEmpty() && categories.contains(addOnCat))
        return true;
    return categories.contains(productText(line, "category"));
}

bool KitchenBoard::orderHasStationItems(const base::Json &d, const QSet<QString> &categories)
{
    const Json &items = itemsOf(d);
    return std::any_of(items.begin(), items.end(),
            [&](const Json &line) { return itemInCats(line, categories); });
}

std::vector<KitchenLine> KitchenBoard::stationLines(const base::Json &d,
        const QSet<QString> &categories)
{
    std::vector<KitchenLine> out;
    const Json &items = itemsOf(d);
    for (size_t i = 0; i < items.size(); ++i) {
        // The index comes from the full list, not from `out`: if a station takes the last two of
        // three lines, they keep positions 1 and 2.
        if (itemInCats(items[i], categories))
            out.push_back({int(i), items[i]});
    }
    return out;
}

QSet<int> KitchenBoard::servedSet(const base::Json &d)
{
    QSet<int> out;
    const Json *served = field(d, "servedItems");
    if (!served || !served->is_array())
        return out;
    for (const Json &v : *served) {
        if (v.is_number() && std::isfinite(v.get<double>()))
            out.insert(int(std::trunc(v.get<double>())));
    }
    return out;
}

// `served` is a copy, so the caller's set is unchanged. From {0, 2}, position 2 gives [0] and
// position 1 gives [0, 1, 2]. Sorting is needed because QSet has no fixed order.
base::Json KitchenBoard::toggledServed(QSet<int> served, int position)
{
    if (!served.remove(position))
        served.insert(position);
    QList<int> sorted(served.begin(), served.end());
    std::sort(sorted.begin(), sorted.end());
    Json out = Json::array();
    for (int p : sorted)
        out.push_back(p);
    return out;
}

qint64 KitchenBoard::timeOf(const base::Json &d) const
{
    const Json *date = field(d, "date");
    if (date) {
        if (const auto ts = Timestamp::fromJson(*date))
            return ts->millisecondsSinceEpoch();
    }
    if (const Json *ms = field(d, "dateMs"); ms && ms->is_number())
        return qint64(ms->get<double>());
    if (date && date->is_string()) {
        const QDateTime parsed = QDateTime::fromString(
                QString::fromStdString(date->get<std::string>()), Qt::ISODateWithMs);
        if (parsed.isValid())
            return parsed.toMSecsSinceEpoch();
    }
    // An order without a readable time counts as just arrived, so its age is 0 minutes.
    return _clock.nowMs();
}

int KitchenBoard::minutesSince(qint64 ms) const
{
    const qint64 diff = _clock.nowMs() - ms;
    // Division drops the started minute: 59,999 ms is 0 and 60,000 ms is 1.
    return diff <= 0 ? 0 : int(diff / 60000);
}

KitchenAge KitchenBoard::ageOf(int minutes)
{
    if (minutes >= 10)
        return KitchenAge::Overdue;
    if (minutes >= 5)
        return KitchenAge::Late;
    return KitchenAge::Fresh;
}

quint32 KitchenBoard::ageColor(KitchenAge age)
{
    switch (age) {
    case KitchenAge::Fresh:
        return 0xFF2E7D32;
    case KitchenAge::Late:
        return 0xFFEF6C00;
    case KitchenAge::Overdue:
        break;
    }
    return 0xFFD32F2F;
}

KitchenTypeBadge KitchenBoard::typeBadge(const QString &orderType)
{
    const QString t = orderType.toLower();
    // Delivery is tested first, so a type containing both "qr" and "deliv" is a delivery. Unknown
    // or empty types fall through to takeaway.
    if (t.contains(u"deliv"))
        return {QStringLiteral("delivery_dining"), QStringLiteral("ສົ່ງ")};
    if (t.contains(u"qr") || t.contains(u"dine") || t.contains(u"table"))
        return {QStringLiteral("restaurant"), QStringLiteral("ກິນຢູ່ຮ້ານ")};
    return {QStringLiteral("takeout_dining"), QStringLiteral("ຫໍ່ກັບ")};
}

QString KitchenBoard::itemSub(const base::Json &line)
{
    QStringList parts;
    const auto add = [&](const QString &s) {
        if (!s.isEmpty())
            parts.append(s);
    };
    add(sizeDisplayText(textAt(line, "size"), textAt(line, "sizeLabel")));
    add(textAt(line, "variantLabel"));
    const QString ice = textAt(line, "ice");
    if (ice != u"Normal")
        add(ice);
    if (const Json *toppings = field(line, "toppings"); toppings && toppings->is_array()) {
        for (const Json &t : *toppings)
            parts.append(QStringLiteral("+") + (t.is_object() ? textAt(t, "name") : QString()));
    }
    const QString addOnTo = textAt(line, "addOnTo");
    if (!addOnTo.isEmpty())
        parts.append(QStringLiteral("➕ ໃສ່ ") + addOnTo);
    return parts.join(QStringLiteral(" · "));
}

QString KitchenBoard::tableLabel(const base::Json &d) const
{
    const QString name = textAt(d, "tableName");
    if (name.isEmpty())
        return QStringLiteral("ໜ້າຮ້ານ");
    return tableDisplay(name, _zones);
}

qint64 KitchenBoard::queueNumberOf(const base::Json &d)
{
    const Json *q = field(d, "queueNumber");
    if (!q || !q->is_number())
        return 0;
    // The fraction is dropped before the range test, so 3.7 gives 3 and 0.9 gives 0. A number
    // stored as text was already rejected above.
    const qint64 n = qint64(std::trunc(q->get<double>()));
    return n >= 1 ? n : 0;
}

} // namespace core
