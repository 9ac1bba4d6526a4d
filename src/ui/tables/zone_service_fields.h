#pragma once

// The zone sheet's block of service charges: closed behind a header ("zone-service-open")
// until tapped or until the zone has charges; open ("zone-service") it holds the charge per
// bill, the time switch and, while on, the rate entries, the block and minimum chips and a
// live example. State is in ZoneServiceFieldsModel and survives the sheet's changes of name
// and colour. UI thread.

#include "ui/tables/zone_service_fields_model.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <optional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {

class ZoneServiceFields : public QWidget
{
    Q_OBJECT

public:
    // Fees are shown in `currency`, the shop's base currency.
    ZoneServiceFields(const std::optional<core::TableZone> &zone, QColor color, QString zoneName,
            QString currency, QWidget *parent = nullptr);

    ZoneServiceFieldsModel &model() { return _model; }
    void setColor(const QColor &color);
    void setZoneName(const QString &name);

Q_SIGNALS:
    void valueChanged(const ui::ZoneServiceValue &value);

private:
    struct Chip
    {
        qint64 value;
        QPushButton *button;
    };
    QLineEdit *entry(const QString &objectName, const QString &text, const QString &hint);
    QWidget *chipRow(const QString &prefix, const QList<ZoneChip> &chips, QList<Chip> &out,
            void (ZoneServiceFieldsModel::*choose)(qint64));
    void refresh();

    ZoneServiceFieldsModel _model;
    QColor _color;
    QString _zoneName;
    QString _currency;
    QPushButton *_header;
    QFrame *_body;
    QLabel *_chargeLabel;
    QLineEdit *_charge;
    QCheckBox *_timed;
    QLabel *_timedIcon;
    QWidget *_timedBox;
    QLineEdit *_hour;
    QLineEdit *_first;
    QList<Chip> _blockChips;
    QList<Chip> _minChips;
    QLabel *_warning;
    QFrame *_example;
    QList<QLabel *> _exampleFees;
    QList<QLabel *> _colored; // labels drawn in the zone colour
};

} // namespace ui
