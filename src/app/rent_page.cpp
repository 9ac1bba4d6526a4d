/*
 * Registers the rent page and gathers what its screen needs at the moment it is opened. The screen
 * works with plain pointers to the share and haptics helpers, so these are put in a holder object
 * that becomes the screen's child.
 */
#include "app/rent_page.h"

#include "app/open_shift.h"
#include "base/clock.h"
#include "base/error.h"
#include "base/prefs.h"
#include "core/common/field_reader.h"
#include "core/money/shop_finance.h"
#include "core/shop/shop_prefs.h"
#include "core/staff/active_cashier.h"
#include "data/images/file_share.h"
#include "data/runtime/legacy_runtime.h"
#include "data/store/pos_repository.h"
#include "ui/images/desktop_share_ui.h"
#include "ui/kit/pages/page_registry.h"
#include "ui/rent/rent_screen.h"
#include "ui/services/haptics.h"

#include <QObject>

#include <memory>

namespace app {

namespace {

// What the rent page owns besides its screen; a child of the screen, so it goes with it.
class RentPageParts : public QObject
{
public:
    // Declared before `share`, which keeps a pointer to it, so that it is destroyed after it.
    std::unique_ptr<ui::DesktopShareUi> shareUi;
    std::unique_ptr<data::FileShare> share;
    ui::Haptics haptics;
};

} // namespace

void registerRentPage(ui::PageRegistry &pages, data::LegacyRuntime &runtime,
        const core::ActiveCashier &active, const ui::PrintingServices &printing,
        const core::ShopFinance &finance)
{
    pages.add(ui::pages::rent,
            [&active, &printing, &runtime, &finance](const ui::ShopArgs &args) -> QWidget * {
                data::PosRepository &repo = runtime.repoFor(args.user.shopId);
                auto parts = std::make_unique<RentPageParts>();
                parts->shareUi = std::make_unique<ui::DesktopShareUi>(nullptr);
                parts->share = std::make_unique<data::FileShare>(parts->shareUi.get());
                ui::RentScreenArgs rent;
                rent.repo = &repo;
                const QString cashier = active.name();
                rent.by = cashier.isEmpty() ? args.user.name : cashier;
                rent.shopName = core::shopPrefs::shopName.read(runtime.prefs());
                rent.shiftId = openShiftId(repo);
                // The role falls back on its own, apart from the name. A cashier with role "Staff"
                // under an Admin user gives false; an empty role takes the user's "Admin" and
                // gives true.
                const QString role = active.role();
                rent.isAdmin = (role.isEmpty() ? args.user.role : role) == u"Admin";
                rent.printing = printing;
                rent.clock = printing.clock;
                rent.urls = printing.urls;
                rent.share = parts->share.get();
                rent.haptics = &parts->haptics;
                auto *screen = new ui::RentScreen(std::move(rent), finance.code());
                // Until here the `unique_ptr` frees the parts if something throws. From here the
                // screen owns them, and Qt deletes children only after the screen's own destructor
                // has run, so its pointers hold until then.
                parts.release()->setParent(screen);
                return screen;
            });
}

} // namespace app
