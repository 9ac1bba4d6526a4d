#pragma once

// The live views of seat service: a spot's clock with its fee, the rows of a spot's service
// lines, the timer panel of the detail sheet and a zone's charge badges. Live parts follow
// the core::SeatTicker they are given: a tick changes the texts of the labels built once, nothing is built per
// tick. The panel writes nothing; its requests go to whoever shows it. UI thread.

#include "core/tables/table_timer.h"
#include "core/tables/table_zone.h"
#include "core/tables/time_rate.h"

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QList>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace core {
class SeatTicker;
}

namespace ui {

// The clock text of a timer and, with a rate, its fee ("seat-clock-fee").
class SeatClock : public QWidget
{
    Q_OBJECT

public:
    SeatClock(core::SeatTicker &ticker, core::TableTimer timer,
            std::optional<core::TimeRate> rate, QColor color, QWidget *parent = nullptr);
    void setTimer(const core::TableTimer &timer);

private:
    void refresh();

    core::SeatTicker &_ticker;
    core::TableTimer _timer;
    std::optional<core::TimeRate> _rate;
    QLabel *_icon;
    QLabel *_clock;
    QLabel *_fee = nullptr;
};

// One row per service line of the spot (chair or timer icon, name, amount), then a divider;
// empty without lines.
class SeatServiceRows : public QWidget
{
    Q_OBJECT

public:
    // Amounts are in `currency`, the shop's base currency.
    SeatServiceRows(core::SeatTicker &ticker, core::TableZone zone, QString label,
            std::optional<core::TableTimer> timer, QString currency, QWidget *parent = nullptr);
    void setTimer(const std::optional<core::TableTimer> &timer);
    int rowCount() const { return int(_rows.size()); }

private:
    void rebuild();
    void refresh();

    struct Row
    {
        QLabel *name;
        QLabel *amount;
    };
    core::SeatTicker &_ticker;
    core::TableZone _zone;
    QString _label;
    std::optional<core::TableTimer> _timer;
    QString _currency;
    QVBoxLayout *_layout;
    QList<Row> _rows;
};

// The clock of a timed spot in its detail sheet ("seat-timer-panel"): a start button without
// a timer, else the clock, its fee, the tariff and the pause/resume button.
class SeatTimerPanel : public QFrame
{
    Q_OBJECT

public:
    // The fee is in `currency`, the shop's base currency.
    SeatTimerPanel(core::SeatTicker &ticker, core::TableZone zone,
            std::optional<core::TableTimer> timer, QString currency, QWidget *parent = nullptr);
    void setTimer(const std::optional<core::TableTimer> &timer);

Q_SIGNALS:
    void startRequested();
    void pauseResumeRequested();

private:
    void rebuild();
    void refresh();

    core::SeatTicker &_ticker;
    core::TableZone _zone;
    std::optional<core::TableTimer> _timer;
    QString _currency;
    QVBoxLayout *_layout;
    QWidget *_content = nullptr;
    QLabel *_clock = nullptr;
    QLabel *_fee = nullptr;
};

// The zone's charge badges, white on the zone colour; possibly none.
QList<QWidget *> makeZoneBadges(const core::TableZone &zone, QWidget *parent);

// The zone's ARGB colour.
inline QColor zoneColor(const core::TableZone &zone) { return QColor::fromRgba(quint32(zone.color)); }
// Sets the text colour of a label (zone colours are data, not theme).
void setTextColor(QWidget *widget, const QColor &color);
// The default font at a pixel size.
QFont pixelFont(int px, bool bold);
// Takes a widget out at once (no later lookup finds it) and deletes it once control has left
// it: a rebuild may be asked for from inside one of its buttons' signals.
void discardWidget(QWidget *widget);
// A label that shows a Material glyph at `px` in `color`.
QLabel *glyphLabel(const QString &glyph, int px, const QColor &color, QWidget *parent);
// A zone filter chip named `key`: the glyph and text in the zone colour on a light fill, or
// white on the zone colour when selected.
QPushButton *makeZoneChip(const QString &key, const QString &glyph, const QString &text,
        const QColor &color, bool selected, QWidget *parent);

} // namespace ui
