/*
 * Fills the page registry in one pass: most areas receive the whole bundle and pick their services
 * from it, while the rest are handed just the services they use. AppServices calls this from its
 * constructor, before initRuntime has opened the runtime, so session, server and shop data must be
 * read inside the factories when a page is made, not during registration.
 */
#include "app/app_pages.h"

#include "app/admin_page.h"
#include "app/area_pages.h"
#include "app/dashboard_pages.h"
#include "app/document_pages.h"
#include "app/rent_page.h"
#include "app/stock_pages.h"
#include "app/table_monitor_page.h"
#include "app/tickets_page.h"
#include "core/staff/till_staff.h"
#include "ui/kit/pages/shell_notifiers.h"
#include "ui/printing/printing_services.h"

namespace app {

void registerPages(ui::PageRegistry &pages, const PageServices &services)
{
    // The bundle is a temporary in the caller's argument list, so a factory that captured
    // `services` itself would dangle once this call returns.
    data::LegacyRuntime &runtime = services.runtime;
    // Each factory captures what it needs of the bundle: references to the services themselves,
    // which outlive the registry.
    core::FirebaseFirestore &docs = services.docs;
    core::SeatTicker &ticker = services.ticker;
    const core::TillStaff &staff = services.staff;
    const ui::PrintingServices &printing = services.printing;
    ui::ShellNotifiers &notifiers = services.notifiers;
    core::ShopFinance &finance = services.finance;
    registerSignInPages(pages, services);
    registerPrintingPages(pages, services);
    registerCounterPages(pages, services);
    registerCataloguePages(pages, services);
    registerSettingsPages(pages, services);
    registerOnlinePages(pages, services);
    registerStaffPages(pages, services);
    registerReportPages(pages, services);
    registerMemberPages(pages, services);
    registerTableMonitorPage(pages, runtime, docs, ticker, services.clock, printing);
    registerStockPages(pages, services);
    registerRentPage(pages, runtime, staff.cashier, printing, finance);
    // `printing.urls` is a pointer dereferenced at registration, so it must be set before the
    // pages are registered.
    registerAdminPage(pages, runtime, *printing.urls, services.clock, services.random,
            services.tools.consoleNetwork);
    registerDocumentPages(pages, runtime, printing, notifiers.shopId);
    registerDashboardPages(pages, runtime, docs, staff.perms, printing, notifiers.locale, finance,
            services.clock, services.reports);
    registerTicketsPages(pages, runtime, ticker, staff, printing, finance, services.clock, services.random);
}

} // namespace app
