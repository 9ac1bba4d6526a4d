#pragma once

namespace base {
class Clock;
class Random;
} // namespace base

namespace core {
class SeatTicker;
class ShopFinance;
struct TillStaff;
} // namespace core

namespace data {
class LegacyRuntime;
}

namespace ui {
class PageRegistry;
struct PrintingServices;
} // namespace ui

namespace app {

// The tickets page and the ticket types page: the shop's repository, the acting cashier (else
// the signed-in user) as seller and gate staff, the open shift, the shop's name, whether the
// user is an Admin, `printing`, the desktop share, the program's seat ticker and the shop's base
// currency of `finance`, with the program's `clock` and secure `random` (the codes and ids);
// `staff` is read when the page is made, and so is the currency of the ticket types page.
void registerTicketsPages(ui::PageRegistry &pages, data::LegacyRuntime &runtime,
        core::SeatTicker &ticker, const core::TillStaff &staff,
        const ui::PrintingServices &printing, const core::ShopFinance &finance, base::Clock &clock,
        base::Random &random);

} // namespace app
