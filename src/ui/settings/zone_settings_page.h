#pragma once

// The shop's zones and their spots, opened from the settings screen: the zone cards of
// TableZonesEditor and a save button that stores them on this device and in the shop's
// configuration (data::ZoneSettingsStore), the unit word and the legacy spot list kept as they
// are. Edits live only in the page until saved.
// Keys: zoneSettingsPage, zoneSettingsBack, zoneSettingsSave, and the editor's.

#include "core/tables/table_zone.h"
#include "data/tables/zone_settings.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QWidget>

namespace base {
class Clock;
}

namespace ui {

class TableZonesEditor;

class ZoneSettingsPage : public QWidget
{
    Q_OBJECT
public:
    // The store's preferences hold the zones as the device knows them.
    // Fees are shown in `currency`, the shop's base currency.
    ZoneSettingsPage(QString shopId, data::ZoneSettingsStore store, QString currency,
            const base::Clock &clock, QWidget *parent = nullptr);
    ~ZoneSettingsPage() override;

    TableZonesEditor *editor() const { return _editor; }
    QCoro::Task<> save();

Q_SIGNALS:
    void saved();

private:
    QString _shopId;
    data::ZoneSettingsStore _store;
    QString _unitLabel;
    QString _tableNumbers;
    TableZonesEditor *_editor;
};

} // namespace ui
