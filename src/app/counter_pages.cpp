/*
 * Registers the factories that build the counter's screens: pending payments, back-dated sales,
 * kitchen, holds, promotions, menu editing and table QR codes. Registration itself builds no
 * widget and asks for no repository. A factory that needs the shop's data asks the runtime for the
 * repository of the shop in its arguments, so the page follows the user it was opened for. The
 * currency code is likewise read from the shared finance object while a page is being built.
 */
#include "app/area_pages.h"

#include "base/clock.h"
#include "base/error.h"
#include "base/log.h"
#include "base/prefs.h"
#include "core/docstore/firebase_firestore.h"
#include "core/money/shop_finance.h"
#include "core/staff/till_staff.h"
#include "core/tables/table_prefs.h"
#include "data/runtime/legacy_runtime.h"
#include "data/store/pos_repository.h"
#include "ui/backdated/backdated_sale_screen.h"
#include "ui/checkout/pending_payment_screen.h"
#include "ui/holds/hold_list_context.h"
#include "ui/holds/hold_list_screen.h"
#include "ui/kit/pages/page_registry.h"
#include "ui/kitchen/kitchen_monitor_screen.h"
#include "ui/menu/menu_editor_screen.h"
#include "ui/printing/printing_services.h"
#include "ui/promotions/promotion_management_dialog.h"
#include "ui/tables/table_qr_screen.h"

namespace app {

void registerCounterPages(ui::PageRegistry &pages, const PageServices &services)
{
    data::LegacyRuntime &runtime = services.runtime;
    // Each factory captures what it needs of the bundle: references to the services themselves,
    // which outlive the registry.
    core::FirebaseFirestore &docs = services.docs;
    const core::TillStaff &staff = services.staff;
    const ui::PrintingServices &printing = services.printing;
    core::ShopFinance &finance = services.finance;
    base::Clock &clock = services.clock;
    pages.add(ui::pages::pendingPayments,
            [&docs, &staff, &runtime, &finance](const ui::ShopArgs &args) -> QWidget * {
                return new ui::PendingPaymentScreen(args.user.shopId, finance.code(),
                        &runtime.repoFor(args.user.shopId), args.user.name, docs, staff.perms);
            });
    pages.add(
            ui::pages::backdatedSale, [&runtime, &finance, &clock](const ui::ShopArgs &args) -> QWidget * {
                return new ui::BackdatedSaleScreen(
                        &runtime.repoFor(args.user.shopId), args.user.name, finance.code(), clock);
            });
    // `sounds` is copied into the closure, as the `services` bundle is only borrowed for this
    // call.
    pages.add(ui::pages::kitchen,
            [&docs, &printing, &runtime, sounds = services.soundPlayers](
                    const ui::ShopArgs &args) -> QWidget * {
                // Stays null when the shop's repository cannot be had: the kitchen screen is then
                // still built, with `docs` and a null `repo`, where the pages above let the same
                // exception out of their factory.
                data::PosRepository *repo = nullptr;
                try {
                    repo = &runtime.repoFor(args.user.shopId);
                } catch (const std::exception &e) {
                    base::logLine(QStringLiteral("kitchen: no runtime: ") + base::errorText(e));
                }
                return new ui::KitchenMonitorScreen(args.user.shopId, docs, repo, printing, sounds);
            });
    pages.add(ui::pages::holds,
            [](const ui::HoldListContext &context) -> QWidget * { return new ui::HoldListScreen(context); });
    pages.add(ui::pages::promotions, [&runtime, &finance, &clock](const ui::ShopArgs &args) -> QWidget * {
        data::PosRepository &repo = runtime.repoFor(args.user.shopId);
        // The list handed over is the catalogue as it stood when the dialog was made.
        const std::vector<core::Product> products = repo.catalogue().loadProducts(finance.code());
        return new ui::PromotionManagementDialog(&repo,
                QList<core::Product>(products.begin(), products.end()), clock,
                finance.code());
    });
    pages.add(ui::pages::menuEditor,
            [](const ui::MenuEditorArgs &in, ui::PageDone<ui::MenuEditorResult> done) -> QWidget * {
                auto *editor = new ui::MenuEditorScreen(
                        core::MenuIdSet(in.ids.begin(), in.ids.end()), in.hidden, in.lang);
                // With the editor as context the connection ends with the editor, and `done` lives
                // in the lambda until then.
                QObject::connect(editor, &ui::MenuEditorScreen::closedWith, editor,
                        [done = std::move(done)](const ui::MenuEditorResult &result) {
                            // An empty `done` means nobody waits for the result.
                            if (done)
                                done(result);
                        });
                return editor;
            });
    pages.add(ui::pages::tableQr, [&printing, &runtime](const ui::ShopArgs &args) -> QWidget * {
        const core::TablePlan plan = core::readTablePlan(runtime.prefs());
        // Zones go to the screen only when the plan says they were saved; otherwise it gets an
        // empty list, while the table numbers and unit label are passed in both cases.
        return new ui::TableQrScreen(printing, runtime.serverAccess().menuBaseUrl, args.user.shopId, plan.unitLabel,
                plan.tableNumbers,
                plan.zonesSaved ? plan.zones : QList<core::TableZone>{});
    });
}

} // namespace app
