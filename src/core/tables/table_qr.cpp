/*
 * Turns the shop's zones into the spot keys of the QR screen, and each key into the link its code
 * carries. The constructor settles the zone list once, so it holds at least one zone. Counter
 * mode, spot word, chips and keys are then worked out from that list on each call, together with
 * the on-screen count and the selected zone.
 */
#include "core/tables/table_qr.h"

#include <QByteArray>

namespace core {

QString tableQrPayload(const QString &menuBaseUrl, const QString &shopId, const QString &key)
{
    // Shop "s1" and key "5" give "s1|5", encoded as "czF8NQ==".
    const QByteArray encoded = (shopId + u'|' + key).toUtf8().toBase64(QByteArray::Base64UrlEncoding);
    return menuBaseUrl + QStringLiteral("/?q=") + QString::fromLatin1(encoded);
}

// The legacy zone reads the member _unitLabel because the parameter has been moved from by then,
// so _unitLabel must stay declared before _zones.
TableQrPlan::TableQrPlan(QString shopId, QString unitLabel, QString tableNumbers, QList<TableZone> zones)
    : _shopId(std::move(shopId))
    , _unitLabel(std::move(unitLabel))
    , _zones(zones.isEmpty() ? QList<TableZone>{legacyZone(_unitLabel, tableNumbers)} : std::move(zones))
{ }

bool TableQrPlan::isCounterMode() const
{
    return _zones.size() == 1 && _zones.front().plain && _zones.front().numbers.trimmed().isEmpty();
}

QString TableQrPlan::unitWord() const
{
    return _zones.size() >= 2 ? QStringLiteral("ບ່ອນນັ່ງ") : _unitLabel;
}

QString TableQrPlan::countText() const
{
    const qsizetype n = isCounterMode() ? _count : keys().size();
    return QStringLiteral(" %1 %2 ").arg(n).arg(unitWord());
}

void TableQrPlan::decrement()
{
    if (_count > 1)
        --_count;
}

QList<TableQrChip> TableQrPlan::chips() const
{
    if (!showsChips())
        return {};
    QList<TableQrChip> chips{{std::nullopt, QStringLiteral("ທັງໝົດ"), QStringLiteral("apps"), qrAccentColor}};
    for (const TableZone &z : _zones)
        chips.append({z.id, z.name, zoneGlyph(z.icon), z.color});
    return chips;
}

QStringList TableQrPlan::keys() const
{
    const bool counter = isCounterMode();
    QStringList keys;
    for (const TableZone &z : _zones) {
        // A selected id that no zone has leaves the result empty.
        if (_zoneId && z.id != *_zoneId)
            continue;
        QStringList spots;
        if (counter) {
            for (int i = 1; i <= _count; ++i)
                spots << QString::number(i);
        } else {
            // Outside counter mode a zone with blank numbers still gets spots 1 to 40.
            spots = parseSpots(z.numbers, 40);
        }
        for (const QString &spot : std::as_const(spots))
            keys << z.keyOf(spot);
    }
    return keys;
}

qint64 TableQrPlan::cardColor(const QString &key) const
{
    const auto zone = zoneOfKey(key, _zones);
    return zone ? zone->color : qrAccentColor;
}

} // namespace core
