/*
 * Keeps what is typed in the service block as raw text and turns it into numbers only when a value
 * is asked for. Each setter stores its field and goes through emitValue(), which builds a whole
 * new value from the charge and rate() and signals it. The constructor fills the fields without
 * signalling.
 */
#include "ui/tables/zone_service_fields_model.h"

#include "core/common/num_input.h"

namespace ui {

namespace {

QString grouped(qint64 v)
{
    return core::groupThousands(QString::number(v));
}

} // namespace

ZoneServiceFieldsModel::ZoneServiceFieldsModel(
        const std::optional<core::TableZone> &zone, QObject *parent)
    : QObject(parent)
{
    if (!zone)
        return;
    // A charge of 0 leaves the entry blank instead of showing "0"; readEntry() gives 0 back for
    // it.
    if (zone->tableCharge >= 1)
        _charge = grouped(zone->tableCharge);
    if (const auto &r = zone->timeRate) {
        _timed = true;
        _hour = grouped(r->perHour);
        if (r->firstHour >= 1)
            _first = grouped(r->firstHour);
        // Taken as stored, even when no chip has that value.
        _block = r->blockMin;
        _min = r->minMin;
    }
    _open = zone->tableCharge >= 1 || zone->timeRate.has_value();
}

const QList<ZoneChip> &ZoneServiceFieldsModel::blockChips()
{
    static const QList<ZoneChip> chips = {{1, QStringLiteral("ນາທີ")},
            {10, QStringLiteral("10 ນທ")}, {15, QStringLiteral("15 ນທ")},
            {30, QStringLiteral("30 ນທ")}, {60, QStringLiteral("1 ຊມ")}};
    return chips;
}

const QList<ZoneChip> &ZoneServiceFieldsModel::minChips()
{
    static const QList<ZoneChip> chips = {{0, QStringLiteral("ບໍ່ມີ")},
            {30, QStringLiteral("30 ນທ")}, {60, QStringLiteral("1 ຊມ")},
            {120, QStringLiteral("2 ຊມ")}};
    return chips;
}

const QList<qint64> &ZoneServiceFieldsModel::exampleMinutes()
{
    static const QList<qint64> minutes = {20, 65, 150};
    return minutes;
}

qint64 ZoneServiceFieldsModel::readEntry(const QString &text)
{
    return core::tryParseInt(text.trimmed()).value_or(0);
}

void ZoneServiceFieldsModel::setChargeText(const QString &text)
{
    _charge = text;
    emitValue();
}

void ZoneServiceFieldsModel::setHourText(const QString &text)
{
    _hour = text;
    emitValue();
}

void ZoneServiceFieldsModel::setFirstText(const QString &text)
{
    _first = text;
    emitValue();
}

void ZoneServiceFieldsModel::setTimed(bool timed)
{
    // Prices, block and minimum stay stored while the switch is off, so turning it on again brings
    // them back.
    _timed = timed;
    emitValue();
}

void ZoneServiceFieldsModel::chooseBlock(qint64 minutes)
{
    _block = minutes;
    emitValue();
}

void ZoneServiceFieldsModel::chooseMinimum(qint64 minutes)
{
    _min = minutes;
    emitValue();
}

void ZoneServiceFieldsModel::open()
{
    // A model built open, or opened before, signals nothing here.
    if (_open)
        return;
    _open = true;
    Q_EMIT openChanged();
}

std::optional<core::TimeRate> ZoneServiceFieldsModel::rate() const
{
    if (!_timed)
        return std::nullopt;
    core::TimeRate r;
    r.perHour = readEntry(_hour);
    r.firstHour = readEntry(_first);
    r.blockMin = _block;
    r.minMin = _min;
    // One price is enough: an hour entry of "20,000" with a blank first hour gives 20000 and 0 and
    // passes; two blanks give no rate.
    if (r.perHour <= 0 && r.firstHour <= 0)
        return std::nullopt;
    return r;
}

ZoneServiceValue ZoneServiceFieldsModel::value() const
{
    return {readEntry(_charge), rate(), _timed};
}

void ZoneServiceFieldsModel::emitValue()
{
    Q_EMIT valueChanged(value());
}

} // namespace ui

#include "moc_zone_service_fields_model.cpp"
