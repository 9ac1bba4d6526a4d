/*
 * Registers a factory that builds the table monitor for the shop of the signed-in user. It reads
 * the table plan from the preferences and the add-ons from the catalogue, then decides where a
 * round is saved: through the caller's own callback if there is one, else through `rounds` into
 * the shop's store.
 */
#include "app/table_monitor_page.h"

#include "base/error.h"
#include "base/prefs.h"
#include "core/catalogue/categories/category_kind.h"
#include "core/tables/table_zone.h"
#include "core/tables/table_prefs.h"
#include "data/orders/repository_queue_source.h"
#include "data/runtime/legacy_runtime.h"
#include "data/store/pos_repository.h"
#include "data/tables/table_pulls.h"
#include "data/tables/table_rounds.h"
#include "ui/kit/pages/page_registry.h"
#include "ui/printing/printing_services.h"
#include "ui/tables/table_monitor_screen.h"

#include <memory>

namespace app {

void registerTableMonitorPage(ui::PageRegistry &pages, data::LegacyRuntime &runtime, core::FirebaseFirestore &docs, core::SeatTicker &ticker,
        base::Clock &clock, const ui::PrintingServices &printing)
{
    // Runs when the page is opened, after this function has returned, so the captured references
    // must stay valid for as long as the registry may call it.
    pages.add(ui::pages::tableMonitor,
            [&docs, &ticker, &clock, &printing, &runtime](const ui::TableMonitorArgs &args, ui::PageDone<ui::TableMonitorResult> done) -> QWidget * {
        const QString shopId = args.user.shopId;
        const ui::TablesServices services{&docs, &ticker, printing};
        const core::TablePlan plan = core::readTablePlan(runtime.prefs());
        QList<core::Product> addOns;
        // The match is exact: a category of "topping" or "Toppings" adds nothing.
        for (core::Product &p : runtime.repoFor(shopId).catalogue().loadProducts(printing.currency())) {
            if (p.category == u"Topping")
                addOns << std::move(p);
        }
        // Shared with the screen's callback, which lives as long as the screen.
        auto queues = std::make_shared<data::RepositoryQueueSource>(
                &runtime.repoFor(shopId));
        // `rounds` gets only a raw pointer to `queues`, so the two must be kept together; the
        // callback below captures both. When `args.saveRound` is given, neither is kept and both
        // end as the factory returns.
        auto rounds = std::make_shared<data::TableRounds>(docs, shopId, queues.get(), clock);
        auto *screen = new ui::TableMonitorScreen(services,
                shopId, plan.unitLabel, core::parseSpots(plan.tableNumbers, 40), plan.zones,
                std::move(addOns),
                [](const core::Product &p) {
                    return core::inferCategoryKind(p.category, p.category);
                },
                args.saveRound ? args.saveRound
                                    : ui::SaveRound([queues, rounds](QString tableName,
                                                            QList<core::CartItem> lines) {
                                          return rounds->saveRound(
                                                  std::move(tableName), std::move(lines));
                                      }),
                clock);
        screen->model().setPullOwner(
                data::TablePulls(runtime.repoFor(shopId)).owner());
        // `done` may be empty, and then nothing is connected.
        if (done)
            QObject::connect(screen, &ui::TableMonitorScreen::finished, screen, std::move(done));
        return screen;
    });
}

} // namespace app
