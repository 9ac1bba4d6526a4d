#pragma once

// A seat's charges as bill lines: the zone's flat table charge and the time charge of the
// spot's clock. Neither is stored on the spot's orders while guests sit; both are computed
// when shown and enter the cart only when the table's bill is pulled. A time line is told by
// its product id beginning with "svc_time". Any thread.

#include "core/sale/cart_item.h"
#include "core/tables/table_timer.h"
#include "core/tables/table_zone.h"
#include "core/tables/time_rate.h"

#include <QList>
#include <QString>

#include <optional>

namespace core {

// At most two lines: "table:" + label when tableCharge > 0, then "time:" + label when both
// a rate and a timer are given (also at price 0). The time line's note names the start and
// the finished pauses.
QList<CartItem> seatServiceLines(qint64 nowMs, const std::optional<TimeRate> &rate,
        const QString &label, qint64 tableCharge, const std::optional<TableTimer> &timer,
        const QString &currency);
// The sum of those lines for a zone, each rounded to whole kip; 0 without a zone.
qint64 seatServiceTotal(const std::optional<TableZone> &zone, const QString &label,
        const std::optional<TableTimer> &timer, qint64 nowMs, const QString &currency);
bool isTimeLine(const CartItem &line);

struct ZoneBadge
{
    QString glyph; // Material icon name
    QString text;
};

// The zone's charges as badges: "ຄ່າ… 50,000" with a chair, then the hourly price "…/ຊມ"
// with a timer.
QList<ZoneBadge> zoneServiceBadges(const TableZone &zone);

// "HH:mm" local time of epoch ms.
QString timeOfDay(qint64 epochMs);

} // namespace core
