/*
 * Draws a table's running time and service charges: a small clock, a list of charge rows, a panel
 * with start and pause buttons, and zone badges and chips. The three live widgets share a pattern:
 * each keeps its own copy of the timer and recomputes its texts from the shared ticker's current
 * time whenever that changes. `setTimer` replaces the copy and redraws what depends on its state,
 * while `refresh` updates the labels in place where it can. They keep a reference to the ticker,
 * so it must outlive them. The panel never changes the timer itself; it emits requests and waits
 * for a new timer through `setTimer`.
 */
#include "ui/tables/seat_views.h"

#include "core/money/shop_currency.h"
#include "core/tables/seat_service.h"
#include "core/tables/seat_ticker.h"
#include "core/tables/service_line.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/widgets/label_text.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

// Sets three roles because widgets read different ones: labels draw with WindowText, buttons with
// ButtonText, and entry fields with Text. The rest of the widget's palette is kept.
void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    p.setColor(QPalette::ButtonText, color);
    widget->setPalette(p);
}

// The icon is a character of the material font, so the font must be set with the text; `px` is the
// icon's size and the text colour is its colour.
QLabel *glyphLabel(const QString &glyph, int px, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(materialGlyph(glyph), parent);
    label->setFont(materialFont(px));
    setTextColor(label, color);
    return label;
}

QPushButton *makeZoneChip(const QString &key, const QString &glyph, const QString &text,
        const QColor &color, bool selected, QWidget *parent)
{
    // A selected chip is filled with its colour and drawn in the on-fill colour; an unselected one
    // has the colour as text over a 12% tint of it. The colours are worked out once from
    // `selected`, so they don't follow a later change of the checked state.
    auto *chip = new QPushButton(materialIcon(glyph, selected ? AppColors::onFill() : color), buttonText(text), parent);
    chip->setObjectName(key);
    chip->setCheckable(true);
    chip->setChecked(selected);
    chip->setAutoFillBackground(true);
    QPalette p = chip->palette();
    QColor light = color;
    light.setAlphaF(0.12);
    p.setColor(QPalette::Button, selected ? color : light);
    p.setColor(QPalette::ButtonText, selected ? AppColors::onFill() : color);
    chip->setPalette(p);
    return chip;
}

// Sized in pixels, not points. `px` must be above zero, as QFont refuses other sizes.
QFont pixelFont(int px, bool bold)
{
    QFont f;
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// The widget leaves the screen and its parent at once but is deleted later, from the event loop.
// That matters when a button's click leads to a rebuild: the button is still running its signal
// and must not be destroyed under it. The pointer should not be used after this call.
void discardWidget(QWidget *widget)
{
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

namespace {

QString timerGlyph(bool paused)
{
    return paused ? QStringLiteral("pause_circle") : QStringLiteral("timer");
}

} // namespace

// --- SeatClock

SeatClock::SeatClock(core::SeatTicker &ticker, core::TableTimer timer,
        std::optional<core::TimeRate> rate, QColor color, QWidget *parent)
    : QWidget(parent)
    , _ticker(ticker)
    , _timer(std::move(timer))
    , _rate(std::move(rate))
{
    setObjectName(QStringLiteral("seat-clock"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *row = new QHBoxLayout;
    _icon = glyphLabel(timerGlyph(_timer.isPaused()), 15, color, this);
    _clock = new QLabel(this);
    _clock->setObjectName(QStringLiteral("seat-clock-time"));
    _clock->setFont(pixelFont(15, true));
    setTextColor(_clock, color);
    row->addWidget(_icon);
    row->addWidget(_clock);
    row->addStretch();
    column->addLayout(row);
    // The fee label exists only when there is a rate. `refresh` relies on this: a non-null `_fee`
    // is its proof that `_rate` can be read.
    if (_rate) {
        auto *feeRow = new QHBoxLayout;
        feeRow->addWidget(glyphLabel(QStringLiteral("payments"), 12, color, this));
        _fee = new QLabel(this);
        _fee->setObjectName(QStringLiteral("seat-clock-fee"));
        _fee->setFont(pixelFont(12, false));
        feeRow->addWidget(_fee);
        feeRow->addStretch();
        column->addLayout(feeRow);
    }
    connect(&_ticker, &core::SeatTicker::nowChanged, this, &SeatClock::refresh);
    // Fills the labels now; otherwise they would stay blank until the ticker's next change.
    refresh();
}

void SeatClock::setTimer(const core::TableTimer &timer)
{
    _timer = timer;
    // The icon is set here because `refresh` doesn't touch it, and pausing or resuming arrives as
    // a new timer.
    _icon->setText(materialGlyph(timerGlyph(_timer.isPaused())));
    refresh();
}

void SeatClock::refresh()
{
    // The time is computed afresh from the timer and the ticker on each call and not counted up,
    // so a late or missed tick leaves no lasting error.
    const core::Duration elapsed = _timer.elapsed(_ticker.now());
    _clock->setText(core::clockText(elapsed));
    if (_fee)
        _fee->setText(core::svcMoney(_rate->charge(elapsed)));
}

// --- SeatServiceRows

SeatServiceRows::SeatServiceRows(core::SeatTicker &ticker, core::TableZone zone, QString label,
        std::optional<core::TableTimer> timer, QString currency, QWidget *parent)
    : QWidget(parent)
    , _ticker(ticker)
    , _zone(std::move(zone))
    , _label(std::move(label))
    , _timer(std::move(timer))
    , _currency(std::move(currency))
    , _layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("seat-service-rows"));
    _layout->setContentsMargins(0, 0, 0, 0);
    connect(&_ticker, &core::SeatTicker::nowChanged, this,
            &SeatServiceRows::refresh);
    rebuild();
}

void SeatServiceRows::setTimer(const std::optional<core::TableTimer> &timer)
{
    _timer = timer;
    rebuild();
}

void SeatServiceRows::rebuild()
{
    // `takeAt` hands over the layout item but not its widget, so each needs its own disposal. The
    // divider is in the layout too and goes the same way.
    while (QLayoutItem *item = _layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            discardWidget(w);
        delete item;
    }
    // The stored rows point at labels just discarded, so they must be forgotten before new ones
    // are added or `refresh` runs.
    _rows.clear();
    const auto lines = core::seatServiceLines(
            _ticker.now(), _zone.timeRate, _label, _zone.tableCharge, _timer, _currency);
    // With no charges the widget stays empty, without even the divider.
    if (lines.isEmpty())
        return;
    const QColor color = zoneColor(_zone);
    for (const core::CartItem &line : lines) {
        auto *row = new QWidget(this);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 2, 0, 2);
        const bool time = core::isTimeLine(line);
        h->addWidget(glyphLabel(time ? QStringLiteral("timer") : QStringLiteral("chair"), 16,
                color, row));
        auto *name = new QLabel(line.product.name, row);
        name->setObjectName(QStringLiteral("seat-service-name"));
        auto *amount = new QLabel(core::svcMoney(line.totalPrice), row);
        amount->setObjectName(QStringLiteral("seat-service-amount"));
        h->addWidget(name, 1);
        h->addWidget(amount);
        _layout->addWidget(row);
        // Rows are kept in the order of the lines, which lets `refresh` match them by index.
        _rows.append(Row{name, amount});
    }
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    _layout->addWidget(divider);
}

void SeatServiceRows::refresh()
{
    const auto lines = core::seatServiceLines(
            _ticker.now(), _zone.timeRate, _label, _zone.tableCharge, _timer, _currency);
    // A different number of lines means a charge appeared or went away, say 1 row shown and 2
    // lines now, so everything is rebuilt. With equal counts the texts are replaced in place, and
    // the check also keeps the index below within both lists.
    if (lines.size() != _rows.size()) {
        rebuild();
        return;
    }
    for (int i = 0; i < lines.size(); ++i) {
        _rows[i].name->setText(lines[i].product.name);
        _rows[i].amount->setText(core::svcMoney(lines[i].totalPrice));
    }
}

// --- SeatTimerPanel

SeatTimerPanel::SeatTimerPanel(core::SeatTicker &ticker, core::TableZone zone,
        std::optional<core::TableTimer> timer, QString currency, QWidget *parent)
    : QFrame(parent)
    , _ticker(ticker)
    , _zone(std::move(zone))
    , _timer(std::move(timer))
    , _currency(std::move(currency))
    , _layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("seat-timer-panel"));
    setFrameShape(QFrame::StyledPanel);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, zoneColor(_zone)); // the frame's line
    setPalette(p);
    connect(&_ticker, &core::SeatTicker::nowChanged, this,
            &SeatTimerPanel::refresh);
    rebuild();
}

void SeatTimerPanel::setTimer(const std::optional<core::TableTimer> &timer)
{
    _timer = timer;
    rebuild();
}

void SeatTimerPanel::rebuild()
{
    // Everything shown sits in one content widget, so swapping that widget clears the old state
    // whole. There is none on the first call.
    if (_content)
        discardWidget(_content);
    _content = new QWidget(this);
    // Both pointed into the old content. They stay null in the idle view, and `refresh` then
    // returns early; the running view sets them together, so a non-null `_clock` means `_fee` is
    // set as well.
    _clock = nullptr;
    _fee = nullptr;
    _layout->addWidget(_content);
    auto *column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    const QColor color = zoneColor(_zone);
    const QString word = core::ccyWord(_currency);
    const QString tariff = _zone.timeRate ? _zone.timeRate->describe(word) : QString();

    if (!_timer) {
        auto *head = new QHBoxLayout;
        head->addWidget(glyphLabel(QStringLiteral("timer"), 20, color, _content));
        auto *idle = new QLabel(QStringLiteral("ຍັງບໍ່ເລີ່ມຈັບເວລາ"), _content);
        idle->setObjectName(QStringLiteral("seat-timer-idle"));
        head->addWidget(idle, 1);
        column->addLayout(head);
        auto *rate = new QLabel(tariff, _content);
        rate->setObjectName(QStringLiteral("seat-timer-tariff"));
        rate->setWordWrap(true);
        column->addWidget(rate);
        auto *start = new QPushButton(materialIcon(QStringLiteral("play_arrow"), AppColors::onFill()),
                QStringLiteral("ເລີ່ມ"), _content);
        start->setObjectName(QStringLiteral("seat-timer-start"));
        start->setDefault(true);
        // The click just passes the request on. The panel shows the idle view until `setTimer`
        // brings a timer.
        connect(start, &QPushButton::clicked, this, &SeatTimerPanel::startRequested);
        column->addWidget(start);
        return;
    }

    const bool paused = _timer->isPaused();
    auto *head = new QHBoxLayout;
    head->addWidget(glyphLabel(timerGlyph(paused), 18, color, _content));
    QString heading = QStringLiteral("ເລີ່ມ ") + core::timeOfDay(_timer->startMs)
            + QStringLiteral(" · ") + (paused ? QStringLiteral("ພັກໂມງຢູ່") : QStringLiteral("ກຳລັງນັບ"));
    // The paused total is added to the heading only when it is above zero.
    if (_timer->pausedMs > 0)
        heading += QStringLiteral(" · ພັກ ") + core::durationText(core::Duration(_timer->pausedMs));
    auto *headLabel = new QLabel(heading, _content);
    headLabel->setObjectName(QStringLiteral("seat-timer-heading"));
    head->addWidget(headLabel, 1);
    column->addLayout(head);

    auto *live = new QHBoxLayout;
    _clock = new QLabel(_content);
    _clock->setObjectName(QStringLiteral("seat-timer-clock"));
    _clock->setFont(pixelFont(30, true));
    // A paused clock is muted, while the icon beside the heading keeps the zone's colour.
    setTextColor(_clock, paused ? AppColors::textMuted() : color);
    live->addWidget(_clock, 1);
    auto *feeColumn = new QVBoxLayout;
    feeColumn->addWidget(new QLabel(QStringLiteral("ຄ່າເວລາ"), _content), 0, Qt::AlignRight);
    _fee = new QLabel(_content);
    _fee->setObjectName(QStringLiteral("seat-timer-fee"));
    _fee->setFont(pixelFont(16, true));
    feeColumn->addWidget(_fee, 0, Qt::AlignRight);
    live->addLayout(feeColumn);
    column->addLayout(live);

    auto *rate = new QLabel(tariff, _content);
    rate->setObjectName(QStringLiteral("seat-timer-tariff"));
    rate->setWordWrap(true);
    column->addWidget(rate);

    // One button serves both ways and shows what a click will do: a paused timer offers to go on,
    // a running one to pause. Both send the same signal, so the receiver has to tell from the
    // timer which is meant.
    auto *toggle = new QPushButton(
            materialIcon(paused ? QStringLiteral("play_arrow") : QStringLiteral("pause"), color),
            paused ? QStringLiteral("ນັບຕໍ່") : QStringLiteral("ພັກໂມງ"), _content);
    toggle->setObjectName(QStringLiteral("seat-timer-pause"));
    toggle->setFlat(true);
    connect(toggle, &QPushButton::clicked, this, &SeatTimerPanel::pauseResumeRequested);
    column->addWidget(toggle);
    // The clock and fee labels were made empty, so they are filled here without waiting for a
    // tick.
    refresh();
}

void SeatTimerPanel::refresh()
{
    if (!_timer || !_clock)
        return;
    const core::Duration elapsed = _timer->elapsed(_ticker.now());
    _clock->setText(core::clockText(elapsed));
    // A zone without a time rate still shows its clock, with a fee of 0.
    const qint64 fee = _zone.timeRate ? _zone.timeRate->charge(elapsed) : 0;
    _fee->setText(core::svcMoney(fee) + u' ' + core::ccyWord(_currency));
}

// --- badges

QList<QWidget *> makeZoneBadges(const core::TableZone &zone, QWidget *parent)
{
    // One badge for each service badge of the zone, in the same order; a zone with none gives an
    // empty list. The badges are children of `parent` but in no layout, so the caller has to place
    // them.
    QList<QWidget *> badges;
    const QColor color = zoneColor(zone);
    for (const core::ZoneBadge &b : core::zoneServiceBadges(zone)) {
        auto *badge = new QFrame(parent);
        badge->setObjectName(QStringLiteral("zone-badge"));
        // A plain frame doesn't paint its Window colour by itself; without this the light text
        // would have no coloured ground behind it.
        badge->setAutoFillBackground(true);
        QPalette p = badge->palette();
        p.setColor(QPalette::Window, color);
        badge->setPalette(p);
        auto *h = new QHBoxLayout(badge);
        h->setContentsMargins(6, 2, 6, 2);
        h->setSpacing(3);
        h->addWidget(glyphLabel(b.glyph, 12, AppColors::onFill(), badge));
        auto *text = new QLabel(b.text, badge);
        text->setObjectName(QStringLiteral("zone-badge-text"));
        setTextColor(text, AppColors::onFill());
        text->setFont(pixelFont(11, true));
        h->addWidget(text);
        badges.append(badge);
    }
    return badges;
}

} // namespace ui

#include "moc_seat_views.cpp"
