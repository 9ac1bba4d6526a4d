/*
 * Wires the counter's background events to what the cashier and the customer see. The watches are
 * given the alarm and emit signals that become notices on the strip; the alarm asks for its dialog
 * or for a page; cart and settings changes go to the customer display. The constructor builds and
 * connects the parts, start() begins the listening, and dispose(), which the destructor runs too,
 * stops the watches and the alarm. The session's settings and lists may be null, and the code then
 * falls back or leaves out what they would give.
 */
#include "ui/notices/counter_notices.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/prefs.h"
#include "core/display/customer_display.h"
#include "core/print/bluetooth_print_service.h"
#include "core/tables/table_zone.h"
#include "data/images/image_picker.h"
#include "data/images/thumbnail_worker.h"
#include "data/store/pos_repository.h"
#include "ui/display/display_setup_dialog.h"
#include "ui/display/idle_promo_editor.h"
#include "ui/images/file_dialog_image_picker.h"
#include "ui/cart/counter_lists.h"
#include "ui/cart/counter_model.h"
#include "ui/cart/counter_settings.h"
#include "ui/watches/counter_watches.h"
#include "ui/notices/display_push.h"
#include "ui/notices/notice_strip.h"
#include "ui/watches/order_alarm.h"
#include "ui/notices/order_alarm_dialog.h"
#include "ui/kit/pages/navigator.h"

using namespace Qt::StringLiterals;
using base::Json;

namespace ui {

namespace {

// Arguments by value: the print outlives the caller's frame.
QCoro::Task<> printKitchenOn(CounterServices services, Json order)
{
    core::PrintContext ctx = services.printContext();
    ctx.finance = nullptr;
    // The service lives in this coroutine's frame, so it stays until the awaited print has
    // finished.
    core::BluetoothPrintService service(std::move(ctx));
    co_await service.printKitchenRouted(std::move(order), core::KitchenPrintMode::Automatic);
}

QCoro::Task<> printRelayedOn(CounterServices services, Json job)
{
    core::PrintContext ctx = services.printContext();
    // Without a relay in the context, a job that came in through the relay cannot be sent out
    // through it again.
    ctx.printRelay = nullptr;
    ctx.finance = nullptr;
    core::BluetoothPrintService service(std::move(ctx));
    co_await service.printRelayedJob(std::move(job));
}

} // namespace

// The clock, repo, prefs and random services are dereferenced here and must be set, while the
// shared outputs may be null. `_alarm` is made before `_watches`, which is handed a reference to
// it.
CounterNotices::CounterNotices(
        QWidget *screen, CounterServices services, PosScreenModel &session, CounterModel &counter)
    : QObject(screen)
    , _screen(screen)
    , _services(services)
    , _session(session)
    , _counter(counter)
    , _thumbs(std::make_unique<data::ThumbnailWorker>(1))
{
    const CounterOutputs out = services.shared.outputs ? *services.shared.outputs : CounterOutputs{};
    CounterSettings *settings = session.settings();
    _alarm = new OrderAlarm(*services.clock, out.sounds,
            settings ? settings->prefs().notificationSound : u"bell.mp3"_s, this);

    // An output given by the caller wins; otherwise the fallback prints through its own copy of
    // the services, so it does not depend on this object.
    auto printKitchen = out.printKitchen;
    if (!printKitchen) {
        printKitchen = [services](Json order) { return printKitchenOn(services, std::move(order)); };
    }
    QPointer<QWidget> shown = screen;
    _watches = new CounterWatches(
            {*services.repo, *services.prefs, *services.clock, *services.random, *_alarm,
                    std::move(printKitchen),
                    [shown] { return shown && isMounted(shown); },
                    [settings](const QString &table) {
                        return settings ? core::tableDisplay(table, settings->tableZones()) : table;
                    },
                    [settings] { return settings ? settings->finance().code() : core::ShopCurrency::kip; }},
            this);

    // The display's callbacks hold these as plain pointers, so the worker, the session and the
    // settings must outlive the calls.
    data::ThumbnailWorker *thumbs = _thumbs.get();
    PosScreenModel *model = &session;
    _display = new DisplayPush(
            {*services.repo, *services.prefs, *services.clock, counter,
                    [model] { return model->peekQueue(); },
                    [thumbs](QString ref) { return thumbs->thumbnail(std::move(ref)); },
                    [settings] { return settings ? settings->prefs().shopName : QString(); }},
            this);
    _strip = new NoticeStrip(*services.clock, screen);

    connect(_alarm, &OrderAlarm::dialogRequested, this, &CounterNotices::showAlarmDialog);
    connect(_alarm, &OrderAlarm::deliveryMonitorRequested, this,
            [this] { openPage(pages::deliveryMonitor); });
    connect(_alarm, &OrderAlarm::kitchenMonitorRequested, this,
            [this] { openPage(pages::kitchen); });

    connect(_watches, &CounterWatches::onlineOrdersArrived, this, [this](int fresh) {
        _strip->showNotice({u"online"_s,
                u"🛍️ ອໍເດີອອນລາຍໃໝ່ "_s + QString::number(fresh)
                        + u" ລາຍການ"_s,
                u"noticeGreen"_s, u"ເບິ່ງ"_s, [this] { openPage(pages::onlineOrders); }});
    });
    connect(_watches, &CounterWatches::tableCalled, this,
            [this](const QString &callId, const QString &text) {
                // The notice sits on the screen's strip and may be tapped after the watches are
                // gone, so the pointer is guarded. The call id makes the notice's first field
                // differ between two calls.
                QPointer<CounterWatches> watches = _watches;
                _strip->showNotice({u"call:"_s + callId, text, u"noticeOrange"_s, u"ຮັບຊາບ ✓"_s,
                        [watches, callId] {
                            if (watches)
                                watches->acknowledgeCall(callId);
                        },
                        0, true});
            });
    connect(_watches, &CounterWatches::relayFailed, this, [this](const QString &text) {
        _strip->showNotice({u"relay"_s, text, u"noticeError"_s, {}, {}, 8000});
    });
    connect(_watches, &CounterWatches::stockReconciled, this, [this](int changed) {
        _strip->showNotice({u"reconcile"_s,
                u"📦 ປັບສະຕັອກໃຫ້ກົງກັບເຊີເວີ "_s + QString::number(changed) + u" ລາຍການ"_s,
                u"noticeInfo"_s, u"ເບິ່ງ"_s,
                [this] { openPage(pages::stockReconcileResult); }});
    });

    connect(&counter, &CounterModel::cartChanged, _display, &DisplayPush::scheduleDisplayPush);
    if (settings) {
        connect(settings, &CounterSettings::prefsChanged, this, &CounterNotices::onPrefsChanged);
        // Settings loaded before this point may have sent their signal already, so they are
        // applied now; if they are still loading, the call returns and the signal does it later.
        onPrefsChanged();
    }
}

CounterNotices::~CounterNotices()
{
    // The child objects are deleted after this body, so the watches and the alarm still exist
    // here.
    dispose();
}

void CounterNotices::dispose()
{
    _watches->dispose();
    _alarm->stop();
}

void CounterNotices::onPrefsChanged()
{
    CounterSettings *settings = _session.settings();
    if (!settings || !settings->prefsLoaded())
        return;
    const core::CounterPrefs &p = settings->prefs();
    _alarm->setSound(p.notificationSound);
    _display->setTarget(p.customerDisplayOn, p.displayKey);
}

void CounterNotices::start()
{
    // A second call would subscribe again and start the print relay another time.
    if (_started)
        return;
    _started = true;
    _watches->listenToOrders(_session.user().shopId);
    _watches->listenToOnlineOrders();
    _watches->listenToCalls();
    _watches->listenToPromotions();
    std::function<QCoro::Task<>(Json job)> printRelayed;
    if (_services.shared.outputs)
        printRelayed = _services.shared.outputs->printRelayed;
    if (!printRelayed) {
        printRelayed = [services = _services](Json job) { return printRelayedOn(services, std::move(job)); };
    }
    _watches->startPrintRelay(_services.shared.relay, std::move(printRelayed));
    _watches->listenToStockReconcile();
}

void CounterNotices::showAlarmDialog()
{
    if (!_screen || !isMounted(_screen))
        return;
    OrderAlarmDialog::show(*_alarm, _screen);
}

void CounterNotices::openPage(PageId<ShopArgs> id)
{
    // A screen without a navigator, or a navigator without the page, gets a log line and nothing
    // opens. The user is read at the tap, not when the notice was made.
    Navigator *nav = _screen ? Navigator::of(_screen) : nullptr;
    if (!nav || !nav->hasPage(id)) {
        base::logLine(u"CounterNotices: no page "_s + id.name);
        return;
    }
    ShopArgs args;
    args.user = _session.user();
    nav->pushPage(id, args);
}

void CounterNotices::openDisplaySetup()
{
    const QString base = _services.server.menuBaseNow();
    DisplaySetupDialog::Setup setup;
    // The link is fixed when the dialog opens: it is made from the menu base known now, the shop
    // id and the display key.
    setup.link = core::displayLink(base, _session.user().shopId, _display->displayKey());
    setup.on = _display->isOn();
    // Both callbacks check a guarded pointer, as the dialog may outlive the display or this
    // object.
    QPointer<DisplayPush> display = _display;
    setup.onSwitch = [display](bool on) {
        if (display)
            display->setDisplayOn(on);
    };
    QPointer<CounterNotices> self(this);
    setup.onEditPromo = [self] {
        if (self)
            self->editDisplayConfig();
    };
    auto *dialog = new DisplaySetupDialog(std::move(setup));
    dialog->open(_screen);
}

void CounterNotices::editDisplayConfig()
{
    if (!_screen || !isMounted(_screen))
        return;
    IdlePromoEditor::Setup setup;
    setup.repo = _services.repo;
    // A picker set on this object wins; the file picker is made at first need and kept, since the
    // editor gets a bare pointer to it.
    if (!_picker && !_filePicker)
        _filePicker = std::make_unique<FileDialogImagePicker>(_screen);
    setup.picker = _picker ? _picker : _filePicker.get();
    // Without lists the editor still opens, with no catalogue or currency set here.
    if (CounterLists *lists = _session.lists()) {
        setup.catalogue = lists->products();
        setup.currency = lists->finance().code();
    }
    auto *editor = new IdlePromoEditor(std::move(setup));
    editor->open(_screen);
}

} // namespace ui

#include "moc_counter_notices.cpp"
