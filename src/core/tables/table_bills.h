#pragma once

// What the table monitor and its detail sheet read from a spot's rounds (its pending orders):
// the bill count and total of a card, the bills of tables that match no spot, the header and
// time of a round, the detail text of a line and the state of a spot card. Stored rounds are
// read leniently here: a missing or malformed amount counts 0, so one bad order never blanks a
// whole floor. Stateless; any thread.

#include "base/json.h"
#include "base/money.h"
#include "core/sale/cart_item.h"
#include "core/sale/table_pull_mark.h"
#include "core/tables/table_timer.h"
#include "core/tables/table_zone.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace core {

// The prefix of every order's table name: "Table " + spot key.
inline const QString tableNamePrefix = QStringLiteral("Table ");

inline QString tableNameOf(const QString &key)
{
    return tableNamePrefix + key;
}
// The table name without its leading "Table " (unchanged without one).
QString keyOfTableName(const QString &tableName);

// A round's `finalAmount` in `currency`, rounded once to its unit; zero when missing or not a
// number.
base::Money roundAmount(const base::Json &round, const QString &currency);
// A round's `items`; an empty list when missing or not a list.
base::Json roundItems(const base::Json &round);
// Whether a round (or a seat clock) is part of a bill pulled into a cart: it carries a
// non-empty "pulledBy". The table views count it as gone.
bool isPulled(const base::Json &round);

struct SpotBills
{
    int count = 0;
    base::Money total;
    bool busy() const { return count > 0; }
};

// The count and the sum of `finalAmount` of a spot's rounds that are not pulled, each
// rounded once in `currency`.
SpotBills billsOf(const std::vector<base::Json> &rounds, const QString &currency);

// Every spot key of every zone.
QSet<QString> knownSpotKeys(const QList<TableZone> &zones);

struct OtherPlace
{
    QString key;
    SpotBills bills;
};

// The pending orders of tables named "Table <key>" whose key is no spot of the zones,
// grouped by key in order of first appearance. Names without the prefix are ignored.
QList<OtherPlace> otherPlaces(
        const std::vector<base::Json> &pending, const QSet<QString> &known, const QString &currency);

// The zone that draws other-places cards: id "other", "ອື່ນໆ", no spots, blue grey.
TableZone otherPlacesZone();

// "ຮອບ n", or "ຮອບ n · ➕ ເພີ່ມ" when the round has lines and every one is an add-on.
QString roundHeaderText(const base::Json &round, int number);
// The round's time: `date` when it holds a facade timestamp, else `dateMs` when a number.
std::optional<qint64> roundTimeMs(const base::Json &round);

// The parts under a line's name joined by " · ": size, variant, ice other than "Normal",
// "+" toppings, "➕ ໃສ່ " parent, "📝" note. Empty for a plain line.
QString lineDetailText(const CartItem &line);

// What a spot card shows.
struct SpotCardState
{
    bool active = false; // busy or a clock runs
    QString pill; // "${count} ບິນ", "ກຳລັງໃຊ້" or "ວ່າງ"
    bool free = false; // the pill is the green "ວ່າງ"
    bool showClock = false;
    bool showStart = false;
    QString chargeLine; // empty without a table charge
    QString amount; // empty when no amount is shown
    bool opensDetail = false; // a tap opens the detail sheet, else takes an order
};

SpotCardState spotCardState(
        const TableZone &zone, const SpotBills &bills, bool clockRuns, const QString &currencyWord);

// What the detail sheet of one table shows, from its rounds (none while the query has not
// answered), its zone and its clock.
struct TableSheetState
{
    bool freeView = false; // answered, no rounds, no rate: "the table is free"
    bool hasRate = false;
    bool clockRuns = false;
    bool canSettle = false; // a round or a running clock
    base::Money billsTotal;
    QString hint; // shown when there are no rounds
    QString settleText; // "ຄິດເງິນ", or "ຢຸດ & ຄິດເງິນ" while a clock runs
};

TableSheetState tableSheetState(const std::optional<std::vector<base::Json>> &rounds,
        const std::optional<TableZone> &zone, const std::optional<TableTimer> &clock,
        const QString &currency);
// The bills and, when the table can be settled, its seat charges at `nowMs`, "#,###" and the
// currency word.
QString tableLiveTotal(const TableSheetState &state, const std::optional<TableZone> &zone,
        const QString &label, const std::optional<TableTimer> &clock, qint64 nowMs,
        const QString &currency);

} // namespace core
