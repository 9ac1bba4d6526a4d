#pragma once

namespace ui {
class PageRegistry;
struct PrintingServices;
} // namespace ui

namespace app {

// The rent page: the shop's repository, the acting cashier (else the signed-in user) as
// collector, the shop's name, the open shift, whether the user is an Admin and `printing`
// (outliving the page).
void registerRentPage(ui::PageRegistry &pages, const ui::PrintingServices &printing);

} // namespace app
