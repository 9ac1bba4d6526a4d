#pragma once

// The counter's new-order alarm: a count of orders that arrived from elsewhere, whether one
// of them is a delivery, and a sound that rings now and every 3 seconds until the cashier
// silences it. One alarm dialog at a time: orders arriving while it is open raise the count
// and restart the sound, and the dialog stays the one already shown.
//
//   idle ──trigger()──▶ ringing (dialogRequested unless a dialog is open)
//   ringing ──trigger()──▶ ringing, count raised, sound restarted
//   ringing ──stop() / view()──▶ idle, count 0
//
// Failures to play are ignored tick by tick: a shop PC without speakers still sees the dialog.
// Owned by the counter screen; event-loop thread. Timers run on the injected clock.

#include "base/json.h"
#include "ui/kit/sound_player.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace base {
class Clock;
}

namespace ui {

class OrderAlarm : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 repeatMs = 3000;

    // The channel is made by `players` on the first sound (none: nothing plays). `sound` is
    // the preference value, e.g. "bell.mp3".
    OrderAlarm(base::Clock &clock, SoundPlayerFactory players, QString sound,
            QObject *parent = nullptr);
    ~OrderAlarm() override;

    void setSound(const QString &sound) { _notificationSound = sound; }
    // "sounds/" + the preference value.
    QString asset() const;

    // Pending orders that need the cashier: the count rises by their number, a "Delivery"
    // among them makes it a delivery alarm, the sound loop restarts, and dialogRequested
    // fires when no alarm dialog is open.
    void trigger(const std::vector<base::Json> &orders);
    // Silences and resets: no timer, count 0, not a delivery alarm.
    void stop();
    // Plays the alert once (online orders, table calls); failures ignored.
    void playOnce();

    int count() const { return _alarmCount; }
    bool isDelivery() const { return _alarmIsDelivery; }
    bool isRinging() const { return _alarmTimer != 0; }
    bool dialogOpen() const { return _alarmDialogOpen; }
    void setDialogOpen(bool open) { _alarmDialogOpen = open; }

    // The dialog's texts, as of now.
    QString icon() const;
    QString title() const;
    QString countText() const;

    // "ປິດສຽງ": stop, the dialog closes.
    void mute();
    // "ເປີດເບິ່ງ": stop, the dialog closes, and the monitor of the alarm's kind is asked for.
    void view();

Q_SIGNALS:
    void dialogRequested();
    // The dialog is to close (after mute or view).
    void dialogDone();
    void deliveryMonitorRequested();
    void kitchenMonitorRequested();

private:
    void startLoop();
    void tick();
    void play();

    base::Clock &_clock;
    SoundPlayerFactory _players;
    std::unique_ptr<SoundPlayer> _player;
    QString _notificationSound;
    int _alarmCount = 0;
    bool _alarmIsDelivery = false;
    bool _alarmDialogOpen = false;
    quint64 _alarmTimer = 0;
};

} // namespace ui
