#pragma once

namespace data {
class LegacyRuntime;
} // namespace data

namespace core {
class ActiveCashier;
class ShopFinance;
} // namespace core

namespace ui {
class PageRegistry;
struct PrintingServices;
} // namespace ui

namespace app {

// The rent page: the shop's repository, the acting cashier (else the signed-in user) as
// collector, the shop's name, the open shift, whether the user is an Admin and `printing`
// (outliving the page); `active` and the base currency of `finance` are read when the page is
// made.
void registerRentPage(ui::PageRegistry &pages, data::LegacyRuntime &runtime,
        const core::ActiveCashier &active, const ui::PrintingServices &printing,
        const core::ShopFinance &finance);

} // namespace app
