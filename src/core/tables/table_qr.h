#pragma once

// Which QR codes the table QR screen shows and what each one holds. Every spot of the shop
// gets one code that opens the shop's web menu with the shop and the spot known: the menu
// address + "/?q=" + base64url (padding kept) of "<shopId>|<spot key>". A shop without zones
// and without a spot list counts its spots on the screen instead ("counter mode"). Value type;
// UI thread.

#include "core/tables/table_zone.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace core {

// The link a spot's code carries; the same text is copied, shown and printed.
QString tableQrPayload(const QString &menuBaseUrl, const QString &shopId, const QString &key);

inline constexpr qint64 qrAccentColor = 0xFFFF6B00;

struct TableQrChip
{
    std::optional<QString> zoneId; // none: all zones
    QString label;
    QString glyph;
    qint64 color;
};

class TableQrPlan
{
public:
    TableQrPlan(QString shopId, QString unitLabel, QString tableNumbers, QList<TableZone> zones);

    // The zones given, else the legacy zone of the unit label and numbers.
    const QList<TableZone> &zones() const { return _zones; }
    // One plain zone with blank numbers: spots are counted on the screen.
    bool isCounterMode() const;
    // "ບ່ອນນັ່ງ" with two zones or more, else the unit label as given.
    QString unitWord() const;
    QString title() const { return QStringLiteral("QR Code ຕິດ") + unitWord(); }
    // " N word ": N the keys shown (list mode) or the spot count (counter mode).
    QString countText() const;

    int spotCount() const { return _count; }
    void increment() { ++_count; }
    void decrement();

    bool showsChips() const { return _zones.size() >= 2; }
    QList<TableQrChip> chips() const;
    const std::optional<QString> &selectedZoneId() const { return _zoneId; }
    void select(const std::optional<QString> &zoneId) { _zoneId = zoneId; }

    // The keys shown, zone by zone in order; duplicates kept.
    QStringList keys() const;
    QString label(const QString &key) const { return tableDisplay(key, _zones); }
    qint64 cardColor(const QString &key) const;
    QString payload(const QString &menuBaseUrl, const QString &key) const
    {
        return tableQrPayload(menuBaseUrl, _shopId, key);
    }

private:
    QString _shopId;
    QString _unitLabel;
    QList<TableZone> _zones;
    int _count = 10;
    std::optional<QString> _zoneId;
};

} // namespace core
