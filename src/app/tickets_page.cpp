/*
 * Registers two page factories, one for the tickets screen and one for the ticket types screen,
 * both working on the repository of the signed-in user's shop. The tickets factory gathers what
 * the screen reads and sells with in `setup` and what it prints, shares and signals with in `out`,
 * then makes the screen the owner of the helpers that `out` points to.
 */
#include "app/tickets_page.h"

#include "app/open_shift.h"
#include "app/page_share.h"
#include "base/clock.h"
#include "base/error.h"
#include "base/prefs.h"
#include "base/random.h"
#include "core/money/shop_finance.h"
#include "core/shop/shop_prefs.h"
#include "core/staff/till_staff.h"
#include "core/tables/seat_ticker.h"
#include "data/runtime/legacy_runtime.h"
#include "data/store/pos_repository.h"
#include "ui/kit/pages/page_registry.h"
#include "ui/services/haptics.h"
#include "ui/tickets/ticket_types_screen.h"
#include "ui/tickets/tickets_screen.h"

namespace app {

namespace {

// What the tickets page owns besides its screen; a child of the screen, so it goes with it.
class TicketsPageParts : public QObject
{
public:
    // The screen reaches this through the raw pointer in `out`, so it must not go before the
    // screen does.
    ui::Haptics haptics;
};

} // namespace

void registerTicketsPages(ui::PageRegistry &pages, data::LegacyRuntime &runtime,
        core::SeatTicker &ticker, const core::TillStaff &staff,
        const ui::PrintingServices &printing, const core::ShopFinance &finance, base::Clock &clock,
        base::Random &random)
{
    pages.add(ui::pages::tickets,
            [&ticker, &staff, &printing, &runtime, &finance, &clock, &random](
                    const ui::ShopArgs &args) -> QWidget * {
                data::PosRepository &repo = runtime.repoFor(args.user.shopId);
                // Empty when no cashier is named; the signed-in user's name is then used instead.
                const QString cashier = staff.cashier.name();
                ui::TicketsModel::Setup setup{repo, runtime.prefs(), clock, finance,
                        runtime.serverUrl(), runtime.serverAccess().token,
                        cashier.isEmpty() ? args.user.name : cashier, openShiftId(repo)};
                setup.random = &random;
                auto *share = new PageShare;
                // Held by a unique_ptr until the screen exists to own it, so an exception on the
                // way still frees it.
                auto parts = std::make_unique<TicketsPageParts>();
                ui::TicketsOutputs out;
                out.printing = printing;
                out.share = &share->share;
                out.shopName = core::shopPrefs::shopName.read(runtime.prefs());
                out.haptics = &parts->haptics;
                out.args = args;
                out.ticker = &ticker;
                auto *screen = new ui::TicketsScreen(
                        std::move(setup), staff.perms.isAdmin(), std::move(out));
                // Qt deletes children only after the screen's own destructor body has run, so the
                // pointers in `out` stay valid until then.
                share->setParent(screen);
                parts.release()->setParent(screen);
                return screen;
            });
    // Captures neither `staff` nor `printing`: who is at the till makes no difference to how this
    // screen is made.
    pages.add(ui::pages::ticketTypes, [&runtime, &finance, &clock, &random](const ui::ShopArgs &args) -> QWidget * {
        return new ui::TicketTypesScreen(runtime.repoFor(args.user.shopId), clock, random, finance.code());
    });
}

} // namespace app
