/*
 * Turns incoming orders into a running count, a delivery flag and a repeating sound, and talks to
 * the dialog only through signals. A non-zero timer id is what marks the alarm as ringing, so the
 * loop is ended by cancelling the pending callback and clearing the id. Every sound goes through
 * one player made on first use, and its exceptions stop here.
 */
#include "ui/watches/order_alarm.h"

#include "base/clock.h"
#include "ui/kit/sound_player.h"

#include <exception>

using namespace Qt::StringLiterals;

namespace ui {

OrderAlarm::OrderAlarm(
        base::Clock &clock, SoundPlayerFactory players, QString sound, QObject *parent)
    : QObject(parent)
    , _clock(clock)
    , _players(std::move(players))
    , _notificationSound(std::move(sound))
{ }

OrderAlarm::~OrderAlarm()
{
    if (_alarmTimer != 0)
        _clock.cancel(_alarmTimer);
}

QString OrderAlarm::asset() const
{
    return u"sounds/"_s + _notificationSound;
}

void OrderAlarm::trigger(const std::vector<base::Json> &orders)
{
    if (orders.empty())
        return;
    // Adds up until stop(): 2 orders and then 3 more read as 5.
    _alarmCount += int(orders.size());
    for (const base::Json &o : orders) {
        const auto it = o.find("orderType");
        if (it != o.end() && it->is_string() && it->get<std::string>() == "Delivery")
            _alarmIsDelivery = true;
    }
    startLoop();
    if (!_alarmDialogOpen)
        Q_EMIT dialogRequested();
}

void OrderAlarm::startLoop()
{
    // Without the cancel, the earlier callback would go on rescheduling itself beside the new one.
    if (_alarmTimer != 0)
        _clock.cancel(_alarmTimer);
    _alarmTimer = 0;
    play();
    _alarmTimer = _clock.callAfter(repeatMs, this, [this] { tick(); });
}

void OrderAlarm::tick()
{
    _alarmTimer = 0;
    play();
    _alarmTimer = _clock.callAfter(repeatMs, this, [this] { tick(); });
}

void OrderAlarm::play()
{
    try {
        // A factory that throws or gives null leaves _player empty, so the next sound tries again.
        if (!_player && _players)
            _player = _players();
        if (!_player)
            return;
        _player->play(asset(), 1.0, Repeat::Once);
    } catch (const std::exception &) {
        // No speaker, no decoder: the dialog still tells the cashier.
    }
}

void OrderAlarm::playOnce()
{
    play();
}

void OrderAlarm::stop()
{
    if (_alarmTimer != 0)
        _clock.cancel(_alarmTimer);
    _alarmTimer = 0;
    if (_player) {
        try {
            _player->stop();
        } catch (const std::exception &) { }
    }
    _alarmCount = 0;
    _alarmIsDelivery = false;
}

QString OrderAlarm::icon() const
{
    return _alarmIsDelivery ? u"🛵"_s : u"🔔"_s;
}

QString OrderAlarm::title() const
{
    return _alarmIsDelivery ? u"ມີອໍເດີ Delivery ໃໝ່!"_s : u"ມີອໍເດີໃໝ່ເຂົ້າມາ!"_s;
}

QString OrderAlarm::countText() const
{
    return u"ຈຳນວນ "_s + QString::number(_alarmCount) + u" ລາຍການ"_s;
}

void OrderAlarm::mute()
{
    stop();
    _alarmDialogOpen = false;
    Q_EMIT dialogDone();
}

void OrderAlarm::view()
{
    // Read before stop(), which clears the flag; afterwards a delivery alarm would ask for the
    // kitchen monitor.
    const bool delivery = _alarmIsDelivery;
    stop();
    _alarmDialogOpen = false;
    Q_EMIT dialogDone();
    if (delivery)
        Q_EMIT deliveryMonitorRequested();
    else
        Q_EMIT kitchenMonitorRequested();
}

} // namespace ui

#include "moc_order_alarm.cpp"
