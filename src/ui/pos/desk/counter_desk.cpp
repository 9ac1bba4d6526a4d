/*
 * Wires the counter screen to the flows for shifts, branches and cashiers. The screen's request
 * signals start the matching task, the flows ask their questions through one shared prompts
 * object, and the shift state flows back into the counter model. The desk is a child of the screen
 * and goes with it. Shift reports come back here to be printed.
 */
#include "ui/pos/desk/counter_desk.h"

#include "base/async.h"
#include "core/print/bluetooth_print_service.h"
#include "ui/backoffice/branch_switch.h"
#include "ui/pos/desk/cashier_sheet.h"
#include "ui/cart/counter_lists.h"
#include "ui/cart/counter_model.h"
#include "ui/pos/desk/counter_prompts.h"
#include "ui/cart/counter_settings.h"
#include "ui/pos/pos_screen.h"
#include "ui/backoffice/shift_manager.h"
#include "ui/kit/navigator.h"

namespace ui {

using namespace Qt::StringLiterals;

// The screen's model and the repository, preferences and clock are dereferenced at once, so they
// must exist before the desk is made. The order of creation matters too: the shift manager needs
// the prompts, and the branch switch needs both.
CounterDesk::CounterDesk(PosScreen &screen, CounterServices services, CounterModel &counter)
    : QObject(&screen)
    , _screen(screen)
    , _services(services)
{
    PosScreenModel &model = *screen.model();
    CounterLists *lists = model.lists();
    // The callbacks below can run later than this constructor, so screen and counter are reached
    // through guarded pointers and a missing one gives no page or an empty name.
    QPointer<PosScreen> screenGuard(&screen);
    _prompts = std::make_unique<CounterPrompts>(&screen,
            CounterPrompts::Services{*services.repo, *services.prefs, *services.clock,
                    [screenGuard] {
                        Navigator *nav = screenGuard ? Navigator::of(screenGuard) : nullptr;
                        if (!nav || !nav->hasPage(pages::branchManagement))
                            return; // that screen is not part of the program yet
                        ShopArgs args;
                        args.user = screenGuard->model()->user();
                        nav->pushPage(pages::branchManagement, args);
                    }});
    QPointer<CounterModel> counterGuard(&counter);
    _shift = new ShiftManager(
            ShiftManager::Services{*services.repo, *services.clock,
                    [counterGuard] { return counterGuard ? counterGuard->actingName() : QString(); },
                    [lists] { return lists->sales(); }, [lists] { return lists->expenses(); },
                    [this](core::Shift s) { return printReport(std::move(s)); }},
            *_prompts, this);
    _branch = new BranchSwitch(*services.repo, *_shift, *_prompts, this);
    _cashier = new CashierSwitch(
            *services.repo, *model.settings(), model.user().shopId, *_prompts, this);

    connect(_shift, &ShiftManager::shiftChanged, &counter,
            [this, counterGuard] {
                if (counterGuard)
                    counterGuard->setShiftOpen(_shift->isOpen());
            });
    connect(&screen, &PosScreen::manageShiftRequested, this,
            [this] { base::spawn(_shift->manageShift(), u"counter: shift"_s); });
    connect(&screen, &PosScreen::switchBranchRequested, this,
            [this] { base::spawn(_branch->switchBranchMidShift(), u"counter: branch"_s); });
    connect(&screen, &PosScreen::switchCashierRequested, this,
            [this] { base::spawn(_cashier->switchCashier(), u"counter: cashier"_s); });
    // The connection above already exists, so a change reported during watch() reaches the
    // counter. The state is then set once by hand, which covers a watch that reports nothing.
    _shift->watch();
    counter.setShiftOpen(_shift->isOpen());
}

// The manager is a child object and would be deleted only after this body, so it is disposed while
// the desk's members still exist.
CounterDesk::~CounterDesk()
{
    _shift->dispose();
}

// A printer function, when set, takes the report instead of the Bluetooth service.
QCoro::Task<> CounterDesk::printReport(core::Shift shift)
{
    if (_printer) {
        QCoro::Task<> printing = _printer(std::move(shift)); // named: GCC 12, see below
        co_await std::move(printing);
        co_return;
    }
    // The model's shop name wins; the one in the preferences is used only when that is empty.
    const core::CounterPrefs &p = _screen.model()->settings()->prefs();
    QString shopName = _screen.model()->shopName();
    if (shopName.isEmpty())
        shopName = p.shopName;
    // The service lives in this coroutine's frame. Awaiting the print here, and not handing the
    // task on, keeps the service alive until printing ends.
    core::BluetoothPrintService service(core::PrintContext{*_services.prefs, *_services.clock});
    // The task is named: GCC 12 destroys temporaries of a co_await expression twice.
    QCoro::Task<> printing
            = service.printShiftReport(p.shopLogoPath, p.printerSize, std::move(shift), shopName);
    co_await std::move(printing);
}

} // namespace ui
