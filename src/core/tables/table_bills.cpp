/*
 * Derives what the table views show from the raw JSON of rounds. roundAmount, roundItems and
 * isPulled are the lenient readers the rest builds on. billsOf and otherPlaces sum rounds into
 * SpotBills, from which spotCardState makes a card; tableSheetState makes the detail sheet's
 * state, and tableLiveTotal adds the seat charges to that state's total. Nothing is kept between
 * calls, so a live total is refreshed by calling again with a later nowMs.
 */
#include "core/tables/table_bills.h"

#include "base/json_reader.h"
#include "base/money.h"
#include "core/docstore/timestamp.h"
#include "core/money/shop_currency.h"
#include "core/tables/seat_service.h"
#include "core/tables/service_line.h"

namespace core {

namespace {

double numberOr0(const base::Json &map, const char *key)
{
    if (!map.is_object())
        return 0;
    const auto it = map.find(key);
    // A number stored as text is not parsed; it counts 0 like a missing one.
    return it != map.end() && it->is_number() ? it->get<double>() : 0.0;
}

} // namespace

QString keyOfTableName(const QString &tableName)
{
    // The prefix ends in a space and its case matters: "Table 5" gives "5", while "Table5" and
    // "table 5" come back unchanged.
    return tableName.startsWith(tableNamePrefix) ? tableName.mid(tableNamePrefix.size())
                                                 : tableName;
}

base::Money roundAmount(const base::Json &round, const QString &currency)
{
    return shopMoney(numberOr0(round, "finalAmount"), currency);
}

base::Json roundItems(const base::Json &round)
{
    if (round.is_object()) {
        const auto it = round.find("items");
        if (it != round.end() && it->is_array())
            return *it;
    }
    return base::Json::array();
}

bool isPulled(const base::Json &round)
{
    // The one test for a pulled round or clock, shared by the queue number, the clock watch and
    // the counts below, so that they agree on what is gone from a table.
    return !base::jTextOnly(round, kPulledByKey).isEmpty();
}

SpotBills billsOf(const std::vector<base::Json> &rounds, const QString &currency)
{
    SpotBills bills;
    // Starts as zero of the given currency, so a spot without rounds still has a total in that
    // currency.
    bills.total = base::Money::ofUnits(0, currency);
    for (const base::Json &r : rounds) {
        if (isPulled(r))
            continue;
        ++bills.count;
        bills.total += roundAmount(r, currency);
    }
    return bills;
}

QSet<QString> knownSpotKeys(const QList<TableZone> &zones)
{
    QSet<QString> keys;
    for (const TableZone &zone : zones) {
        // otherPlaces compares these keys with what follows "Table " in an order's name, so keyOf
        // must spell a key exactly as the orders carry it; otherwise a spot's orders would show up
        // under other places.
        for (const QString &spot : zone.spots())
            keys.insert(zone.keyOf(spot));
    }
    return keys;
}

QList<OtherPlace> otherPlaces(
        const std::vector<base::Json> &pending, const QSet<QString> &known, const QString &currency)
{
    QList<OtherPlace> places;
    for (const base::Json &order : pending) {
        const QString name = base::jTextOnly(order, "tableName");
        if (!name.startsWith(tableNamePrefix) || isPulled(order))
            continue;
        const QString key = name.mid(tableNamePrefix.size());
        if (known.contains(key))
            continue;
        // Searching the list itself keeps the order of first appearance: orders for A, B and A
        // give A with two bills, then B with one.
        auto it = std::find_if(
                places.begin(), places.end(), [&key](const OtherPlace &p) { return p.key == key; });
        if (it == places.end()) {
            places.append(OtherPlace{key, {0, base::Money::ofUnits(0, currency)}});
            // append may move the list's storage, so the iterator has to be taken again before it
            // is used.
            it = places.end() - 1;
        }
        ++it->bills.count;
        it->bills.total += roundAmount(order, currency);
    }
    return places;
}

TableZone otherPlacesZone()
{
    TableZone zone;
    zone.id = QStringLiteral("other");
    zone.name = QStringLiteral("ອື່ນໆ");
    zone.icon = QStringLiteral("star");
    zone.color = 0xFF455A64;
    return zone;
}

QString roundHeaderText(const base::Json &round, int number)
{
    const base::Json items = roundItems(round);
    // Starts false for a round without lines, which the loop could not rule out. After that a
    // single line without a parent, or one that is not an object, is enough to drop the mark.
    bool allAddOns = !items.empty();
    for (const base::Json &line : items) {
        if (!line.is_object() || base::jTextOnly(line, "addOnTo").isEmpty()) {
            allAddOns = false;
            break;
        }
    }
    const QString text = QStringLiteral("ຮອບ %1").arg(number);
    return allAddOns ? text + QStringLiteral(" · ➕ ເພີ່ມ") : text;
}

std::optional<qint64> roundTimeMs(const base::Json &round)
{
    if (!round.is_object())
        return std::nullopt;
    // A "date" that does not parse as a timestamp does not end the search; "dateMs" still gets its
    // turn.
    if (const auto date = round.find("date"); date != round.end()) {
        if (const std::optional<Timestamp> ts = Timestamp::fromJson(*date))
            return ts->millisecondsSinceEpoch();
    }
    if (const auto ms = round.find("dateMs"); ms != round.end() && ms->is_number())
        return ms->get<qint64>();
    return std::nullopt;
}

QString lineDetailText(const CartItem &line)
{
    // Empty fields add no part and so no stray separator: a line with only the variant "Large" and
    // the note "hot" reads "Large · 📝hot".
    QStringList parts;
    if (const QString size = line.sizeText(); !size.isEmpty())
        parts << size;
    if (!line.variantLabel.isEmpty())
        parts << line.variantLabel;
    if (!line.ice.isEmpty() && line.ice != u"Normal")
        parts << line.ice;
    for (const Product &t : line.toppings)
        parts << QStringLiteral("+") + t.name;
    if (!line.addOnTo.isEmpty())
        parts << QStringLiteral("➕ ໃສ່ ") + line.addOnTo;
    if (!line.note.isEmpty())
        parts << QStringLiteral("📝") + line.note;
    return parts.join(QStringLiteral(" · "));
}

SpotCardState spotCardState(
        const TableZone &zone, const SpotBills &bills, bool clockRuns, const QString &currencyWord)
{
    SpotCardState s;
    const bool hasRate = zone.timeRate.has_value();
    s.active = bills.busy() || clockRuns;
    // Bills come before the clock in the pill: two bills with a running clock show "2 ບິນ", while
    // showClock still follows the clock alone.
    if (bills.busy())
        s.pill = QStringLiteral("%1 ບິນ").arg(bills.count);
    else if (clockRuns)
        s.pill = QStringLiteral("ກຳລັງໃຊ້");
    else {
        s.pill = QStringLiteral("ວ່າງ");
        s.free = true;
    }
    s.showClock = clockRuns;
    // Offered only where there is a rate to charge by, and not once the spot has a clock or open
    // bills.
    s.showStart = !clockRuns && hasRate && !bills.busy();
    if (zone.tableCharge > 0)
        s.chargeLine = chargeName(zone.name) + u' ' + svcMoney(zone.tableCharge);
    // The flat charge is due as soon as a clock runs, even without a bill. The time charge is not
    // in this amount: bills of 100,000 and a table charge of 50,000 show 150,000 however long the
    // clock has run. The charge takes the currency of the bills' total so that the two can be
    // added.
    if (bills.busy() || (s.active && zone.tableCharge > 0))
        s.amount = svcMoney(bills.total + base::Money::ofUnits(zone.tableCharge, bills.total.currency()))
                + u' ' + currencyWord;
    s.opensDetail = s.active || hasRate;
    return s;
}

TableSheetState tableSheetState(const std::optional<std::vector<base::Json>> &rounds,
        const std::optional<TableZone> &zone, const std::optional<TableTimer> &clock,
        const QString &currency)
{
    TableSheetState s;
    s.billsTotal = base::Money::ofUnits(0, currency);
    s.hasRate = zone && zone->timeRate.has_value();
    s.clockRuns = clock.has_value();
    // Rounds that have not arrived and an empty list both count as no round here, giving a hint
    // and a zero total. Only the empty list can set freeView, so a table is not called free before
    // the query answers.
    const bool anyRound = rounds && !rounds->empty();
    if (rounds)
        s.billsTotal = billsOf(*rounds, currency).total;
    s.freeView = rounds && rounds->empty() && !s.hasRate;
    s.canSettle = anyRound || s.clockRuns;
    if (!anyRound)
        s.hint = s.clockRuns ? QStringLiteral("ຍັງບໍ່ໄດ້ສັ່ງເຄື່ອງ — ກົດ \"ສັ່ງເພີ່ມ\" ໄດ້")
                             : QStringLiteral("ກົດ \"ເລີ່ມ\" ເມື່ອລູກຄ້າເລີ່ມໃຊ້");
    s.settleText = s.clockRuns ? QStringLiteral("ຢຸດ & ຄິດເງິນ") : QStringLiteral("ຄິດເງິນ");
    return s;
}

QString tableLiveTotal(const TableSheetState &state, const std::optional<TableZone> &zone,
        const QString &label, const std::optional<TableTimer> &clock, qint64 nowMs,
        const QString &currency)
{
    const QString currencyWord = ccyWord(currency);
    // Seat charges count only once there is a round or a running clock. A free table in a zone
    // with a table charge of 50,000 therefore shows 0, not 50,000.
    const base::Money seats = base::Money::ofUnits(
            state.canSettle ? seatServiceTotal(zone, label, clock, nowMs, currency) : 0, currency);
    return svcMoney(state.billsTotal + seats) + u' ' + currencyWord;
}

} // namespace core
