/*
 * Turns a seat's flat charge and its clock into cart lines, a total and badge texts.
 * seatServiceLines sets the prices and seatServiceTotal only sums its lines, so a total agrees
 * with the lines built for the same nowMs. Nothing is kept between calls; the time charge moves on
 * only because the caller passes a later nowMs.
 */
#include "core/tables/seat_service.h"

#include "base/money.h"
#include "core/money/shop_currency.h"
#include "core/tables/service_line.h"

#include <QDateTime>

namespace core {

QString timeOfDay(qint64 epochMs)
{
    return QDateTime::fromMSecsSinceEpoch(epochMs).toString(QStringLiteral("HH:mm"));
}

QList<CartItem> seatServiceLines(qint64 nowMs, const std::optional<TimeRate> &rate,
        const QString &label, qint64 tableCharge, const std::optional<TableTimer> &timer,
        const QString &currency)
{
    QList<CartItem> lines;
    // A charge of 0 or below gives no line, so a zone without a table charge adds nothing to the
    // bill.
    if (tableCharge > 0)
        lines << serviceLine(
                QStringLiteral("table:") + label, chargeName(label), shopMoney(double(tableCharge), currency));
    if (rate && timer) {
        const Duration elapsed = timer->elapsed(nowMs);
        QString note = QStringLiteral("ເລີ່ມ ") + timeOfDay(timer->startMs);
        if (timer->pausedMs >= 1)
            note += QStringLiteral(" · ພັກ ") + durationText(Duration(timer->pausedMs));
        // serviceLine puts "svc_" before the key, which makes the product id "svc_time:" + label.
        // isTimeLine looks for that beginning, so the key here and the test there must change
        // together.
        lines << serviceLine(QStringLiteral("time:") + label,
                QStringLiteral("ຄ່າເວລາ %1 (%2)").arg(label, durationText(elapsed)),
                shopMoney(double(rate->charge(elapsed)), currency), note);
    }
    return lines;
}

qint64 seatServiceTotal(const std::optional<TableZone> &zone, const QString &label,
        const std::optional<TableTimer> &timer, qint64 nowMs, const QString &currency)
{
    if (!zone)
        return 0;
    qint64 total = 0;
    for (const CartItem &line :
            seatServiceLines(nowMs, zone->timeRate, label, zone->tableCharge, timer, currency))
        total += qint64(base::roundHalfAway(line.totalPrice.toDouble()));
    return total;
}

bool isTimeLine(const CartItem &line)
{
    return line.product.id.startsWith(QStringLiteral("svc_time"));
}

QList<ZoneBadge> zoneServiceBadges(const TableZone &zone)
{
    QList<ZoneBadge> badges;
    if (zone.tableCharge > 0)
        badges << ZoneBadge{QStringLiteral("chair"),
                chargeName(zone.name) + u' ' + svcMoney(zone.tableCharge)};
    if (zone.timeRate) {
        // A rate with no hourly price shows its first-hour price instead: perHour 0 and firstHour
        // 20,000 give "20,000/ຊມ".
        const qint64 hourly = zone.timeRate->perHour > 0 ? zone.timeRate->perHour
                                                         : zone.timeRate->firstHour;
        badges << ZoneBadge{QStringLiteral("timer"), svcMoney(hourly) + QStringLiteral("/ຊມ")};
    }
    return badges;
}

} // namespace core
