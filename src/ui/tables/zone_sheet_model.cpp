/*
 * Holds the edits to one zone apart from the stored copy in _zone until save() builds the result.
 * The setters write their fields and go through touch(), which signals changed() and, for fields
 * that save() checks, drops the shown error. The preview, title and rename warning are worked out
 * from the current texts on each call, so they need no refresh of their own.
 */
#include "ui/tables/zone_sheet_model.h"

#include "base/clock.h"

namespace ui {

// _zone is declared first in the class, so the later initialisers can read it after the parameter
// has been moved from. The clock is kept by reference and must outlive the model.
ZoneSheetModel::ZoneSheetModel(std::optional<core::TableZone> zone, QSet<QString> takenNames,
        bool canDelete, const base::Clock &clock, QObject *parent)
    : QObject(parent)
    , _zone(std::move(zone))
    , _taken(std::move(takenNames))
    , _canDelete(canDelete)
    , _clock(clock)
    , _name(_zone ? _zone->name : QString())
    , _numbers(_zone ? _zone->numbers : QString())
    , _icon(_zone ? _zone->icon : QStringLiteral("hut"))
    , _color(_zone ? _zone->color : 0xFF2E7D32)
{
    if (_zone)
        _svc = {_zone->tableCharge, _zone->timeRate, false};
}

QString ZoneSheetModel::displayName() const
{
    const QString n = _name.trimmed();
    return n.isEmpty() ? QStringLiteral("ໂຊນ") : n;
}

QString ZoneSheetModel::title() const
{
    const QStringList spots = preview();
    return spots.isEmpty() ? displayName() : displayName() + u' ' + spots.front();
}

QStringList ZoneSheetModel::preview() const
{
    return core::parseSpots(_numbers, isPlain() ? 40 : 0);
}

QString ZoneSheetModel::spotHelp() const
{
    return isPlain() ? QStringLiteral("ວ່າງ = 1 – 40 ແບບເດີມ")
                     : QStringLiteral("ໃຊ້ຂີດ (-) ສຳລັບຊ່ວງ · ຈຸດ (,) ຂັ້ນ");
}

bool ZoneSheetModel::showsRenameWarning() const
{
    return _zone && !_zone->plain && _name.trimmed() != _zone->name;
}

QString ZoneSheetModel::renameWarning()
{
    return QStringLiteral("ປ່ຽນຊື່ໂຊນແລ້ວ ຕ້ອງພິມ QR ຂອງໂຊນນີ້ໃໝ່ · ບິນທີ່ຄ້າງຢູ່ ຈະຢູ່ໃນ \"ບ່ອນອື່ນ\" "
                          "ຂອງໜ້າໂຕະ — ເຊັກບິນໃຫ້ແລ້ວກ່ອນປ່ຽນດີກວ່າ");
}

void ZoneSheetModel::touch(bool clearError)
{
    if (clearError)
        _error.reset();
    Q_EMIT changed();
}

void ZoneSheetModel::setName(const QString &text)
{
    _name = text;
    touch(true);
}

void ZoneSheetModel::setNumbers(const QString &text)
{
    _numbers = text;
    touch(true);
}

void ZoneSheetModel::pickPreset(int index)
{
    const auto &presets = core::zonePresets();
    if (index < 0 || index >= presets.size())
        return;
    _name = presets[index].word;
    _icon = presets[index].icon;
    _color = presets[index].color;
    touch(true);
}

void ZoneSheetModel::setIcon(const QString &key)
{
    _icon = key;
    touch(false);
}

void ZoneSheetModel::setColor(qint64 color)
{
    _color = color;
    touch(false);
}

void ZoneSheetModel::setService(const ZoneServiceValue &value)
{
    _svc = value;
    // Only the switch on with no price, {charge, none, true}, makes save() refuse.
    _timedNoRate = value.timeRate ? false : value.timed;
    touch(true);
}

std::optional<core::TableZone> ZoneSheetModel::save()
{
    const QString name = _name.trimmed();
    const QString numbers = _numbers.trimmed();
    // The first failing check decides the message. _taken must not hold the edited zone's own
    // name, or saving it unchanged would be refused.
    if (name.isEmpty())
        _error = QStringLiteral("ໃສ່ຊື່ໂຊນ");
    else if (_taken.contains(name))
        _error = QStringLiteral("ມີໂຊນຊື່ \"%1\" ແລ້ວ").arg(name);
    else if (!isPlain() && numbers.isEmpty())
        _error = QStringLiteral("ໃສ່ເລກ ເຊັ່ນ 1-8");
    else if (_timedNoRate)
        _error = QStringLiteral("ຄິດເງິນຕາມເວລາ: ໃສ່ລາຄາຕໍ່ຊົ່ວໂມງ");
    if (_error) {
        Q_EMIT changed();
        return std::nullopt;
    }
    core::TableZone base;
    if (_zone) {
        // Starts from the stored zone so that its id carries over; the id of a new one comes from
        // the clock.
        base = *_zone;
    } else {
        base.id = core::newZoneId(_clock.nowMs());
        base.plain = false;
    }
    return base.copyWith(name, numbers, _icon, _color, _svc.tableCharge, _svc.timeRate);
}

} // namespace ui

#include "moc_zone_sheet_model.cpp"
