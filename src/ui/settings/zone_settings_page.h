#pragma once

// The shop's zones and their spots, opened from the settings screen: the zone cards of
// TableZonesEditor and a save button that stores them on this device and in the shop's
// configuration (core::saveZoneSettings), the unit word and the legacy spot list kept as they
// are. Edits live only in the page until saved.
// Keys: zoneSettingsPage, zoneSettingsBack, zoneSettingsSave, and the editor's.

#include "core/tables/table_zone.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QWidget>

namespace base {
class Prefs;
}

namespace ui {

class TableZonesEditor;

class ZoneSettingsPage : public QWidget
{
    Q_OBJECT
public:
    // `prefs` (borrowed) holds the zones as the device knows them.
    ZoneSettingsPage(QString shopId, base::Prefs &prefs, QWidget *parent = nullptr);
    ~ZoneSettingsPage() override;

    TableZonesEditor *editor() const { return _editor; }
    QCoro::Task<> save();

Q_SIGNALS:
    void saved();

private:
    QString _shopId;
    base::Prefs &_prefs;
    QString _unitLabel;
    QString _tableNumbers;
    TableZonesEditor *_editor;
};

} // namespace ui
