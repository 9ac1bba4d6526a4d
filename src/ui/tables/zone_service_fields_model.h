#pragma once

// The state of a zone's service-charge block in the zone sheet: the flat charge per bill and,
// behind a switch, the time rate with its block and minimum. Every user change reports the
// whole value through valueChanged; nothing is reported before the first change. The rate
// it makes never has grace minutes, a day cap or a rounding other than 500. UI thread.

#include "core/tables/table_zone.h"
#include "core/tables/time_rate.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace ui {

struct ZoneServiceValue
{
    qint64 tableCharge = 0;
    std::optional<core::TimeRate> timeRate;
    bool timed = false; // on without a rate: charge by time chosen, no price entered
    bool operator==(const ZoneServiceValue &other) const = default;
};

struct ZoneChip
{
    qint64 value;
    QString label;
};

class ZoneServiceFieldsModel : public QObject
{
    Q_OBJECT

public:
    explicit ZoneServiceFieldsModel(const std::optional<core::TableZone> &zone,
            QObject *parent = nullptr);

    static const QList<ZoneChip> &blockChips();
    static const QList<ZoneChip> &minChips();
    static const QList<qint64> &exampleMinutes();

    const QString &chargeText() const { return _charge; }
    const QString &hourText() const { return _hour; }
    const QString &firstText() const { return _first; }
    bool isTimed() const { return _timed; }
    qint64 block() const { return _block; }
    qint64 minimum() const { return _min; }
    bool isOpen() const { return _open; }

    void setChargeText(const QString &text);
    void setHourText(const QString &text);
    void setFirstText(const QString &text);
    void setTimed(bool timed);
    void chooseBlock(qint64 minutes);
    void chooseMinimum(qint64 minutes);
    // Opens the block; it stays open while the model lives.
    void open();

    // None while the switch is off or no price is entered.
    std::optional<core::TimeRate> rate() const;
    ZoneServiceValue value() const;

    // An entry's whole number: commas allowed, 0 for anything else.
    static qint64 readEntry(const QString &text);

Q_SIGNALS:
    void valueChanged(const ui::ZoneServiceValue &value);
    void openChanged();

private:
    void emitValue();

    QString _charge;
    bool _timed = false;
    QString _hour;
    QString _first;
    qint64 _block = 15;
    qint64 _min = 60;
    bool _open = false;
};

} // namespace ui
