#pragma once

namespace core {
class ActiveCashier;
}

namespace ui {
class PageRegistry;
}

namespace app {

// The rent page: the shop's repository, the acting cashier (else the signed-in user) as
// collector, the shop's name, the open shift and whether the user is an Admin; `active` is
// read when the page is made.
void registerRentPage(ui::PageRegistry &pages, const core::ActiveCashier &active);

} // namespace app
