#pragma once

// The board of the kitchen display: which orders wait, cook or are done, in what order, which
// of them are new since the last look, what one kitchen station sees of them, and how old each
// one is. It is fed with the shop document and the orders query's latest result (plain maps,
// as the document facade delivers them) and reads the time from a base::Clock, so every rule
// runs in tests without a widget or a store.
//
// Invariants:
//  1. The first orders result after opening only records what waits: nothing rings or
//     prints for it. Later results (also of a changed query or station) ring for every order
//     that was not in the previous waiting group.
//  2. An order is printed automatically at most once while the board lives (_printedIds
//     only grows), however often it leaves the waiting group and comes back.
//  3. Served marks are positions in the order's full `items` list, whichever station looks:
//     two stations marking their own first lines write different marks.
//  4. A shop document whose zones do not read keeps the last zones that did (the legacy zone
//     at first), so one bad colour never keeps the orders off the display.
//
// Owned by the kitchen monitor's model; event-loop thread.

#include "base/json.h"
#include "core/tables/table_zone.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <set>
#include <vector>

namespace base {
class Clock;
}

namespace core {

// One order document: its id (the last segment of its path) and its map.
struct KitchenOrder
{
    QString id;
    base::Json data;
};

// A kitchen station of the shop document's `stations`.
struct KitchenStationEntry
{
    QString id; // the text form of `id`; empty when missing
    QString name; // "ສະຖານີ" when missing or empty
    QSet<QString> categories;
};

// The orders query the board needs: today's orders newest first, or the pending ones.
struct KitchenOrdersQuery
{
    bool today = false;
    qint64 fromMs = 0; // local midnight of the day; 0 when not `today`
    int limit = 300;

    bool operator==(const KitchenOrdersQuery &other) const = default;
};

enum class KitchenGroup { Waiting, Cooking, Done, None };

// What one card of the board lists: a line and its position in the order's full `items`.
struct KitchenLine
{
    int position = 0;
    base::Json line;
};

// The age of an order as the cooks read it: green under 5 minutes, orange to 9, then red.
enum class KitchenAge { Fresh, Late, Overdue };

struct KitchenTypeBadge
{
    QString icon; // a Material icon name
    QString label;
};

class KitchenBoard
{
public:
    explicit KitchenBoard(const base::Clock &clock);

    // --- The shop document ---------------------------------------------------------------
    // A build from the shop document's data (none while it has not arrived or does not exist;
    // `delivered` tells whether a snapshot came at all). A chosen station the shop no longer
    // has falls back to all stations once a snapshot was delivered.
    void applyShop(const std::optional<base::Json> &data, bool delivered);
    bool sendPosToKitchen() const { return _sendPosToKitchen; }
    const QList<TableZone> &zones() const { return _zones; }
    const QList<KitchenStationEntry> &stations() const { return _stations; }
    // The JSON text of the station list when it differs from what was handed out last
    // (always at the first call), else none.
    std::optional<QString> takeStationsJson();

    // The chosen station; empty for all.
    const QString &stationId() const { return _stationId; }
    void setStationId(const QString &id) { _stationId = id; }
    // The chosen station's categories; empty (no filter) when none is chosen or it has none.
    QSet<QString> stationCategories() const;

    // The orders query for the current shop document and day.
    KitchenOrdersQuery ordersQuery() const;

    // --- The orders ----------------------------------------------------------------------
    // The latest result of the orders query; forgetOrders() when the query changed and its
    // first result is still to come.
    void setOrders(std::vector<KitchenOrder> orders);
    void forgetOrders();
    bool hasOrders() const { return _hasOrders; }

    // What a build found new.
    struct Detection
    {
        bool ring = false;
        QStringList toPrint; // ids of new orders not printed automatically before
    };
    // Groups, sorts and looks for new waiting orders (invariants 1, 2). `autoPrint` is
    // whether new orders are to be printed. Nothing happens before the first result.
    Detection rebuild(bool autoPrint);

    const std::vector<KitchenOrder> &waiting() const { return _waiting; }
    const std::vector<KitchenOrder> &cooking() const { return _cooking; }
    const std::vector<KitchenOrder> &done() const { return _done; }
    // The order of the latest result with this id, or null.
    const KitchenOrder *order(const QString &id) const;

    // --- Rules on one order ----------------------------------------------------------------
    static bool isActive(const base::Json &d);
    static KitchenGroup groupOf(const base::Json &d);
    // An empty set lets every line pass; else the add-on category, then the product's.
    static bool itemInCats(const base::Json &line, const QSet<QString> &categories);
    static bool orderHasStationItems(const base::Json &d, const QSet<QString> &categories);
    // The lines a card of the station shows, with their positions in the full list
    // (invariant 3).
    static std::vector<KitchenLine> stationLines(const base::Json &d,
            const QSet<QString> &categories);
    // `servedItems` as positions (fractions dropped); anything unreadable is skipped.
    static QSet<int> servedSet(const base::Json &d);
    // The set with `position` flipped, ascending, as `servedItems` is written.
    static base::Json toggledServed(QSet<int> served, int position);

    // The order's time in epoch ms: `date` as a timestamp, else `dateMs`, else `date` as
    // ISO text, else now.
    qint64 timeOf(const base::Json &d) const;
    // Whole minutes from `ms` to now; 0 for a time in the future.
    int minutesSince(qint64 ms) const;
    static KitchenAge ageOf(int minutes);
    // ARGB of an age: green 0xFF2E7D32, orange 0xFFEF6C00, red 0xFFD32F2F.
    static quint32 ageColor(KitchenAge age);
    static KitchenTypeBadge typeBadge(const QString &orderType);
    // Size, variant, ice (unless "Normal"), "+topping"s and "➕ ໃສ່ <dish>" joined by " · ".
    static QString itemSub(const base::Json &line);
    // The table label: tableDisplay of `tableName`, else "ໜ້າຮ້ານ".
    QString tableLabel(const base::Json &d) const;
    // The queue number when it is 1 or more; 0 otherwise.
    static qint64 queueNumberOf(const base::Json &d);

    // Local midnight of the clock's day, in epoch ms.
    qint64 dayStartMs() const;

private:
    const base::Clock &_clock;
    bool _sendPosToKitchen = false;
    QList<TableZone> _zones;
    QList<KitchenStationEntry> _stations;
    base::Json _stationsJson = base::Json::array();
    std::optional<QString> _lastStationsJson;
    QString _stationId;

    std::vector<KitchenOrder> _orders;
    bool _hasOrders = false;
    std::vector<KitchenOrder> _waiting;
    std::vector<KitchenOrder> _cooking;
    std::vector<KitchenOrder> _done;
    std::set<QString> _seenWaitingIds;
    std::set<QString> _printedIds;
    bool _primed = false;
};

} // namespace core
