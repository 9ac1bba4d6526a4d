#pragma once

// The program's pages by area: each area's registration sits beside the factories of its pages,
// over the services of the composition root (app_pages.h). registerPages calls them all.

#include "app/app_pages.h"

namespace app {

// The way in: the login and new-shop pages, the sale screen of the signed-in user and the set-up wizard.
void registerSignInPages(ui::PageRegistry &pages, const PageServices &services);
// The printing settings: the receipt, document and label printers and the print roles.
void registerPrintingPages(ui::PageRegistry &pages, const PageServices &services);
// The counter's own pages: awaiting payments, back-dated sales, the kitchen display, held bills, promotions, the side menu's editor and the spots' menu codes.
void registerCounterPages(ui::PageRegistry &pages, const PageServices &services);
// The products: expiry, sales by variant, categories, the spreadsheet import, labels, the brand catalogue, ingredients, crop buying and purchasing.
void registerCataloguePages(ui::PageRegistry &pages, const PageServices &services);
// The shop's settings: the hub, zones, kept-aside records, the shop configuration, tax and branches.
void registerSettingsPages(ui::PageRegistry &pages, const PageServices &services);
// Selling online: the storefront settings, the online orders desk, its shipping edit and assisted orders, and the delivery monitor.
void registerOnlinePages(ui::PageRegistry &pages, const PageServices &services);
// The staff list, one account's or one position's rights, and the named positions.
void registerStaffPages(ui::PageRegistry &pages, const PageServices &services);
// The back office's books: local data, expenses, sales by staff, the change history, commissions and shift history.
void registerReportPages(ui::PageRegistry &pages, const PageServices &services);
// Members and debtors, and the reward games with their prizes.
void registerMemberPages(ui::PageRegistry &pages, const PageServices &services);

} // namespace app
