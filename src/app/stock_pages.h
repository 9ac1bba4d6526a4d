#pragma once

// The stock room's pages: the stock management screen (opened from the side menu and from the
// counter's out-of-stock prompt) and the last stock reconcile's result, made for the signed-in
// shop with the services it needs; the stock screen asks the staff's `perms` what the person at
// the till may do, and redraws when the staff's cashier changes.

namespace ui {
class PageRegistry;
}

namespace app {

struct PageServices;

// The stock room prints its labels through the bundle's printing, which outlives the pages, as
// does its finance (the shop's base currency).
void registerStockPages(ui::PageRegistry &pages, const PageServices &services);

} // namespace app
