/*
 * Builds the shift, branch and cashier flows of a counter screen over one shared set of prompts,
 * and hands a flow's task to base::spawn when the screen asks for it. The flows are QObject
 * children of the desk; the branch flow also works on the shift manager, which is therefore made
 * first. Shift changes travel by signal from the shift manager to the counter model, and a shift
 * to be reported comes back into printReport through a callback.
 */
#include "ui/desk/counter_desk.h"

#include "base/async.h"
#include "core/print/bluetooth_print_service.h"
#include "core/staff/till_staff.h"
#include "ui/backoffice/branch_switch.h"
#include "ui/desk/cashier_sheet.h"
#include "ui/cart/counter_lists.h"
#include "ui/cart/counter_model.h"
#include "ui/desk/counter_prompts.h"
#include "ui/cart/counter_settings.h"
#include "ui/backoffice/shift_manager.h"
#include "ui/kit/pages/navigator.h"

namespace ui {

using namespace Qt::StringLiterals;

CounterDesk::CounterDesk(QWidget &screen, PosScreenModel &model, CounterServices services,
        CounterModel &counter)
    : QObject(&screen)
    , _model(model)
    , _services(services)
{
    CounterLists *lists = model.lists();
    // The page callback runs long after this constructor, so it reaches the screen and the model
    // through guards and does nothing once either is gone.
    QPointer<QWidget> screenGuard(&screen);
    QPointer<PosScreenModel> modelGuard(&model);
    _prompts = std::make_unique<CounterPrompts>(&screen,
            CounterPrompts::Services{*services.repo, *services.prefs, *services.clock,
                    model.settings()->finance(), [screenGuard, modelGuard] {
                        Navigator *nav = screenGuard ? Navigator::of(screenGuard) : nullptr;
                        if (!nav || !modelGuard || !nav->hasPage(pages::branchManagement))
                            return; // that screen is not part of the program yet
                        ShopArgs args;
                        args.user = modelGuard->user();
                        nav->pushPage(pages::branchManagement, args);
                    }});
    QPointer<CounterModel> counterGuard(&counter);
    _shift = new ShiftManager(
            ShiftManager::Services{*services.repo, *services.clock, services.staff->perms,
                    model.settings()->finance(),
                    [counterGuard] {
                        return counterGuard ? counterGuard->actingName() : QString();
                    },
                    [lists] { return lists->sales(); }, [lists] { return lists->expenses(); },
                    [this](core::Shift s) { return printReport(std::move(s)); }},
            *_prompts, this);
    _branch = new BranchSwitch(*services.repo, *_shift, services.staff->perms, *_prompts, this);
    _cashier = new CashierSwitch(*services.repo, *model.settings(), model.user().shopId,
            model.secrets(), model.pinKeys(), *_prompts, this);

    // Connected before watch() so that a change signalled from then on reaches the counter. The
    // direct call after watch() hands over the state that holds without any signal.
    connect(_shift, &ShiftManager::shiftChanged, &counter,
            [this, counterGuard] {
                if (counterGuard)
                    counterGuard->setShiftOpen(_shift->isOpen());
            });
    _shift->watch();
    counter.setShiftOpen(_shift->isOpen());
}

CounterDesk::~CounterDesk()
{
    // The QObject base deletes the flows after the members, _prompts among them, are destroyed.
    // Disposing here reaches the shift manager while its prompts still exist.
    _shift->dispose();
}

void CounterDesk::manageShift()
{
    base::spawn(_shift->manageShift(), u"counter: shift"_s);
}

void CounterDesk::switchBranch()
{
    base::spawn(_branch->switchBranchMidShift(), u"counter: branch"_s);
}

void CounterDesk::switchCashier()
{
    base::spawn(_cashier->switchCashier(), u"counter: cashier"_s);
}

QCoro::Task<> CounterDesk::printReport(core::Shift shift)
{
    // A printer set through setReportPrinter takes over completely; the shop name, logo and print
    // service below are then not touched.
    if (_printer) {
        QCoro::Task<> printing = _printer(std::move(shift)); // named: GCC 12, see below
        co_await std::move(printing);
        co_return;
    }
    const core::CounterPrefs &p = _model.settings()->prefs();
    // The model's shop name wins; the name kept in the counter preferences stands in when that one
    // is empty.
    QString shopName = _model.shopName();
    if (shopName.isEmpty())
        shopName = p.shopName;
    core::BluetoothPrintService service(_services.printContext());
    // The task is named: GCC 12 destroys temporaries of a co_await expression twice.
    QCoro::Task<> printing
            = service.printShiftReport(p.shopLogoPath, p.printerSize, std::move(shift), shopName);
    co_await std::move(printing);
}

} // namespace ui

#include "moc_counter_desk.cpp"
