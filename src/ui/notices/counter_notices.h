#pragma once

// What the open counter notices and shows beside the sale: the background watches with their
// alarm dialog and notice bars, and the customer display with its set-up dialog and the
// idle-promotion editor. The counter screen makes one once its counter is open and starts it;
// every rule is in CounterWatches, OrderAlarm and DisplayPush, and this class only ties them
// to the screen, the page registry and the process's sound and printing.
// Owned by the counter screen; event-loop thread.

#include "ui/cart/pos_screen_model.h"
#include "ui/kit/pages/page_registry.h"
#include "ui/kit/sound_player.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace data {
class ImagePicker;
class ThumbnailWorker;
} // namespace data

namespace ui {

class CounterModel;
class CounterWatches;
class DisplayPush;
class NoticeStrip;
class OrderAlarm;

// How the counter plays its alert sounds and prints what arrives from elsewhere, lent to the
// counter in CounterShared (tests record and print to a listener). Without it the counter plays
// no sound, and without it or for a print left empty printing is the print service on the
// counter's preferences and relay. The program's sounds are the sound module's players
// (ui/services/qt_sound_player.h).
struct CounterOutputs
{
    SoundPlayerFactory sounds;
    // The kitchen tickets of a pending order that arrived from elsewhere.
    std::function<QCoro::Task<>(base::Json order)> printKitchen;
    // A job another device relayed to this print station.
    std::function<QCoro::Task<>(base::Json job)> printRelayed;
};

class CounterNotices : public QObject
{
    Q_OBJECT
public:
    CounterNotices(QWidget *screen, CounterServices services, PosScreenModel &session,
            CounterModel &counter);
    ~CounterNotices() override;

    // Starts every watch, in the counter's order: orders, online orders, table calls,
    // promotions, the print relay, reconciled stock.
    void start();

    OrderAlarm &alarm() const { return *_alarm; }
    CounterWatches &watches() const { return *_watches; }
    DisplayPush &display() const { return *_display; }
    NoticeStrip &notices() const { return *_strip; }

    // The display's set-up dialog, and from it the idle-promotion editor.
    void openDisplaySetup();
    void editDisplayConfig();
    void setImagePicker(data::ImagePicker *picker) { _picker = picker; }

    void dispose();

private:
    void onPrefsChanged();
    void showAlarmDialog();
    void openPage(PageId<ShopArgs> id);

    QPointer<QWidget> _screen;
    CounterServices _services;
    PosScreenModel &_session;
    CounterModel &_counter;
    std::unique_ptr<data::ThumbnailWorker> _thumbs;
    OrderAlarm *_alarm;
    CounterWatches *_watches;
    DisplayPush *_display;
    NoticeStrip *_strip;
    data::ImagePicker *_picker = nullptr;
    std::unique_ptr<data::ImagePicker> _filePicker;
    bool _started = false;
};

} // namespace ui
