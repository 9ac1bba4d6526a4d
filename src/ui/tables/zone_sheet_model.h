#pragma once

// The working state of the sheet that adds or edits one zone: name and spot texts, icon,
// colour, the last service value, and the one validation message shown. save() runs the four
// checks in order and gives the zone to keep. UI thread.

#include "core/tables/zone_editing.h"
#include "ui/tables/zone_service_fields_model.h"

#include <QObject>
#include <QSet>
#include <QStringList>

#include <optional>

namespace base {
class Clock;
}

namespace ui {

class ZoneSheetModel : public QObject
{
    Q_OBJECT

public:
    ZoneSheetModel(std::optional<core::TableZone> zone, QSet<QString> takenNames, bool canDelete,
            const base::Clock &clock, QObject *parent = nullptr);

    const std::optional<core::TableZone> &zone() const { return _zone; }
    bool isNew() const { return !_zone; }
    bool isPlain() const { return _zone && _zone->plain; }
    bool canDelete() const { return _canDelete; }

    const QString &name() const { return _name; }
    const QString &numbers() const { return _numbers; }
    const QString &icon() const { return _icon; }
    qint64 color() const { return _color; }
    const std::optional<QString> &error() const { return _error; }

    // The trimmed name, "ໂຊນ" while blank.
    QString displayName() const;
    // The display name and the first previewed spot.
    QString title() const;
    // The spots the typed text gives: '1'..'40' for a blank plain zone, none for others.
    QStringList preview() const;
    QString spotHelp() const;
    bool showsRenameWarning() const;
    static QString renameWarning();

    void setName(const QString &text);
    void setNumbers(const QString &text);
    void pickPreset(int index);
    void setIcon(const QString &key);
    void setColor(qint64 color);
    void setService(const ui::ZoneServiceValue &value);

    // The zone to keep, or none with error() set.
    std::optional<core::TableZone> save();

Q_SIGNALS:
    void changed();

private:
    void touch(bool clearError);

    std::optional<core::TableZone> _zone;
    QSet<QString> _taken;
    bool _canDelete;
    const base::Clock &_clock;
    QString _name;
    QString _numbers;
    QString _icon;
    qint64 _color;
    ZoneServiceValue _svc;
    bool _timedNoRate = false;
    std::optional<QString> _error;
};

} // namespace ui
